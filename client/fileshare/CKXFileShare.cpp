/*
 * Shows the files a group shares and lets the user filter, check, download, upload and delete
 * them. A reload empties the rows, shows the loading frame and starts the fetcher; when that
 * reports back, the records are sorted, counted by class, filtered and turned into rows. The rows
 * point to the fetcher's records, so they must go before a new fetch. Transfers run in a task
 * manager made on first need, and ReloadList does nothing before it exists. Deleting only sends a
 * request: the list changes when an event leads to another reload.
 */
#include "fileshare/CKXFileShare.h"

#include "fileshare/FileShareUi.h"

#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "fileshare/CKXFileShareTransmit.h"
#include "fileshare/CKXFileShareTransmitItem.h"
#include "fileshare/CKxFileShareClassify.h"
#include "fileshare/CKxFileShareTree.h"
#include "fileshare/FileShareLog.h"
#include "fileshare/KxFileNames.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "foundation/NativeFileDialogs.h"
#include "mainwindow/TreeListHelpers.h"
#include "messageview/CKxGroupFileFetcher.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CIMEvent.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "teams/TeamEvents.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

#include <list>

namespace {

using KxFileShareUi::px;
using KxFileShareUi::skin;
using KxFileShareUi::tr_;

constexpr quint64 kUnit = 1024000;
constexpr quint64 kMaxUnits = 1000;
constexpr int kMaxNameLength = 200;

QString greyLabel()
{
    return QStringLiteral(
        "QLabel { background-color : rgba(0,0,0,0); color : %1; font-size:%2px; font-family:%3;}")
        .arg(QStringLiteral("rgb(102, 102, 102)"))
        .arg(px(12))
        .arg(CSkinStyle::getFontName());
}

// Sizes arrive unscaled and pass through px here; a caller that scaled them first would get them
// scaled twice.
CKxPushButton *barButton(const QString &text, const char *icon, QSize size, QWidget *parent)
{
    auto *button = new CKxPushButton(parent);
    button->setText(text);
    button->setIcon(QIcon(skin(icon)));
    button->setIconSize(QSize(px(16), px(16)));
    button->setFixedSize(px(size.width()), px(size.height()));
    button->SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("rgb(102,102,102)"), px(12), false);
    button->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    const QString framed
        = QStringLiteral("border-radius:2px; border-width: 1px; border-style: solid; "
                         "border-color: %1; background-color: %1;");
    button->SetButtonBGStyleSheet(VL_BTN_HOVER, framed.arg(QStringLiteral("rgb(209, 219, 226)")));
    button->SetButtonBGStyleSheet(VL_BTN_PRESSED, framed.arg(QStringLiteral("rgb(189, 208, 222)")));
    button->SetStyleToControl();
    return button;
}

QString plainName(const QString &path)
{
    return CUtil::filePath2FileName(path);
}

} // namespace

// Gives the class by what follows the last dot, in lower case: "Report.PDF" gives pdf and 2, while
// "a.tar.gz" gives gz, which is not listed, and so 5. A name without a dot, or ending in one, is 5
// too. Results run from 1 to 5; 0 is left free for all files in m_nSelectedClass and
// m_classCounts.
int CKXFileShare::FileClassOf(const QString &fileName)
{
    // Built on the first call and kept. The keys are lower case, so a new extension has to be
    // entered that way or it is never found.
    static const QHash<QString, int> classes = [] {
        QHash<QString, int> byExtension;
        const auto add = [&byExtension](int fileClass, std::initializer_list<const char *> names) {
            for (const char *name : names)
                byExtension.insert(QLatin1String(name), fileClass);
        };
        add(2, { "doc", "docx", "ppt", "pptx", "xls", "xlsx", "txt", "pdf" });
        add(1, { "jpg", "jpeg", "png", "bmp", "gif", "svg", "tif", "tiff" });
        add(4, { "amr", "wav", "mid", "mp3", "wma" });
        add(3, { "mp4", "flv", "avi", "asf", "dat", "mpg", "mpeg", "wmv" });
        return byExtension;
    }();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return 5;
    return classes.value(fileName.mid(dot + 1).toLower(), 5);
}

QList<GroupShareFileInfo *> CKXFileShare::OrderByTime(const QList<GroupShareFileInfo *> &records)
{
    // The list is copied but the records are not: both lists point to the same objects, which stay
    // with their owner.
    QList<GroupShareFileInfo *> ordered = records;
    // Newest first, equal times in the fetched order: a stable sort.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const GroupShareFileInfo *a, const GroupShareFileInfo *b) {
            // Must be a strict comparison: >= would break the ordering std::stable_sort relies on.
            // Times 5, 9, 5 become 9, 5, 5, with the two fives in the order they were fetched.
            return a->m_timeCreated > b->m_timeCreated;
        });
    return ordered;
}

