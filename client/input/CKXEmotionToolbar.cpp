/*
 * Runs the expression picker and the look-up in both directions between emoji codes and picture
 * URLs. The constructor gives each emoji class and each group folder a frame under one integer
 * key, held both in m_pages and in the tab bar, so the two must change together. A tab change
 * arrives in SLOT_TabChanged, which records the key and starts the page's loading; a chosen cell
 * goes through SLOT_SelectEmotion to the listener, which hiding drops. An offered picture is
 * checked, passed to the group chooser and comes back through OnUpdateCustomExpression.
 */
#include "input/CKXEmotionToolbar.h"

#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/MainWindowLink.h"
#include "foundation/NativeFileDialogs.h"
#include "input/CKXChatEdit.h"
#include "input/CKXEMotionPanel.h"
#include "input/CKXEMotionTab.h"
#include "input/CKXGroupSelectDlg.h"
#include "input/CKxPanelObject.h"
#include "input/CustomExpressions.h"
#include "input/EmojiTable.h"
#include "input/IKXEmotionToolbar.h"
#include "input/InputLog.h"
#include "platform/KxPlatform.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QUrl>
#include <QVBoxLayout>
#include <QVector>

CKXEmotionToolbar *CKXEmotionToolbar::m_pInstance = nullptr;

namespace {

// Smaller keys belong to the emoji classes, so key >= kFirstGroupKey is the test for a group page
// throughout. It must not fall below kxemoji::kClassCount, or the constructor would use one key
// twice, and it has to agree with the initial m_nextGroupKey in the header.
constexpr int kFirstGroupKey = 5;
// The setting menu has its final size only once it has been shown: the first showing of the
// process places it twice.
bool g_firstMenuShow = true;

// The five class tables (code -> picture URL) and the way back, for one program folder.
struct EmotionTables
{
    // The folder the tables were built for; tables() rebuilds them once the application folder
    // differs from it.
    QString programDir;
    QVector<QHash<QString, QString>> classes;
    QHash<QString, QString> codesByUrl;
};

QString pictureFile(const QString &programDir, const QString &code)
{
    return programDir + QStringLiteral("/emotion/") + emojiPictureFileName(code);
}

QString pictureUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Fills one static object on first use and returns it again afterwards, so a later look-up costs a
// folder comparison and a hash search. The filling is not locked, which is why callers must stay
// on one thread.
const EmotionTables &tables()
{
    static EmotionTables t;
    const QString programDir = KxPlatform::knownFolders()->applicationDir();
    if (!t.classes.isEmpty() && t.programDir == programDir)
        return t;
    // Starting from an empty value drops the URLs of the former folder, which would otherwise
    // remain in codesByUrl.
    t = EmotionTables();
    t.programDir = programDir;
    t.classes.resize(kxemoji::kClassCount);
    for (int c = 0; c < kxemoji::kClassCount; ++c) {
        for (const QString &code : emojiClassCodes(c)) {
            // An entry for the empty code would make GetEmotionPath answer an empty argument with
            // a URL.
            if (code.isEmpty())
                continue;
            const QString url = pictureUrl(pictureFile(programDir, code));
            t.classes[c].insert(code, url);
            // "1f303" stands in two classes with one URL.
            if (!t.codesByUrl.contains(url))
                t.codesByUrl.insert(url, code);
        }
    }
    return t;
}

// The cast cuts the fraction off: with a factor of 1.25, 489 becomes 611 (from 611.25) and 10
// becomes 12 (from 12.5).
int scaled(int size)
{
    return int(size * KxClient::uiFactor());
}

QString skin(const char *prefix, const char *path)
{
    return KxClient::skinPath(QLatin1String(prefix), QLatin1String(path));
}

// Text ids in class order: entry c names the page with key c.
const char *const kClassNames[kxemoji::kClassCount] = { "IDS_EXPRESSION_DEFAULT",
    "IDS_EXPRESSION_1", "IDS_EXPRESSION_2", "IDS_EXPRESSION_3", "IDS_EXPRESSION_4" };

} // namespace

