/*
 * Lets the user pick a head photo, either from a grid of supplied pictures or by cutting one out
 * of a local file, and uploads it on OK. Both ways end in m_strSelectedPath and a call to
 * SetPreview; nothing is copied or sent before OK. ApplyHeadPhoto then derives a file in the card
 * folder from the owner's id and the picture's extension, copies the picture there and starts the
 * upload. The group dialog reuses the window and replaces that last step with one for a group's
 * portrait. Failures on the way are logged and leave the remaining steps undone, except that a
 * user's own photo is uploaded even if the copy failed.
 */
#include "dialogs/CChangeHeadphotoDialog.h"

#include "controls/CKxPushButton.h"
#include "controls/CKxTabWidget.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DialogsLog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/NativeFileDialogs.h"
#include "mainwindow/HeadPhotos.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/UserRequests.h"
#include "store/CUserAccount.h"
#include "teams/CTeamParam.h"
#include "tools/CHeadCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalMapper>
#include <QVBoxLayout>

using KxClient::scaled;
using KxDialogs::translated;

namespace {

// Must match the number of head_N.jpg files supplied, as the file names are built from it without
// looking in the folder.
constexpr int kSystemImages = 16;

QLabel *sizedText(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font(CSkinStyle::getFontName());
    // Given in pixels, so the text grows with the interface factor like the sizes around it.
    font.setPixelSize(scaled(12));
    label->setFont(font);
    return label;
}

CUIPushButton *textButton(QWidget *parent, int colorType, int fontSize, const QSize &size)
{
    auto *button = new CUIPushButton(parent, colorType, fontSize);
    button->setFixedSize(size);
    button->ApplySkinColors();
    return button;
}

} // namespace