// Stops at the first file that is empty or too big and shows one message for it, so a true result
// covers every path.
bool CKXFileShare::CheckUploadSizes(const QStringList &paths)
{
    for (const QString &path : paths) {
        // QFileInfo gives 0 for a file that does not exist, so that is reported as an empty one.
        const quint64 size = quint64(QFileInfo(path).size());
        // The division drops the remainder: 1,025,023,999 bytes make 1000 units and pass,
        // 1,025,024,000 make 1001 and are refused.
        if (size != 0 && size / kUnit <= kMaxUnits)
            continue;
        const QString text = size == 0 ? tr_("IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE")
                                       : tr_("IDS_WARNING_OFFLINEFILE_TOOBIG").arg(kMaxUnits);
        ShowMessageBox(tr_("IDS_SEND_NOFITY_DIALOG_TITLE"), text, nullptr, 0, 0, px(344), px(178));
        return false;
    }
    return true;
}

bool CKXFileShare::CheckUploadNames(const QStringList &paths)
{
    for (const QString &path : paths) {
        // Counts the name without its folder, in UTF-16 units as QString does; exactly 200 still
        // passes, and a character outside the basic plane takes two.
        if (plainName(path).size() <= kMaxNameLength)
            continue;
        ShowMessageBox(tr_("IDS_SEND_NOFITY_DIALOG_TITLE"),
            tr_("IDS_CHATDIALOG_SENDFILE_NAME_TOO_LONG"), nullptr, 0, 0, px(344), px(178));
        return false;
    }
    return true;
}