// Searches the classes in order and returns the first hit. The URL depends only on the folder and
// the code, so a code listed in two classes gives the same answer from either.
QString CKXEmotionToolbar::GetEmotionPath(const QString &code)
{
    for (const QHash<QString, QString> &table : tables().classes) {
        const auto it = table.constFind(code);
        if (it != table.constEnd())
            return it.value();
    }
    return QString();
}

QString CKXEmotionToolbar::GetEmotionCode(const QString &url)
{
    return tables().codesByUrl.value(url);
}

CKXEmotionToolbar *CKXEmotionToolbar::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CKXEmotionToolbar();
    return m_pInstance;
}

// A second call does nothing, since deleting null has no effect. Resetting the pointer lets
// GetInstance build a new picker later; a pointer taken before this call must not be used after
// it.
void CKXEmotionToolbar::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void CKXEmotionToolbar::attachToChatInput()
{
    // The lambda fetches the instance on each call instead of capturing it, so attaching creates
    // no picker and the link still works after a Release.
    CKXChatEdit::setExpressionAdder(
        [](const QString &file) { GetInstance()->AddCustomExpression(file); });
}

void CKXEmotionToolbar::detachFromChatInput()
{
    Release();
    // Until the adder is cleared, a picture offered by the chat input would create the picker
    // again.
    CKXChatEdit::setExpressionAdder(nullptr);
}

void CKXEmotionToolbar::resetFirstMenuShowForTests()
{
    g_firstMenuShow = true;
}