CChangeHeadphotoDialog::CChangeHeadphotoDialog(QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, scaled(510), scaled(444), QString(), true,
        scaled(30), scaled(44), 0, true)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to exist before buildSystemPage runs, which maps its buttons on it.
    m_pMapper = new QSignalMapper(this);
    connect(
        m_pMapper, &QSignalMapper::mappedInt, this, &CChangeHeadphotoDialog::SLOT_SystemImageClick);

    auto *content = new QLabel(this);
    content->setStyleSheet(QStringLiteral("background:rgba(255,255,255,255);"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(scaled(15));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_pTabs = new CKxTabWidget(content);
    m_pTabs->setContentsMargins(scaled(20), 0, scaled(20), -1);
    // As high as the preview strip beside it at every factor: one band across the window.
    m_pTabs->setTabBarHeight(scaled(38 - 5));
    // The pages keep the tab bar's side margins.
    for (QWidget *page : { buildSystemPage(), static_cast<QWidget *>(buildLocalPage()) }) {
        auto *inset = new QWidget;
        auto *insetLayout = new QVBoxLayout(inset);
        insetLayout->setContentsMargins(scaled(20), 0, scaled(20), 0);
        insetLayout->addWidget(page);
        m_pTabs->AddTab(QString(), inset);
    }
    m_pTabs->addStretch(1);
    for (int i = 0; i < m_pTabs->count(); ++i)
        m_pTabs->setTabSize(i, QSizeF(scaled(95), scaled(38)));
    m_pTabs->SetCurrentIndex(0);
    // Stretch factors: a row 510 wide would be shared as 330 for the tabs and 180 for the preview.
    row->addWidget(m_pTabs, 11);
    row->addWidget(buildPreviewPanel(), 6);
    contentLayout->addLayout(row);
    contentLayout->addSpacing(scaled(20));

    m_pOk = textButton(this, 0, scaled(13), QSize(scaled(70), scaled(24)));
    m_pCancel = textButton(this, 2, scaled(13), QSize(scaled(70), scaled(24)));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(scaled(20), scaled(10), scaled(20), scaled(10));
    buttons->setSpacing(scaled(10));
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    connect(m_pOk, &QAbstractButton::clicked, this, &CChangeHeadphotoDialog::OnclickOK);
    connect(m_pCancel, &QAbstractButton::clicked, this, &CChangeHeadphotoDialog::OnclickClose);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    layout->addLayout(buttons);
    SetContentLayout(layout, true, true);

    const QString title = translated("IDS_HEADPHOTO_EDIT");
    setWindowTitle(title);
    SetTitle(title);
    m_pTabs->setText(0, translated("IDS_HEADPHOTO_SYSTEM"));
    m_pTabs->setText(1, translated("IDS_HEADPHOTO_USERDEFINE"));
    m_pCaption->setText(translated("IDS_HEADPHOTO_PREVIEW"));
    m_pCancel->setText(translated("IDS_Button_Cancel"));
    m_pOk->setText(translated("IDS_Button_OK"));
    m_pOpenFile->setText(translated("IDS_HEADPHOTO_LOCAL"));
    // Has to stay behind the building of both pages, the preview panel and the buttons, since it
    // uses pointers set in all of them.
    applySkinColors();
}

CChangeHeadphotoDialog::~CChangeHeadphotoDialog() = default;

QWidget *CChangeHeadphotoDialog::buildSystemPage()
{
    auto *page = new QLabel;
    m_pSystemPage = page;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(scaled(20), scaled(20), scaled(20), scaled(20));
    grid->setVerticalSpacing(scaled(20));
    grid->setHorizontalSpacing(0);
    const QString folder = QCoreApplication::applicationDirPath();
    for (int i = 0; i < kSystemImages; ++i) {
        // Files are numbered from 1, the mapper's indexes from 0.
        const QString path = folder + QStringLiteral("/SysHeadImages/head_%1.jpg").arg(i + 1);
        // Path i and button i belong together: the mapper sends i, and SLOT_SystemImageClick looks
        // the path up with it. For i = 5 the file is head_6.jpg and the button sits in row 1,
        // column 1.
        m_systemPaths.append(path);
        auto *button = new CKxPushButton(page);
        button->setFixedSize(scaled(60), scaled(60));
        // A border image is stretched to fill the button, so the pictures need not have its size.
        button->SetButtonBGStyleSheet(
            VL_BTN_NORMAL, QStringLiteral("border-image:url(%1); border:none;").arg(path));
        button->SetStyleToControl();
        button->setCursor(Qt::PointingHandCursor);
        m_systemButtons.append(button);
        m_pMapper->setMapping(button, i);
        // The cast picks the map() overload without arguments, which finds the clicked button
        // through sender().
        connect(button, &QAbstractButton::clicked, m_pMapper,
            static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
        grid->addWidget(button, i / 4, i % 4, Qt::AlignCenter);
    }
    return page;
}

QFrame *CChangeHeadphotoDialog::buildLocalPage()
{
    m_pLocalPage = new QFrame;
    auto *layout = new QVBoxLayout(m_pLocalPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    // The dialog passes itself along with the parent page; a cut-out picture comes back through
    // onImageCropped.
    m_pCapture = new CHeadCapture(this, m_pLocalPage);
    layout->addWidget(m_pCapture, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_pOpenFile = textButton(
        m_pLocalPage, 1, KxClient::skinStyle()->getFontSize(), QSize(scaled(80), scaled(24)));
    connect(m_pOpenFile, &QAbstractButton::clicked, this, &CChangeHeadphotoDialog::OpenLocalFile);
    // Installed last, when m_pOpenFile exists: the filter moves that button on the first resize of
    // the page.
    m_pLocalPage->installEventFilter(this);
    return m_pLocalPage;
}

QWidget *CChangeHeadphotoDialog::buildPreviewPanel()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaled(15));
    m_pPreviewStrip = new QWidget(panel);
    m_pPreviewStrip->setFixedHeight(scaled(33));
    // Makes the plain widget paint the background that applySkinColors gives it by style sheet.
    m_pPreviewStrip->setAttribute(Qt::WA_StyledBackground);
    m_pCaption = sizedText(panel);
    m_pSmallText = sizedText(panel);
    m_pSmallText->setText(QStringLiteral("40 X 40"));
    m_pSmallPreview = new QLabel(panel);
    m_pSmallPreview->setFixedSize(scaled(50), scaled(50));
    // Both previews get the same pixmap and stretch it to their own fixed size, so SetPreview does
    // no scaling.
    m_pSmallPreview->setScaledContents(true);
    m_pLargeText = sizedText(panel);
    m_pLargeText->setText(QStringLiteral("120 X 120"));
    m_pLargePreview = new QLabel(panel);
    m_pLargePreview->setFixedSize(scaled(130), scaled(130));
    m_pLargePreview->setScaledContents(true);
    layout->addWidget(m_pPreviewStrip);
    for (QWidget *item : std::initializer_list<QWidget *> {
             m_pCaption, m_pSmallText, m_pSmallPreview, m_pLargeText, m_pLargePreview })
        layout->addWidget(item, 0, Qt::AlignHCenter);
    layout->addStretch();
    return panel;
}

bool CChangeHeadphotoDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The open-file button lies over the local page's bottom right, outside its layout.
    if (watched == m_pLocalPage && event->type() == QEvent::Resize)
        m_pOpenFile->move(m_pLocalPage->width() - m_pOpenFile->width() - scaled(8),
            m_pLocalPage->height() - m_pOpenFile->height() - scaled(8));
    return CKxGeneralDialog::eventFilter(watched, event);
}

void CChangeHeadphotoDialog::applySkinColors()
{
    // Runs at the end of construction and on each skin change, so it must be repeatable: it
    // replaces styles and adds nothing.
    CSkinStyle *style = KxClient::skinStyle();
    const QString skin = style->getSkinColor();
    const QString light = CSkinStyle::getLightSkinColorString();
    m_pTabs->setTabbarColor(style->getSkinQColor());
    m_pLocalPage->setStyleSheet(
        QStringLiteral("QFrame{background:%1;border-width:1px;border-style: solid; "
                       "border-radius: 4px; border-color: rgb(189,208,222);}")
            .arg(light));
    m_pSystemPage->setStyleSheet(
        QStringLiteral("QLabel{background:%1;border-width:1px;border-style: solid; "
                       "border-radius: 4px; border-color: rgb(189,208,222);}")
            .arg(light));
    for (CUIPushButton *button : { m_pOk, m_pCancel, m_pOpenFile })
        button->ApplySkinColors();
    m_pPreviewStrip->setStyleSheet(QStringLiteral("background:%1;").arg(skin));
    // Tab texts lie directly on the skin colour, as an unselected tab has a transparent
    // background. White is used on a dark skin and dark grey on a light one to keep them readable.
    const QString tabText
        = CSkinStyle::isDarkColor(skin) ? QStringLiteral("#FFFFFF") : QStringLiteral("#303030");
    const int textSize = style->getFontSize();
    for (int i = 0; i < m_pTabs->count(); ++i) {
        m_pTabs->SetTextColorAndSize(i, VL_BTN_NORMAL, tabText, textSize);
        m_pTabs->SetTextColorAndSize(i, VL_BTN_HOVER, tabText, textSize);
        m_pTabs->SetTextColorAndSize(i, VL_BTN_CHECKED, tabText, textSize);
        m_pTabs->SetButtonBGStyleSheet(
            i, VL_BTN_NORMAL, QStringLiteral("background-color: rgba(0,0,0,0); border: none;"));
        m_pTabs->SetButtonBGStyleSheet(i, VL_BTN_CHECKED,
            QStringLiteral("border-top-left-radius:2px; border-top-right-radius:2px; "
                           "border-width: 0px; border-style: solid; border-color: %1; "
                           "background-color: %1;")
                .arg(style->getHoverMaskString()));
        m_pTabs->SetStyleToControl(i);
    }
    UpdateSkinColors();
}

void CChangeHeadphotoDialog::OnSkinChanged()
{
    applySkinColors();
}

void CChangeHeadphotoDialog::SetPreview(const QString &path)
{
    // Shows a picture without choosing it: m_strSelectedPath is left to the callers. A file that
    // cannot be read yields a null pixmap, and both previews are emptied instead of keeping the
    // previous picture.
    const QPixmap picture = loadPixmapFile(path);
    m_pSmallPreview->setPixmap(picture);
    m_pLargePreview->setPixmap(picture);
    if (picture.isNull()) {
        m_pSmallPreview->clear();
        m_pLargePreview->clear();
    }
}

void CChangeHeadphotoDialog::SLOT_SystemImageClick(int index)
{
    // Guards the lookup, as at() must not be called with an index outside the list.
    if (index < 0 || index >= m_systemPaths.size())
        return;
    // Just remembered here; the file is first copied and sent by ApplyHeadPhoto.
    m_strSelectedPath = m_systemPaths.at(index);
    SetPreview(m_strSelectedPath);
}

void CChangeHeadphotoDialog::OpenLocalFile()
{
    QString path;
    const QString filter
        = QStringLiteral("Image Files(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico)");
    // A cancelled file dialog changes nothing, so an earlier choice stays in force.
    if (!OpenFileDialog(path, this, QString(), QString(), filter))
        return;
    // Inside the page's border.
    m_pCapture->setMaximumSize(m_pLocalPage->contentsRect().size());
    if (!m_pCapture->loadImage(path))
        qCWarning(lcKxDialogs) << "no picture in" << path;
}

void CChangeHeadphotoDialog::onImageCropped(QImage image)
{
    CIMModels *hub = CIMModels::GetInstance();
    // Leaving early keeps the earlier choice and preview, here as well as when saving fails.
    if (!hub || hub->getRootPath().isEmpty()) {
        qCWarning(lcKxDialogs, "no data folder for the cut-out head photo");
        return;
    }
    // The name is appended without a separator, so the root path has to end with one. The name is
    // fixed, so a new cut-out overwrites the one before it.
    QString path = QStringLiteral("%1head_tmp.png").arg(hub->getRootPath());
    // PNG loses nothing at whatever quality is given; 100 asks for the least compression and so
    // for a larger file.
    if (!image.save(path, "png", 100)) {
        qCWarning(lcKxDialogs) << "the cut-out head photo was not written to" << path;
        return;
    }
    // Done after saving, so that the stored path uses forward slashes like those of the supplied
    // pictures.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_strSelectedPath = path;
    SetPreview(path);
}

void CChangeHeadphotoDialog::OnclickOK()
{
    // With no picture chosen this returns without doing anything, and the window still goes away.
    ApplyHeadPhoto();
    hide();
}

void CChangeHeadphotoDialog::OnclickClose()
{
    close();
}

QString CChangeHeadphotoDialog::cardCopyPath(const QString &id, const QString &chosen)
{
    CIMModels *hub = CIMModels::GetInstance();
    // Takes what follows the last dot: "me.photo.png" gives "png". A name without a dot comes back
    // whole, which is why the dot is tested separately below.
    const QString ext = QFileInfo(chosen).fileName().section(QLatin1Char('.'), -1);
    // The extension has to come through plainFileExt unchanged, as it becomes part of a file name
    // in the card folder. A name ending in a dot has an empty extension and is refused as well.
    // The empty result tells the caller to stop.
    if (!hub || !QFileInfo(chosen).fileName().contains(QLatin1Char('.'))
        || CUtil::plainFileExt(ext).isEmpty() || CUtil::plainFileExt(ext) != ext)
        return QString();
    return kxuser::cachedPicturePath(hub->getVCardPath(), id, ext);
}

bool CChangeHeadphotoDialog::storeCopy(const QString &chosen, const QString &target)
{
    // Reports failure and leaves the decision to the caller, because the two ApplyHeadPhoto
    // methods treat it differently.
    if (kxuser::replaceWithCopy(chosen, target))
        return true;
    qCWarning(lcKxDialogs) << "the head photo" << chosen << "was not copied to" << target;
    return false;
}

void CChangeHeadphotoDialog::ApplyHeadPhoto()
{
    if (m_strSelectedPath.isEmpty())
        return;
    CIMModels *hub = CIMModels::GetInstance();
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    // Both singletons and what hangs on them are tested before use, so confirming while nobody is
    // signed in ends in a log line.
    if (!hub || !hub->getUserAccount() || !handlers || !handlers->GetUserHandler()) {
        qCWarning(lcKxDialogs, "nobody signed in: the head photo is not changed");
        return;
    }
    const QString userId = hub->getUserAccount()->getUserId();
    const QString target = cardCopyPath(userId, m_strSelectedPath);
    if (target.isEmpty()) {
        qCWarning(lcKxDialogs) << "no card file for" << userId << "and" << m_strSelectedPath
                               << "; the head photo is not changed";
        return;
    }
    // The result is not needed here: the upload below reads the chosen file itself, not the copy,
    // so a failed copy does not stop it.
    storeCopy(m_strSelectedPath, target);
    // A positive result means the request went out; it does not say that the server has accepted
    // the picture.
    if (handlers->GetUserHandler()->uploadPortrait(userId, m_strSelectedPath) <= 0)
        qCWarning(lcKxDialogs, "the head photo upload was not sent");
}

CChangeGroupPhotoDialog::CChangeGroupPhotoDialog(const QString &groupJid, QWidget *parent)
    : CChangeHeadphotoDialog(parent)
    , m_strGroupJid(groupJid)
{
    CIMModels *hub = CIMModels::GetInstance();
    CTeamParam team;
    // Shows the group's present portrait when the model knows the group. m_strSelectedPath stays
    // empty, so pressing OK without picking a picture sends nothing.
    if (hub && hub->GetGroupModel() && hub->GetGroupModel()->findGroupByID(groupJid, team))
        SetPreview(QString::fromStdString(team.getHeadInfo()));
}

CChangeGroupPhotoDialog::~CChangeGroupPhotoDialog() = default;

void CChangeGroupPhotoDialog::ApplyHeadPhoto()
{
    // checkOnline() stands first, so it is called even when no picture was chosen.
    if (!KxDialogs::checkOnline() || m_strSelectedPath.isEmpty() || m_strGroupJid.isEmpty())
        return;
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    // The group id takes the place of the user id, so the portrait is stored under the group's own
    // name in the card folder.
    const QString target = cardCopyPath(m_strGroupJid, m_strSelectedPath);
    if (target.isEmpty() || !handlers || !handlers->GetGroupHandler()) {
        qCWarning(lcKxDialogs) << "no card file for the group" << m_strGroupJid
                               << "; its portrait is not changed";
        return;
    }
    // The upload sends the stored copy: a copy that failed sends nothing.
    if (!storeCopy(m_strSelectedPath, target))
        return;
    if (handlers->GetGroupHandler()->uploadGroupPortrait(m_strGroupJid, target) <= 0)
        qCWarning(lcKxDialogs) << "the portrait of" << m_strGroupJid << "was not sent";
}