CKXFileShare::CKXFileShare(
    const QString &groupId, const QString &ownId, bool mayDeleteAll, QWidget *parent)
    : QWidget(parent)
    , m_strGroupId(groupId)
    , m_strOwnId(ownId)
    , m_bMayDeleteAll(mayDeleteAll)
{
    const QString background = CSkinStyle::getBackgroundColor();
    const QString barStyle
        = QStringLiteral("QFrame#%2 { background-color: %1; border-radius:0px; "
                         "border-bottom-width:0px; border-style: solid; border-color: %3; }");
    // The English texts need the wider buttons.
    const CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    const bool wide = settings && settings->getLanguage() == 1;
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    outer->addLayout(left, 1);

    // Top bar.
    m_pTopBar = new QFrame(this);
    m_pTopBar->setObjectName(QStringLiteral("fileshareframe"));
    m_pTopBar->setFixedHeight(px(65));
    m_pTopBar->setStyleSheet(
        barStyle.arg(background, m_pTopBar->objectName(), QStringLiteral("rgb(204, 212, 227)")));
    auto *top = new QHBoxLayout(m_pTopBar);
    top->setContentsMargins(px(18), px(9), px(18), px(7));
    top->setSpacing(0);
    auto *title = new QLabel(tr_("IDS_FILESHARE_TITLE") + QStringLiteral("  |  "), m_pTopBar);
    title->setStyleSheet(greyLabel());
    m_pTotalLabel = new QLabel(m_pTopBar);
    m_pTotalLabel->setStyleSheet(greyLabel());
    top->addWidget(title);
    top->addWidget(m_pTotalLabel);
    top->addStretch();
    m_pTaskmgrButton = barButton(tr_("IDS_FILESHARE_BTN_TASKMGR"),
        "/ChatDialog/FileShareManager_Normal.png", QSize(100, 24), m_pTopBar);
    top->addWidget(m_pTaskmgrButton);
    top->addSpacing(px(8));
    const QSize small = wide ? QSize(100, 24) : QSize(55, 24);
    m_pUploadButton = barButton(tr_("IDS_FILESHARE_BTN_UPLOAD"),
        "/ChatDialog/FileShareUpload_Normal.png", small, m_pTopBar);
    m_pRefreshButton = barButton(tr_("IDS_FILESHARE_BTN_REFRESH"),
        "/ChatDialog/FileShareRefresh_Normal.png", small, m_pTopBar);
    top->addWidget(m_pUploadButton);
    top->addWidget(m_pRefreshButton);
    auto *badgeBox = new QHBoxLayout(m_pTaskmgrButton);
    badgeBox->setContentsMargins(px(7), 0, 0, px(8));
    // The badge is a child of the task manager button and shows the number of unfinished tasks. It
    // stays hidden until SLOT_TaskCountChanged finds one.
    m_pTaskBadge = new CKxPushButton(m_pTaskmgrButton);
    m_pTaskBadge->setFixedSize(px(14), px(14));
    m_pTaskBadge->setEnabled(false);
    m_pTaskBadge->hide();
    // A radius of 7 is half the 14 pixel side, which makes the square badge a circle.
    m_pTaskBadge->setStyleSheet(
        QStringLiteral("QPushButton {background-color : %1; border-width: 1px; border-style: "
                       "solid; border-radius: %4px; border-color: %1; color: rgb(255,255,255); "
                       "font-size:%2px; font-family:%3;}")
            .arg(QStringLiteral("rgb(255, 102, 56)"))
            .arg(8)
            .arg(CSkinStyle::getFontName())
            .arg(px(7)));
    badgeBox->addWidget(m_pTaskBadge);
    badgeBox->addStretch();
    left->addWidget(m_pTopBar);

    // Selection bar.
    m_pSelectionBar = new QFrame(this);
    m_pSelectionBar->setObjectName(QStringLiteral("fileshareframe"));
    // As high as the top bar: the two take turns, and the list below must not jump when they do.
    m_pSelectionBar->setFixedHeight(px(65));
    m_pSelectionBar->setStyleSheet(barStyle.arg(
        background, m_pSelectionBar->objectName(), QStringLiteral("rgb(204, 212, 227)")));
    auto *sel = new QHBoxLayout(m_pSelectionBar);
    sel->setContentsMargins(px(19), px(8), px(18), px(8));
    sel->setSpacing(0);
    m_pSelectAll = new QCheckBox(tr_("IDS_FILESHARE_BTN_SELECTALL"), m_pSelectionBar);
    m_pSelectAll->setStyleSheet(
        QStringLiteral("QCheckBox { color: rgb(102, 102, 102); font-size:%1px; } "
                       "QCheckBox::indicator { width: %2px; height: %2px; } "
                       "QCheckBox::indicator:unchecked { image: url(%3); } "
                       "QCheckBox::indicator:checked { image: url(%4); }")
            .arg(px(12))
            .arg(px(13))
            .arg(skin("/ChatDialog/CheckBoxUnChecked.png"),
                skin("/ChatDialog/CheckBoxChecked.png")));
    // stateChanged also fires when code changes the box, so LeaveSelectionMode has to block it.
    connect(m_pSelectAll, &QCheckBox::stateChanged, this, &CKXFileShare::SLOT_SelectAllBtnClicked);
    sel->addWidget(m_pSelectAll, 0, Qt::AlignVCenter);
    sel->addSpacing(px(20));
    auto *head = new QLabel(tr_("IDS_FILESHARE_BTN_SELECT_HEAD"), m_pSelectionBar);
    head->setStyleSheet(greyLabel());
    m_pSelectCountLabel = new QLabel(m_pSelectionBar);
    m_pSelectCountLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : rgb(255,0,0); "
                       "font-size:%1px; font-family:%2;}")
            .arg(px(12))
            .arg(CSkinStyle::getFontName()));
    auto *foot = new QLabel(tr_("IDS_FILESHARE_BTN_SELECT_FOOT"), m_pSelectionBar);
    foot->setStyleSheet(greyLabel());
    sel->addWidget(head);
    sel->addWidget(m_pSelectCountLabel);
    sel->addWidget(foot);
    sel->addStretch();
    auto *buttonFrame = new QFrame(m_pSelectionBar);
    buttonFrame->setObjectName(QStringLiteral("filesharebtnframe"));
    buttonFrame->setStyleSheet(
        QStringLiteral("QFrame#%2 { background-color: %1; border-width: 1px; border-style: solid; "
                       "border-radius: 3px; border-color: rgb(208, 209, 211); }")
            .arg(background, buttonFrame->objectName()));
    // Room for both buttons and the split: 53 + 1 + 53 is 107, and a border pixel on each side
    // makes 109 before scaling.
    buttonFrame->setFixedSize(px(wide ? 155 : 109), px(24));
    auto *frameBox = new QHBoxLayout(buttonFrame);
    frameBox->setContentsMargins(0, 0, 0, 0);
    frameBox->setSpacing(0);
    const QSize half = wide ? QSize(75, 22) : QSize(53, 22);
    m_pDeleteButton = barButton(tr_("IDS_FILESHARE_BTN_DELETE"),
        "/ChatDialog/FileShareDelete_Normal.png", half, buttonFrame);
    m_pDeleteButton->setIconSize(QSize(px(10), px(12)));
    auto *split = new QFrame(buttonFrame);
    split->setObjectName(QStringLiteral("filesharebtnsplit"));
    split->setFixedSize(1, px(22));
    split->setStyleSheet(QStringLiteral("QFrame#%2 { background-color: %1; border: none;}")
                             .arg(QStringLiteral("rgb(208, 209, 211)"), split->objectName()));
    m_pDownloadButton = barButton(tr_("IDS_FILESHARE_BTN_DOWNLOAD"),
        "/ChatDialog/FileShareDownload_Normal.png", half, buttonFrame);
    m_pDownloadButton->setIconSize(QSize(px(10), px(16)));
    frameBox->addWidget(m_pDeleteButton);
    frameBox->addWidget(split);
    frameBox->addWidget(m_pDownloadButton);
    sel->addWidget(buttonFrame);
    sel->addSpacing(px(8));
    m_pReturnButton = new CKxPushButton(m_pSelectionBar);
    m_pReturnButton->setText(tr_("IDS_FILESHARE_BTN_RETURN"));
    m_pReturnButton->setFixedSize(px(57), px(24));
    m_pReturnButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color: rgba(255,255,255,0); color:%1;  "
                       "font-size:%2px; font-family:%3; "
                       "border-width: 1px; border-style: solid; border-radius: 3px; border-color: "
                       "rgb(208, 209, 211);}")
            .arg(QStringLiteral("rgb(102,102,102)"))
            .arg(px(12))
            .arg(CSkinStyle::getFontName()));
    sel->addWidget(m_pReturnButton);
    m_pSelectionBar->hide();
    left->addWidget(m_pSelectionBar);

    // Loading frame.
    m_pLoadingFrame = new QFrame(this);
    // The loading frame, the list and the no-files frame take turns in one place. This one starts
    // out shown, as no list has been fetched yet; ReloadList and SLOT_OnFileItemFetched do the
    // switching later.
    auto *loading = new QVBoxLayout(m_pLoadingFrame);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(px(10));
    loading->addStretch();
    auto *animation = new CKxLabel(m_pLoadingFrame);
    m_pLoadingMovie = new QMovie(skin("/ChatDialog/ShareLoading.gif"), QByteArray(), this);
    animation->setMovie(m_pLoadingMovie);
    animation->setAlignment(Qt::AlignCenter);
    m_pLoadingMovie->start();
    m_pLoadingText = new CKxLabel(m_pLoadingFrame);
    m_pLoadingText->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgba(0,0,0,0); color:rgb(0,0,0);  "
                       "font-size:%1px;  font-family:%2;}")
            .arg(px(12))
            .arg(CSkinStyle::getFontName()));
    m_pLoadingText->setAlignment(Qt::AlignCenter);
    loading->addWidget(animation);
    loading->addWidget(m_pLoadingText);
    loading->addStretch();
    left->addWidget(m_pLoadingFrame, 1);

    // The list.
    left->addWidget(createSeparatorLine(true, QStringLiteral("rgb(230, 232, 235)"), this));
    left->addWidget(createSeparatorLine(true, QStringLiteral("rgb(230, 232, 235)"), this));
    m_pView = new CKxFileShareTree(this);
    m_pModel = new CKxFileShareModel(this);
    m_pView->setModel(m_pModel);
    // The model needs the rights to tell which rows can be deleted; SetMyRole passes them again
    // when the role changes.
    m_pModel->SetPermission(m_strOwnId, m_bMayDeleteAll);
    m_pView->hide();
    left->addWidget(m_pView, 1);
    connect(m_pView, &CKxFileShareTree::CheckClicked, this, &CKXFileShare::SLOT_SelectStateChanged);
    connect(m_pView, &CKxFileShareTree::DownloadClicked, this,
        qOverload<const QModelIndex &>(&CKXFileShare::SLOT_DownloadBtnClicked));
    // SLOT_DeleteBtnClicked has two overloads, one for a single row and one for the checked files,
    // so each connect must name the one it means.
    connect(m_pView, &CKxFileShareTree::DeleteClicked, this,
        qOverload<const QModelIndex &>(&CKXFileShare::SLOT_DeleteBtnClicked));

    // No files.
    m_pNoFilesFrame = new QFrame(this);
    auto *none = new QVBoxLayout(m_pNoFilesFrame);
    none->setContentsMargins(0, 0, 0, 0);
    none->setSpacing(px(20));
    none->addStretch();
    auto *image = new QLabel(m_pNoFilesFrame);
    image->setFixedSize(px(180), px(156));
    image->setScaledContents(true);
    image->setPixmap(QPixmap(skin("/ChatDialog/Image_NoShareFile.png")));
    none->addWidget(image, 0, Qt::AlignHCenter);
    m_pNoFilesLabel = new QLabel(m_pNoFilesFrame);
    m_pNoFilesLabel->setStyleSheet(
        QStringLiteral("QLabel { color: #9B9B9B; font-size:%1px; }").arg(px(16)));
    m_pNoFilesLabel->setAlignment(Qt::AlignCenter);
    none->addWidget(m_pNoFilesLabel);
    none->addStretch();
    m_pNoFilesFrame->hide();
    left->addWidget(m_pNoFilesFrame, 1);

    m_pClassify = new CKxFileShareClassify(this);
    outer->addWidget(m_pClassify);
    connect(
        m_pClassify, &CKxFileShareClassify::classifyClick, this, &CKXFileShare::SLOT_classifyClick);

    m_pFetcher = new CKxGroupFileFetcher(this);
    connect(m_pFetcher, &CKxGroupFileFetcher::OnFileItemFetched, this,
        &CKXFileShare::SLOT_OnFileItemFetched);

    connect(m_pDeleteButton, &QPushButton::clicked, this,
        qOverload<>(&CKXFileShare::SLOT_DeleteBtnClicked));
    // SLOT_DowloadBtnClicked, as spelled here, fetches the checked files; SLOT_DownloadBtnClicked
    // fetches the one row clicked.
    connect(m_pDownloadButton, &QPushButton::clicked, this, &CKXFileShare::SLOT_DowloadBtnClicked);
    connect(m_pReturnButton, &QPushButton::clicked, this, &CKXFileShare::SLOT_ReturnBtnClicked);
    connect(m_pUploadButton, &QPushButton::clicked, this, &CKXFileShare::SLOT_UploadBtnClicked);
    connect(m_pRefreshButton, &QPushButton::clicked, this, &CKXFileShare::SLOT_RefreshBtnClicked);
    connect(m_pTaskmgrButton, &QPushButton::clicked, this, &CKXFileShare::SLOT_TaskmgrBtnClicked);

    setStyleSheet(QStringLiteral("QWidget {background-color: %1; border-bottom-left-radius:4px; "
                                 "border-bottom-right-radius:4px; border-color: %2;}")
                      .arg(background, QStringLiteral("rgb(242,249,255)")));
    // HandleEvent has a branch for each of these six types; a new branch there needs its type
    // added here or it is never reached.
    for (int type : { IMEVENT_GROUP_SHARE_FILE_ADDED, IMEVENT_GROUP_SHARE_FILE_REMOVED,
             IMEVENT_GROUP_SHARE_FILE_GET_LIST, IMEVENT_GROUP_TRANSFERED,
             IMEVENT_GROUP_MANAGER_ADDED, IMEVENT_GROUP_MANAGER_REMOVED })
        subscribeEvent(type);
    UpdateNoFileText();
}