CKXEmotionToolbar::CKXEmotionToolbar()
    : CKXBubblePopup(nullptr)
{
    SetBackGround(skin(":/BaseDialog", "/BaseDialog/popupackground.png"),
        QStringLiteral("rgba(255,255,255,0)"), scaled(4));
    SetArrowImage(QString(), QString(), skin(":/BaseDialog", "/BaseDialog/DialogArrowU.png"),
        skin(":/BaseDialog", "/BaseDialog/DialogArrowD.png"));
    SetArrowDirect(POPUP_ARROW_BOTTOM);

    setFixedSize(scaled(489), scaled(296));
    GetContentLayout()->setContentsMargins(scaled(10), scaled(2), scaled(10), scaled(8));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_pTabBar = new CKXEMotionTab(nullptr);
    body->addWidget(m_pTabBar);
    GetContentLayout()->addLayout(body);
    connect(m_pTabBar, &CKXEMotionTab::TabChanged, this, &CKXEmotionToolbar::SLOT_TabChanged);

    QString root;
    QStringList groups;
    getCustomExpressionGroups(root, groups);

    const QString programDir = KxPlatform::knownFolders()->applicationDir();
    for (int c = 0; c < kxemoji::kClassCount; ++c) {
        const QString className = kxexpressions::text(kClassNames[c]);
        QStringList files;
        for (const QString &code : emojiClassCodes(c)) {
            if (!code.isEmpty())
                files.append(pictureFile(programDir, code));
        }
        auto *page = new CKXEMotionPanel(files, CKXEMotionPanel::BuiltIn, nullptr);
        CKxPanelObject *frame = createPanelObject(page, className);
        m_pages.insert(c, frame);
        // The stretch belongs behind the last tab of the row. Without groups the comparison is c
        // == 4, the last class; with two groups it is c == 6, which no class reaches, and the loop
        // below gives the stretch to the last group instead.
        m_pTabBar->AddTab(c, QString(), className,
            KxClient::skinPath(QStringLiteral(":/emotion"),
                QStringLiteral("/emotion/emotionclass_%1.png").arg(c + 1)),
            frame, c == kFirstGroupKey - 1 + groups.size());
    }

    const QString favourite = kxexpressions::text("IDS_EXPRESSION_FAVOURITE");
    const QString groupIcon = skin(":/emotion", "/emotion/Favourite.png");
    int key = kFirstGroupKey;
    for (int i = 0; i < groups.size(); ++i, ++key) {
        const QString &group = groups.at(i);
        const QString tabText
            = group == favourite ? QString() : QString::number(key - kFirstGroupKey);
        QStringList files;
        listGroupFiles(files, root + QLatin1Char('/') + group);
        auto *page = new CKXEMotionPanel(files, CKXEMotionPanel::Custom, nullptr);
        // The folder name is kept apart from the page name, because the first group is shown under
        // the translated favourites name. Look-ups by folder, reloading and deletion on disk use
        // this field, not the shown text.
        page->m_strGroupFolder = group;
        const QString pageName = i == 0 ? favourite : group;
        CKxPanelObject *frame = createPanelObject(page, pageName);
        m_pages.insert(key, frame);
        m_pTabBar->AddTab(key, tabText, pageName, groupIcon, frame, i == groups.size() - 1);
    }
    // With three groups the pages have keys 5 to 7 and the next new group gets 8. The counter only
    // grows, so the key of a deleted group is not given out again.
    m_nextGroupKey = key;

    m_pSettingButton = new CKxPushButton(nullptr);
    m_pSettingButton->setAutoDefault(false);
    m_pSettingButton->setFocusPolicy(Qt::NoFocus);
    m_pSettingButton->setIcon(QIcon(skin(":/Main", "/main/setting.png")));
    m_pSettingButton->setIconSize(QSize(scaled(22), scaled(22)));
    m_pSettingButton->setFixedSize(scaled(38), scaled(38));
    m_pSettingButton->SetButtonBGStyleSheet(
        VL_BTN_NORMAL, QStringLiteral("background-color: rgba(255, 255, 255, 0); border:none;"));
    m_pSettingButton->SetButtonBGStyleSheet(VL_BTN_HOVER,
        QStringLiteral("background-color: rgba(128, 128, 128, 66); border:none; "
                       "border-top-left-radius:4px; border-top-right-radius:4px;"));
    m_pSettingButton->SetStyleToControl();
    m_pSettingButton->setToolTip(kxexpressions::text("IDS_MENU_EXPRESSION_SETTING"));
    // Added after the tabs, so the stretch behind the last tab pushes the button to the far end of
    // the row.
    m_pTabBar->tabRow()->addWidget(m_pSettingButton, 0, Qt::AlignCenter);
    connect(
        m_pSettingButton, &QPushButton::clicked, this, &CKXEmotionToolbar::SLOT_SettingMenuClicked);

    m_pSettingMenu = new CKxMenu(this);
    m_pSettingMenu->setBgImage(skin(":/Menu", "/menu/menu2.png"));
    QAction *add = m_pSettingMenu->addAction(kxexpressions::text("IDS_MENU_ADD_EXPRESSION"));
    connect(add, &QAction::triggered, this, &CKXEmotionToolbar::SLOT_AddExpression);
    m_pManageAction = m_pSettingMenu->addAction(kxexpressions::text("IDS_MENU_MANAGER_EXPRESSION"));
    connect(m_pManageAction, &QAction::triggered, this, &CKXEmotionToolbar::SLOT_ManagerExpression);
}

// Deleting the menu by hand cannot lead to a second deletion by a parent, because a QObject takes
// itself off its parent's list of children when it is destroyed.
CKXEmotionToolbar::~CKXEmotionToolbar()
{
    delete m_pSettingMenu;
    m_pSettingMenu = nullptr;
}

CKXEMotionPanel *CKXEmotionToolbar::page(int key) const
{
    CKxPanelObject *frame = m_pages.value(key);
    return frame ? frame->page() : nullptr;
}

void CKXEmotionToolbar::SetListener(IKXEmotionToolbar *listener)
{
    // This cast goes sideways, from the interface to the QObject part of the same object, and
    // gives null if there is none. A null listener also ends up here as null and clears both
    // members.
    QObject *object = dynamic_cast<QObject *>(listener);
    if (listener && !object) {
        qCWarning(lcKxInput) << "emotion picker: a listener that is no object is not served";
        listener = nullptr;
    }
    m_pListener = listener;
    m_listenerObject = object;
}