CKXFileShare::~CKXFileShare()
{
    // Created without a parent, so Qt does not delete it. It is null if the page never needed it,
    // which delete accepts.
    delete m_pTaskManager;
}

void CKXFileShare::UpdateNoFileText()
{
    m_pNoFilesLabel->setText(tr_("IDS_NO_SHARE_FILE"));
}

void CKXFileShare::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        UpdateNoFileText();
}

int CKXFileShare::askBox(const QString &title, const QString &text, bool yesNo)
{
    auto *box = new CKxMessageBoxEx(
        title, text, nullptr, yesNo ? KX_MESSAGEBOX_YESNO : 0, 0, px(344), px(178), true);
    return KxClient::execDialog(box);
}

// Makes the task manager and its two connections once; later calls return at once, so each method
// that is about to add a task can call it first.
void CKXFileShare::ensureTaskManager()
{
    if (m_pTaskManager)
        return;
    m_pTaskManager = new CKXFileShareTransmit(m_strGroupId);
    connect(m_pTaskManager, &CKXFileShareTransmit::TaskCountChanged, this,
        &CKXFileShare::SLOT_TaskCountChanged);
    connect(m_pTaskManager, &CKXFileShareTransmit::TaskDownloadComplete, this,
        &CKXFileShare::SLOT_TaskDownloadComplete);
}

void CKXFileShare::ShowFileShare()
{
    // Must come before ReloadList, which returns without fetching while there is no task manager.
    ensureTaskManager();
    ReloadList(true);
}

void CKXFileShare::OnFileListChanged(int, int, const QString &)
{
    ReloadList(true);
}

void CKXFileShare::OnShareFileNotice(
    const QString &, unsigned int state, const QString &, const QString &, int)
{
    // States 0, 1 and 2 reload the list; 3 and above leave it alone.
    if (state <= 2)
        ReloadList(true);
}

void CKXFileShare::OnUploadResult(int, int, const QString &, const QString &, const QString &, int)
{
    ReloadList(true);
}

void CKXFileShare::OnShareFileListGot(const QString &groupId, int, int)
{
    // Reads the answer out of the model; ReloadList(true) would ask for one more fetch instead.
    m_pFetcher->LoadFromModel(groupId);
}

void CKXFileShare::SetMyRole(bool mayDeleteAll)
{
    m_bMayDeleteAll = mayDeleteAll;
    m_pModel->SetPermission(m_strOwnId, m_bMayDeleteAll);
}

void CKXFileShare::ReloadList(bool fromServer)
{
    if (!m_pTaskManager)
        return;
    // A call during a fetch is dropped and not queued; the running fetch ends in RebuildRows
    // anyway.
    if (m_pFetcher->isFetching())
        return;
    // The fetch deletes the records the rows point to: no row outlives them.
    m_pModel->removeRows(0, m_pModel->rowCount());
    // Kept apart from the rows, so it is reset by hand; otherwise it could count checks of rows
    // that are gone.
    m_pModel->m_nCheckedCount = 0;
    m_pModel->m_bSelecting = false;
    m_pView->hide();
    m_pNoFilesFrame->hide();
    m_pLoadingText->setText(tr_("IDS_LOADING_SHAREFILE_LIST"));
    m_pLoadingFrame->show();
    // Started last: SLOT_OnFileItemFetched hides the loading frame, and if that ran before the
    // lines above, the frame would stay up.
    m_pFetcher->Fetch(m_strGroupId, fromServer);
}

void CKXFileShare::SLOT_OnFileItemFetched()
{
    // n counts the rows left after the filter, so the no-files frame also appears when files exist
    // but none fits the class or search key.
    const int n = RebuildRows();
    m_pNoFilesFrame->setVisible(n == 0);
    m_pView->setVisible(n > 0);
    m_pLoadingFrame->hide();
}

// Counts the whole list before any filter, so the panel's numbers do not shrink when a class is
// chosen. For a.jpg, b.pdf and a file without extension the counts are 3 for class 0, 1 each for
// classes 1, 2 and 5, and 0 for 3 and 4.
void CKXFileShare::GroupFilesByType(const QList<GroupShareFileInfo *> &ordered)
{
    m_classCounts.clear();
    m_classCounts.insert(0, ordered.size());
    // Each class is entered even at zero, so the panel also gets the classes that have no files.
    for (int c = 1; c <= 5; ++c)
        m_classCounts.insert(c, 0);
    for (const GroupShareFileInfo *record : ordered)
        ++m_classCounts[FileClassOf(record->m_strFileName)];
    m_pClassify->UpdateCounts(m_classCounts);
}