// The QPointer turns null when the receiver is destroyed, while m_pListener would keep its old
// address. Code that calls the receiver must therefore get it from here and not from the member.
IKXEmotionToolbar *CKXEmotionToolbar::listener() const
{
    return m_listenerObject ? m_pListener : nullptr;
}

QString CKXEmotionToolbar::currentPageName() const
{
    CKXEMotionPanel *current = page(m_nCurrentKey);
    return current ? current->GetGroupName() : QString();
}

// Each page has to pass through here before it enters m_pages: without these connections its
// choices, reload requests and group deletion would not reach the picker. The name set here is
// also the one SLOT_OnDeleteGroup searches for.
CKxPanelObject *CKXEmotionToolbar::createPanelObject(CKXEMotionPanel *page, const QString &pageName)
{
    connect(page, &CKXEMotionPanel::EmotionSelected, this, &CKXEmotionToolbar::SLOT_SelectEmotion);
    connect(page, &CKXEMotionPanel::eventReFlash, this, &CKXEmotionToolbar::Slot_OnReFlash);
    page->SetGroupName(pageName);
    auto *frame = new CKxPanelObject(page, pageName, nullptr);
    connect(frame, &CKxPanelObject::eventDeleteGroup, this, &CKXEmotionToolbar::SLOT_OnDeleteGroup);
    return frame;
}

// Appends to the list without clearing it. Hidden files are included and symbolic links left out,
// sorted by name regardless of letter case; a folder that does not exist adds nothing.
void CKXEmotionToolbar::listGroupFiles(QStringList &files, const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().isEmpty())
            files.append(folder + QLatin1Char('/') + entry.fileName());
    }
}

void CKXEmotionToolbar::SLOT_SelectEmotion(const QString &strFilePath, int nExpressionType)
{
    IKXEmotionToolbar *target = listener();
    if (!target)
        return;
    const QString url = pictureUrl(strFilePath);
    // A built-in picture's URL has the same form as those in tables(), so GetEmotionCode can turn
    // it back into its code. Pictures from group folders are not in the tables and take the other
    // call.
    if (nExpressionType == CKXEMotionPanel::BuiltIn)
        target->InsertEmotion(url);
    else
        target->InsertExpression(url);
}

void CKXEmotionToolbar::showEvent(QShowEvent *event)
{
    // The constructor selects no tab, so the first showing does. Later showings keep the tab that
    // was current last.
    if (m_nCurrentKey < 0)
        m_pTabBar->SetCurrentTab(0);
    CKXBubblePopup::showEvent(event);
    if (IKXEmotionToolbar *target = listener())
        target->SetEmotionButtonChecked(true);
}

// The hide inside ShowPopup must not reach the end of this method: it would uncheck the opener's
// button and drop the listener just as the window appears, and choices would go nowhere.
void CKXEmotionToolbar::hideEvent(QHideEvent *event)
{
    CKXBubblePopup::hideEvent(event);
    // ShowPopup hides and shows the window while it changes its flags.
    if (isInShowPopup())
        return;
    // Escape hides without a close: every hide ends a showing.
    if (IKXEmotionToolbar *target = listener())
        target->SetEmotionButtonChecked(false);
    m_pListener = nullptr;
    m_listenerObject = nullptr;
}

void CKXEmotionToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

void CKXEmotionToolbar::SLOT_TabChanged(int nIndex)
{
    // A null page can mean an unknown key or a frame without a page, so the map is asked as well.
    // An unknown key leaves the current one unchanged; a frame without a page still becomes
    // current, but nothing is loaded.
    CKXEMotionPanel *shown = page(nIndex);
    if (!m_pages.contains(nIndex))
        return;
    m_nCurrentKey = nIndex;
    if (shown)
        shown->StartLoad();
}

// Managing applies to group pages: keys -1 to 4 disable the entry, 5 and above enable it. A tab
// change does not call this, so it has to run before the menu is shown.
void CKXEmotionToolbar::updateManageAction()
{
    m_pManageAction->setEnabled(m_nCurrentKey >= kFirstGroupKey);
}