// Turns the fetcher's records into rows: sorted, counted, then filtered by class and key. It
// clears the old rows itself and returns the number now shown. The total label gives the
// unfiltered number.
int CKXFileShare::RebuildRows()
{
    const QList<GroupShareFileInfo *> ordered = OrderByTime(m_pFetcher->files());
    GroupFilesByType(ordered);
    m_pTotalLabel->setText(tr_("IDS_FILESHARE_TOTAL_COUNT").arg(ordered.size()));
    m_pModel->removeRows(0, m_pModel->rowCount());
    m_pModel->m_nCheckedCount = 0;
    // The key is matched anywhere in the name and without regard to case: "rep" finds "Annual
    // Report.pdf". An empty key lets all names pass.
    const QString key = m_strSearchKey.toLower();
    QList<QStandardItem *> rows;
    rows.reserve(ordered.size());
    for (GroupShareFileInfo *record : ordered) {
        if (m_nSelectedClass != 0 && FileClassOf(record->m_strFileName) != m_nSelectedClass)
            continue;
        if (!key.isEmpty() && !record->m_strFileName.contains(key, Qt::CaseInsensitive))
            continue;
        auto *item = new CKxFileShareTreeItem(record);
        QString local;
        // New rows know nothing of earlier downloads, so the local path is looked up among the
        // finished tasks; without this a reload would make the rows forget which files are already
        // on disk.
        if (m_pTaskManager
            && m_pTaskManager->FindFinishedDownload(
                record->m_strTaskId, record->m_strFileName, quint64(record->m_nFileSize), local))
            item->SetLocalFilePath(local);
        rows.append(item);
    }
    // One insertion: the view lays itself out once, not once per row.
    m_pModel->invisibleRootItem()->appendRows(rows);
    // A rebuilt list has no checks: the selection mode ends with it.
    if (m_bSelectionMode)
        LeaveSelectionMode();
    // Every row is a top-level file without children: expanding the view would only walk all
    // of them to find nothing to open.
    return m_pModel->rowCount();
}

void CKXFileShare::UpdateSelectedItemCount(int nCount)
{
    m_pSelectCountLabel->setText(QStringLiteral("%1").arg(nCount));
}

void CKXFileShare::enterSelectionMode()
{
    m_bSelectionMode = true;
    m_pTopBar->hide();
    m_pSelectionBar->show();
}

// Ends the mode while checks may still be set: swaps the bars back, unticks select-all and clears
// the checks of the rows.
void CKXFileShare::LeaveSelectionMode()
{
    m_bSelectionMode = false;
    {
        // setChecked(false) on a ticked box would emit stateChanged, and SLOT_SelectAllBtnClicked
        // would call this method again from within itself.
        const QSignalBlocker blocker(m_pSelectAll);
        m_pSelectAll->setChecked(false);
    }
    m_pTopBar->show();
    m_pSelectionBar->hide();
    m_pView->ClearChecks();
}

void CKXFileShare::SLOT_SelectStateChanged(const QModelIndex &)
{
    // The model's count decides, not the row clicked: the first check brings the selection bar,
    // the last one removed takes it away.
    if (m_pModel->m_nCheckedCount > 0) {
        enterSelectionMode();
        UpdateSelectedItemCount(m_pModel->m_nCheckedCount);
    } else {
        m_bSelectionMode = false;
        m_pTopBar->show();
        m_pSelectionBar->hide();
    }
}

void CKXFileShare::SLOT_SelectAllBtnClicked(int state)
{
    if (state == Qt::Checked) {
        enterSelectionMode();
        m_pView->SelectAll();
        UpdateSelectedItemCount(m_pModel->m_nCheckedCount);
    } else {
        LeaveSelectionMode();
    }
}

void CKXFileShare::SLOT_ReturnBtnClicked()
{
    LeaveSelectionMode();
}

void CKXFileShare::SLOT_DeleteBtnClicked(const QModelIndex &index)
{
    CKxFileShareTreeItem *item = m_pModel->itemAt(index.row());
    if (!item || !item->GetRecord())
        return;
    // Copied before the question is asked: events are handled while the box is open, and a reload
    // would delete the item and its record.
    const int shareId = item->GetRecord()->m_nShareFileId;
    if (askBox(tr_("IDS_SEND_QUESTION_DIALOG_TITLE"), tr_("IDS_DELETE_SHAREFILE_PROMPT"), true)
        != KX_MESSAGEBOX_YES)
        return;
    std::list<int32_t> ids { shareId };
    // Just sends the request. The list follows when CIMGroupShareFileRemovedEvent reaches
    // HandleEvent and causes a reload.
    if (CIMGroupShareFileHandler *handler
        = CIMBussHandlers::GetInstance()->GetGroupShareFileHandler())
        handler->deleteShareFile(m_strGroupId, ids);
}