// Puts the menu's bottom right corner on a point inside the button, so that it opens upwards and
// to the left. With that point at (500, 700) and a menu of 120 by 80, the menu moves to (380,
// 620).
void CKXEmotionToolbar::placeSettingMenu()
{
    const QPoint corner = m_pSettingButton->mapToGlobal(QPoint(24, 24));
    m_pSettingMenu->move(corner - QPoint(m_pSettingMenu->width(), m_pSettingMenu->height()));
    ++m_nMenuPlacements;
}

void CKXEmotionToolbar::SLOT_SettingMenuClicked()
{
    updateManageAction();
    placeSettingMenu();
    m_pSettingMenu->show();
    // The second placement needs the size the menu has after show(), so it cannot move further up.
    // The flag belongs to the process and outlives Release: a picker created later places its menu
    // once per click.
    if (g_firstMenuShow) {
        placeSettingMenu();
        g_firstMenuShow = false;
    }
}

void CKXEmotionToolbar::contextMenuEvent(QContextMenuEvent *event)
{
    updateManageAction();
    // Accepting the event keeps it from being passed on to a parent widget.
    event->accept();
}

void CKXEmotionToolbar::SLOT_ManagerExpression()
{
    CKxPanelObject *frame = m_pages.value(m_nCurrentKey);
    // The key is tested here too, not just through the disabled menu entry, because this public
    // slot can be called directly while an emoji page is current.
    if (frame && frame->page() && m_nCurrentKey >= kFirstGroupKey)
        frame->EnterManageMode();
}

// Checks that the file opens, then its size, then its format, so a file that is too large is never
// examined as a picture. A file of exactly the maximum size passes. Only the size failure shows
// the user a notice; the other two are logged.
void CKXEmotionToolbar::AddCustomExpression(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKxInput) << "emotion picker: cannot read" << filePath;
        return;
    }
    const qint64 size = file.size();
    file.close();
    if (size > kxexpressions::kMaxExpressionFileSize) {
        KxClient::showNotice(kxexpressions::text("IDS_EXPRESSION_FILE_ERROR"));
        return;
    }
    if (!QImageReader(filePath).canRead()) {
        qCWarning(lcKxInput) << "emotion picker: not a picture, not added:" << filePath;
        return;
    }
    QString root;
    QStringList groups;
    getCustomExpressionGroups(root, groups);
    if (groups.isEmpty())
        return;
    // This is the shown name, not a folder. The name of an emoji class usually matches no group,
    // and the chooser then preselects its first entry.
    const QString proposed = currentPageName();
    // The chooser is kept and refilled for later pictures. Creating the connections again on each
    // call would deliver its signals several times and add a new group's page more than once.
    if (!m_pGroupSelect) {
        m_pGroupSelect = new CKXGroupSelectDlg(proposed, groups, filePath, this);
        connect(m_pGroupSelect, &CKXGroupSelectDlg::eventUpdateCustomExpression, this,
            &CKXEmotionToolbar::OnUpdateCustomExpression);
        connect(m_pGroupSelect, &CKXGroupSelectDlg::eventNewCustomExpression, this,
            &CKXEmotionToolbar::OnNewCustomExpression);
    } else {
        m_pGroupSelect->SetExpressionData(proposed, groups, filePath);
    }
    m_pGroupSelect->show();
}

void CKXEmotionToolbar::SLOT_AddExpression()
{
    // Pairs of label and pattern, each ended by a NUL, with one more NUL to close the list. The
    // length is passed explicitly because fromLatin1 would otherwise stop at the first NUL; the
    // subtracted 1 is the terminator the literal gets by itself.
    static const char kFilter[] = "Image Files(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico)\0"
                                  "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff;*.ico\0"
                                  "All (*.*)\0*.*\0\0";
    QString path;
    if (OpenFileDialog(path, this, QString(), QString(),
            QString::fromLatin1(kFilter, int(sizeof(kFilter)) - 1)))
        AddCustomExpression(path);
}

// Returns -1 when no group page has the folder. A key it does return has a page that is not null,
// so callers may use page(key) without another check.
int CKXEmotionToolbar::keyOfGroupFolder(const QString &folder) const
{
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
        CKXEMotionPanel *p = it.value()->page();
        if (it.key() >= kFirstGroupKey && p && p->m_strGroupFolder == folder)
            return it.key();
    }
    return -1;
}

void CKXEmotionToolbar::OnUpdateCustomExpression(
    const QString &strGroup, const QString &strFileName)
{
    if (strGroup.isEmpty())
        return;
    const int key = keyOfGroupFolder(strGroup);
    if (key >= 0) {
        page(key)->AddExpressionFile(strFileName);
        m_pTabBar->SetCurrentTab(key);
    }
    ShowInLastPos();
}

void CKXEmotionToolbar::OnNewCustomExpression(const QString &strGroup)
{
    if (!kxexpressions::isPlainGroupName(strGroup))
        return;
    // Has to be read before the new page enters the map. With five classes and two groups the tabs
    // stand at 0 to 6, and 7 is the place right behind them, in front of the stretch.
    const int position = m_pages.size();
    const int key = m_nextGroupKey;
    auto *created = new CKXEMotionPanel(QStringList(), CKXEMotionPanel::Custom, nullptr);
    created->m_strGroupFolder = strGroup;
    CKxPanelObject *frame = createPanelObject(created, strGroup);
    m_pages.insert(key, frame);
    // The label counts from the first group key, as in the constructor: key 7 shows "2".
    m_pTabBar->InsertTab(position, key, QString::number(key - kFirstGroupKey), strGroup,
        skin(":/emotion", "/emotion/Favourite.png"), frame);
    ++m_nextGroupKey;
}

// Replaces the page's list with what the folder holds now. The name is checked first because it
// becomes part of a path.
void CKXEmotionToolbar::Slot_OnReFlash(const QString &strGroup)
{
    if (!kxexpressions::isPlainGroupName(strGroup))
        return;
    const int key = keyOfGroupFolder(strGroup);
    if (key < 0)
        return;
    QStringList files;
    listGroupFiles(files, getCustomExpressionRoot() + QLatin1Char('/') + strGroup);
    page(key)->Reload(files);
}

void CKXEmotionToolbar::SLOT_OnDeleteGroup(const QString &strGroup)
{
    if (strGroup.isEmpty())
        return;
    // Only group pages: an emoji class may carry the same name as a group.
    int key = -1;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it) {
        CKXEMotionPanel *p = it.value()->page();
        if (it.key() >= kFirstGroupKey && p && p->GetGroupName() == strGroup) {
            key = it.key();
            break;
        }
    }
    if (key < 0) {
        ShowInLastPos();
        return;
    }
    // The signal carried the shown name; what happens on disk depends on the folder name of the
    // page found.
    const QString folder = page(key)->m_strGroupFolder;
    // The favourites folder stays on disk, as does one whose name fails the check before it would
    // be joined to the root. The page and its tab go in either case.
    if (kxexpressions::isPlainGroupName(folder) && folder != kxexpressions::FavoritesFolder)
        removeFolderTree(getCustomExpressionRoot() + QLatin1Char('/') + folder);
    else
        qCWarning(lcKxInput) << "emotion picker: group folder kept:" << folder;
    CKxPanelObject *frame = m_pages.take(key);
    const int next = m_pTabBar->RemoveTab(key);
    // This slot runs inside a signal the frame itself emits, so deleting the frame at once would
    // destroy the sender during its own call.
    frame->deleteLater();
    // With group keys 5, 6 and 7, deleting 6 selects 7; deleting 7 leaves no greater key and
    // selects tab 0.
    m_pTabBar->SetCurrentTab(next);
    ShowInLastPos();
}

void CKXEmotionToolbar::RefreshStyle()
{
    if (m_pTabBar)
        m_pTabBar->UpdateSkinColors();
}