void CKXFileShare::SLOT_DeleteBtnClicked()
{
    // With 5 files checked and 3 of them deletable, the question is given both numbers and just
    // the 3 ids are sent. With none deletable, a plain notice takes the question's place.
    const int deletable = m_pModel->CountDeletableChecked();
    QList<CKxFileShareTreeItem *> checked;
    const int count = m_pModel->GetCheckedItems(checked);
    const QString title = tr_("IDS_SEND_QUESTION_DIALOG_TITLE");
    // All three at once: filled one by one, "%3%2" would read as the place holder %32.
    const QString newline = QStringLiteral("\r\n");
    const int result = deletable > 0
        ? askBox(title,
            tr_("IDS_DELETE_SELECTED_SHAREFILE_PROMPT")
                .arg(QString::number(count), QString::number(deletable), newline),
            true)
        : askBox(title,
            tr_("IDS_JINGLEERR_XMPPJrnoright")
                .arg(QString::number(count), QStringLiteral("0"), newline),
            false);
    // The second test is needed because the notice without a yes/no choice also gives a result,
    // and that must not lead on to an empty request.
    if (result != KX_MESSAGEBOX_YES || deletable == 0)
        return;
    std::list<int32_t> ids;
    for (CKxFileShareTreeItem *item : qAsConst(checked))
        if (item->GetRecord() && m_pModel->CanDelete(item))
            ids.push_back(item->GetRecord()->m_nShareFileId);
    if (CIMGroupShareFileHandler *handler
        = CIMBussHandlers::GetInstance()->GetGroupShareFileHandler())
        handler->deleteShareFile(m_strGroupId, ids);
    LeaveSelectionMode();
}

void CKXFileShare::SLOT_DownloadBtnClicked(const QModelIndex &index)
{
    CKxFileShareTreeItem *item = m_pModel->itemAt(index.row());
    if (!item || !item->GetRecord())
        return;
    // A full copy, since the save dialog lets events through and a reload in the meantime would
    // delete the record the item points to.
    const GroupShareFileInfo record = *item->GetRecord();
    QString chosen = KxFileNames::baseName(record.m_strFileName);
    // The filter is a text and a pattern, each ended by a null character, with one more null to
    // close the list.
    if (!SaveFileDialog(chosen, this, QString(), QString(),
            QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0)
                + QChar(0)))
        return;
    // An existing file is removed before the task starts. If that fails, no task is added and the
    // old file stays.
    if (QFileInfo::exists(chosen) && !QFile::remove(chosen)) {
        askBox(tr_("IDS_SEND_NOFITY_DIALOG_TITLE"), tr_("IDS_FILE_IS_OCCUPIED"), false);
        return;
    }
    ensureTaskManager();
    // A download passes the record's task id, with false as the first flag; uploads pass an empty
    // id and true.
    m_pTaskManager->AddTransferTask(
        m_strGroupId, record.m_strTaskId, chosen, false, false, quint64(record.m_nFileSize));
}

void CKXFileShare::SLOT_DowloadBtnClicked()
{
    QString folder;
    if (!SelectFolderDialog(folder, this, tr_("IDS_FILEDIALOG_SELFOLDER"), GetDocumentsShortPath()))
        return;
    // Collected after the folder dialog has closed, so the items are those of the list as it
    // stands now, even if it was reloaded meanwhile.
    QList<CKxFileShareTreeItem *> checked;
    m_pModel->GetCheckedItems(checked);
    ensureTaskManager();
    for (CKxFileShareTreeItem *item : qAsConst(checked)) {
        const GroupShareFileInfo *record = item->GetRecord();
        if (!record)
            continue;
        // A name from the server names a file only inside the folder, and never one that is there.
        const QString name = KxFileNames::freeName(
            folder, KxFileNames::baseName(record->m_strFileName), KxFileNames::nextSaveAsNumber);
        const QString path = KxFileNames::pathInside(folder, name);
        // An empty path means the name gives no place inside the folder. That file is skipped and
        // the loop goes on with the others.
        if (path.isEmpty()) {
            qCWarning(lcKxFileShare)
                << "refused to download a shared file named" << record->m_strFileName;
            askBox(tr_("IDS_SEND_NOFITY_DIALOG_TITLE"), tr_("IDS_FILE_ERROR"), false);
            continue;
        }
        m_pTaskManager->AddTransferTask(
            m_strGroupId, record->m_strTaskId, path, false, false, quint64(record->m_nFileSize));
    }
    LeaveSelectionMode();
}

void CKXFileShare::SLOT_UploadBtnClicked()
{
    QString path;
    if (!OpenFileDialog(path, this, QString(), QString(),
            QStringLiteral("All") + QChar(0) + QStringLiteral("*.*") + QChar(0) + QChar(0)))
        return;
    if (!CheckUploadSizes({ path }) || !CheckUploadNames({ path }))
        return;
    UploadFile(path);
}

void CKXFileShare::UploadFile(const QString &path)
{
    // Tests just for an empty file. SLOT_UploadBtnClicked has checked the upper limit and the name
    // length by now; another caller has to do that itself.
    const quint64 size = quint64(QFileInfo(path).size());
    if (size == 0) {
        askBox(
            tr_("IDS_SEND_NOFITY_DIALOG_TITLE"), tr_("IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE"), false);
        return;
    }
    // A file sent in a group chat before the page was opened is uploaded all the same.
    ensureTaskManager();
    m_pTaskManager->AddTransferTask(m_strGroupId, QString(), path, true, false, size);
}

void CKXFileShare::UploadFiles(const QStringList &paths)
{
    // All or nothing: one bad name or size refuses the whole set before a task is added.
    if (!CheckUploadNames(paths) || !CheckUploadSizes(paths))
        return;
    ensureTaskManager();
    QStringList kept;
    for (const QString &path : paths)
        if (QFileInfo(path).size() > 0)
            kept << path;
    if (kept.size() != paths.size())
        askBox(tr_("IDS_SEND_NOFITY_DIALOG_TITLE"),
            tr_("IDS_FILESHARE_UPLOAD_FILELIST_FILE_ZERO_SIZE").arg(paths.size() - kept.size()),
            false);
    for (const QString &path : qAsConst(kept))
        m_pTaskManager->AddTransferTask(
            m_strGroupId, QString(), path, true, false, quint64(QFileInfo(path).size()));
}

int CKXFileShare::GetUnfinishedTaskCount() const
{
    return m_pTaskManager ? m_pTaskManager->GetUnfinishedCount() : 0;
}

void CKXFileShare::StopAllTransfers()
{
    if (!m_pTaskManager)
        return;
    // The ids are collected first because RemoveTask would change the list while it is walked.
    // Finished tasks are left where they are.
    QList<int> unfinished;
    for (const ShareTaskEntry *entry : m_pTaskManager->tasks())
        if (!entry->pItem->isFinished())
            unfinished << entry->nRecordId;
    for (int id : unfinished)
        m_pTaskManager->RemoveTask(id);
}

void CKXFileShare::SLOT_RefreshBtnClicked()
{
    ReloadList(true);
}

void CKXFileShare::SLOT_TaskmgrBtnClicked()
{
    ensureTaskManager();
    QPoint at = m_pTaskmgrButton->mapToGlobal(
        QPoint(m_pTaskmgrButton->width() / 2, m_pTaskmgrButton->height()));
    // From the middle of the button's lower edge, 190 to the left and 3 down: (600, 100) becomes
    // (410, 103).
    at += QPoint(-190, 3);
    m_pTaskManager->move(at);
    m_pTaskManager->ShowPopup(true);
}

void CKXFileShare::SLOT_TaskCountChanged()
{
    const int n = GetUnfinishedTaskCount();
    m_pTaskBadge->setText(QStringLiteral("%1").arg(n));
    m_pTaskBadge->setVisible(n > 0);
}

// Finds the row by task id and gives it the path at once, without a reload. Rows made later get
// their path from FindFinishedDownload in RebuildRows.
void CKXFileShare::SLOT_TaskDownloadComplete(
    QString &id, QString &filePath, qulonglong &, QString &)
{
    // Rows exist only between fetches, so a download ending during a fetch finds none.
    if (CKxFileShareTreeItem *item = m_pModel->FindItemByTaskId(id))
        item->SetLocalFilePath(filePath);
    m_pView->RefreshAllRows();
}

void CKXFileShare::SLOT_classifyClick(int type, const QString &key)
{
    if (type == m_nSelectedClass && key == m_strSearchKey)
        return;
    // Set before the reload, because RebuildRows reads them. If a fetch is already running,
    // ReloadList returns at once and the end of that fetch applies the new filter.
    m_nSelectedClass = type;
    m_strSearchKey = key;
    LeaveSelectionMode();
    ReloadList(false);
}

void CKXFileShare::HandleEvent(CIMEvent *event)
{
    const auto ours
        = [this](const std::string &id) { return QString::fromStdString(id) == m_strGroupId; };
    // Filled by the three role events alone; while it is empty, the event goes on to the file
    // branches further down.
    QString roleTeam;
    if (auto *moved = eventAs<CIMGroupTransferedEvent>(event))
        roleTeam = QString::fromStdString(moved->getTeamID());
    else if (auto *added = eventAs<CIMGroupManagerAddedEvent>(event))
        roleTeam = QString::fromStdString(added->getTeamID());
    else if (auto *removed = eventAs<CIMGroupManagerRemovedEvent>(event))
        roleTeam = QString::fromStdString(removed->getTeamID());
    if (!roleTeam.isEmpty()) {
        if (roleTeam != m_strGroupId)
            return;
        CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
        // Roles 1 and 2 may delete everyone's files. Without a group model the role is 0, which
        // leaves that right off.
        const int role = groups ? int(groups->getMemberRole(m_strGroupId, m_strOwnId)) : 0;
        // The rights are set before the reload, and they stay set even if ReloadList returns early
        // for want of a task manager.
        SetMyRole(role == 1 || role == 2);
        LeaveSelectionMode();
        ReloadList(true);
        return;
    }
    // Files added or removed cause a full reload; a list answer is just read from the model.
    // Events of other groups change nothing.
    if (auto *fileAdded = eventAs<CIMGroupShareFileAddedEvent>(event)) {
        if (ours(fileAdded->getGroupId()))
            ReloadList(true);
    } else if (auto *fileRemoved = eventAs<CIMGroupShareFileRemovedEvent>(event)) {
        if (ours(fileRemoved->getGroupId()))
            ReloadList(true);
    } else if (auto *list = eventAs<CIMGroupShareFileGetListEvent>(event)) {
        if (ours(list->getGroupId()))
            m_pFetcher->LoadFromModel(m_strGroupId);
    }
}
