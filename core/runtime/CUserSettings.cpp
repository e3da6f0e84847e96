/*
 * Keeps one user's preferences in memory and carries them to and from user.ini in the user's home
 * folder. A single static table ties keys to members and drives resetting, loading and saving;
 * groups that need parsing or have free key names go through load and save methods of this class.
 * Loading resets to the defaults first, then reads the user's file or, failing that, the
 * installation's template, while saving writes to the user's file alone. The home path therefore
 * has to be set before either is of use. Per-conversation values sit in owned item lists that the
 * getters parse when asked.
 */
#include "runtime/CUserSettings.h"

#include "platform/KxPlatform.h"
#include "runtime/CIniFile.h"
#include "runtime/CSettingsTable.h"
#include "runtime/RuntimeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QtDebug>

#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("user.ini");
// Loading and saving both open the file with this codec; changing it makes non-ASCII text in
// existing files unreadable.
const QByteArray kCodec = "GBK";
const QString kSize = QStringLiteral("size");

// Section names as they stand in users' files; after a rename, values saved under the old name are
// no longer found.
const QString gUser = QStringLiteral("user");
const QString gShortcut = QStringLiteral("shortcut");
const QString gNotification = QStringLiteral("notification");
const QString gStorage = QStringLiteral("storage");
const QString gVoice = QStringLiteral("voicefile");
const QString gShowType = QStringLiteral("groupchat_showtype");
const QString gWindowPos = QStringLiteral("chat_window_pos");
const QString gFont = QStringLiteral("chat_font");
const QString gCapture = QStringLiteral("screen_capture");
const QString gPhrase = QStringLiteral("quick_reply_phrase");
const QString gSkin = QStringLiteral("skin_color");
const QString gDialogSize = QStringLiteral("chat_dialog_size");
const QString gOrg = QStringLiteral("org");
const QString gOrganization = QStringLiteral("organization");
const QString gSecurity = QStringLiteral("security");
const QString gRoster = QStringLiteral("rostergroup");
const QString gCombine = QStringLiteral("combine_chat_dialog");
const QString gMainPanel = QStringLiteral("mainpanel");

// Close-session and screen-capture shared the key "CloseSession" in earlier files, which lost
// the close-session shortcut at every save; screen capture now has a key of its own.
const QString kShortcutNames[4] = { QStringLiteral("SendMessage"), QStringLiteral("OpenSession"),
    QStringLiteral("CloseSession"), QStringLiteral("ScreenCapture") };
// Same order as kShortcutNames. The index is also the type that getShortcutItem, setShortcutItem
// and checkShortcut take, so entries cannot be reordered on one side alone.
const QString kShortcutDefaults[4] = { QStringLiteral("Enter"), QStringLiteral("Ctrl+Shift+Z"),
    QStringLiteral("Ctrl+Shift+C"), QStringLiteral("Ctrl+Alt+P") };

QString soundPath(const QString &file)
{
    return KxPlatform::knownFolders()->applicationDir() + QStringLiteral("/Sounds/") + file;
}

// Text that is not wholly a number, or does not fit an int, gives 0: " 12 " gives 12, "12px" and
// "99999999999" give 0.
int toIntOrZero(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The sounds an installation brings, below its program folder.
QVariant chatSound()
{
    return soundPath(QStringLiteral("chat.wav"));
}
QVariant groupChatSound()
{
    return soundPath(QStringLiteral("groupchat.wav"));
}
QVariant sysNoticeSound()
{
    return soundPath(QStringLiteral("headline.wav"));
}
QVariant normalNoticeSound()
{
    return soundPath(QStringLiteral("global.wav"));
}

// False for an empty path and for a plain file; a link to a folder counts as a folder.
bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir();
}

// The entries of a per-conversation group; "size" is the group's array counter, not a
// conversation.
void loadItems(const CIniFile &ini, const QString &group, COwnedPtrList<CSettingItem> &list)
{
    // Emptied first, so loading another user's file replaces the items instead of adding to them.
    list.clear();
    for (const QString &jid : ini.keys(group)) {
        if (jid != kSize)
            list.append(new CSettingItem(jid, ini.value(group, jid)));
    }
}

// Writes one key per item and no "size" counter, which loadItems would skip anyway.
void saveItems(CIniFile &ini, const QString &group, const COwnedPtrList<CSettingItem> &list)
{
    for (const CSettingItem *item : list.items())
        ini.setValue(group, item->getName(), item->getValue());
}

// "D:/home" becomes "D:/home/", and a path already ending in either slash stays as it is. Empty
// stays empty, since a lone "/" would point at the root folder.
QString withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

// The -1 sizes last only until initData puts 757 by 548 in their place. While m_bAccountActive is
// false, getLocalSavePath derives no default folder.
CUserSettings::CUserSettings()
    : m_nChatDialogWidth(-1)
    , m_nChatDialogHeight(-1)
    , m_bAccountActive(false)
{
    // Gives the fields marked constructionOnly their first values; the Init pass in initData,
    // which loadSettings repeats, leaves those alone.
    fileTable().reset(*this, CSettingsTable<CUserSettings>::Reset::Construction);
    // Every scalar gets its default here already, not only at the first load.
    initData();
}

// Built on the first call and shared by all objects, which works because the entries hold member
// pointers rather than addresses. An F::code entry names a load and a save method instead of a
// member and a default, so the defaults for shortcuts, dialog size and browser are set in
// initData. A new plain key needs just one entry here.
const CSettingsTable<CUserSettings> &CUserSettings::fileTable()
{
    using C = CUserSettings;
    using F = CSettingsTable<C>::Field;
    // These three decide when a value from the file may replace the default already in the member:
    // when it is not empty, when it is above zero, or when the key exists at all.
    const SettingTake kept = SettingTake::IfNotEmpty;
    const SettingTake positive = SettingTake::IfPositive;
    const SettingTake present = SettingTake::IfPresent;
    static const CSettingsTable<C> table("user settings",
        {
            // Missing keys give false or 0, not the defaults.
            F::flag(gUser, "MainDialogAsTopMost", &C::m_bMainDialogAsTopMost, false),
            F::flag(gUser, "IdleAutoSwitch", &C::m_bIdleAutoSwitch, true),
            F::flag(gUser, "ExitWhenCloseMainDlg", &C::m_bExitWhenClickClose, false),
            F::number(gUser, "IdleWaitMinutes", &C::m_nIdleWaitMinutes, 10),
            F::number(gUser, "IdleStatus", &C::m_nIdleStatus, 2),
            F::number(gUser, "AutoReplyNotification", &C::m_nAutoReplyNotification, 0),

            F::code(gShortcut, &C::loadShortcuts, &C::saveShortcuts),

            F::flag(gNotification, "PromptSound", &C::m_bPromptSound, false),
            F::flag(gNotification, "PromptPopup", &C::m_bPromptPopup, true),
            F::flag(gNotification, "MemberChange", &C::m_bMemberChange, true),
            F::number(gNotification, "NotifyPopupCount", &C::m_nNotifyPopupCount, 20),
            F::number(gNotification, "FriendOnlineRemind", &C::m_nFriendOnlineRemind, 0),

            // A folder that is gone is not taken.
            F::text(gStorage, "Path", &C::m_strLocalSavePath)
                .taken(kept)
                .checked(isFolder, nullptr),

            F::text(gVoice, "chat", &C::m_strVoiceChat).defaultFrom(chatSound).taken(kept),
            F::text(gVoice, "groupchat", &C::m_strVoiceGroupChat)
                .defaultFrom(groupChatSound)
                .taken(kept),
            F::text(gVoice, "sysnotice", &C::m_strVoiceSysNotice)
                .defaultFrom(sysNoticeSound)
                .taken(kept),
            F::text(gVoice, "normal", &C::m_strVoiceNormalNotice)
                .defaultFrom(normalNoticeSound)
                .taken(kept),
            F::text(gVoice, "default", &C::m_strDefaultVoice).defaultFrom(chatSound).taken(kept),

            F::code(gShowType, &C::loadShowTypes, &C::saveShowTypes),
            F::code(gWindowPos, &C::loadWindowPositions, &C::saveWindowPositions),

            F::text(gFont, "FontName", &C::m_strFontName).taken(kept),
            F::text(gFont, "FontSize", &C::m_strFontSize).taken(kept),
            F::text(gFont, "FontBold", &C::m_strFontBold).taken(kept),
            F::text(gFont, "FontItalic", &C::m_strFontItalic).taken(kept),
            F::text(gFont, "FontUnderline", &C::m_strFontUnderline).taken(kept),
            F::text(gFont, "FontColor", &C::m_strFontColor).taken(kept),

            F::number(gCapture, "SC_RectangleWidth", &C::m_nRectangleWidth, 0).taken(positive),
            F::number(gCapture, "SC_EllipseWidth", &C::m_nEllipseWidth, 0).taken(positive),
            F::number(gCapture, "SC_ArrowWidth", &C::m_nArrowWidth, 0).taken(positive),
            F::number(gCapture, "SC_PenWidth", &C::m_nPenWidth, 0).taken(positive),
            F::number(gCapture, "SC_TextSize", &C::m_nTextSize, 0).taken(positive),
            F::text(gCapture, "SC_RectangleColor", &C::m_strRectangleColor).taken(kept),
            F::text(gCapture, "SC_EllipseColor", &C::m_strEllipseColor).taken(kept),
            F::text(gCapture, "SC_ArrowColor", &C::m_strArrowColor).taken(kept),
            F::text(gCapture, "SC_PenColor", &C::m_strPenColor).taken(kept),
            F::text(gCapture, "SC_TextColor", &C::m_strTextColor).taken(kept),
            F::boolean(gCapture, "SC_HideDialog", &C::m_bHideDialogWhenCapture, false),

            F::code(gPhrase, &C::loadPhrases, &C::savePhrases),

            F::text(gSkin, "DefaultColor", &C::m_strSkinColor, QStringLiteral("#2F9AF5"))
                .taken(kept),
            F::code(gDialogSize, &C::loadDialogSize, &C::saveDialogSize),
            F::text(gOrg, "UpdateTime", &C::m_strOrgUpdateTime).taken(kept),
            F::flag(gOrganization, "OnlineStatus", &C::m_bShowOnlineStatus, false),
            F::code(gSecurity, &C::loadWebBrowser, &C::saveWebBrowser),

            // The last four keep their values across a switch of user; loading reads them.
            F::text(gRoster, "RosterGroup", &C::m_strRosterGroups).constructionOnly(),
            F::boolean(gCombine, "CombineDialogEnable", &C::m_bCombineChatDialog, true)
                .taken(present),
            F::boolean(gCombine, "CombineDialogCloseAll", &C::m_bCloseAllCombineChatDialog, false)
                .taken(present),
            F::boolean(gMainPanel, "MainPanelAutoHide", &C::m_bAutoHideMainPanel, true)
                .taken(present)
                .constructionOnly(),
            F::boolean(gMainPanel, "AutoLogoutWhenIdelNew", &C::m_bAutoLogoutWhenIdle, false)
                .taken(present)
                .constructionOnly(),
            F::boolean(gMainPanel, "CheckUpdateOnStartup", &C::m_bCheckUpdateOnStartup, true)
                .ifMissing(true)
                .constructionOnly(),
        });
    return table;
}

// Needed when no file could be read; otherwise loadItems empties both lists itself.
void CUserSettings::clearLists()
{
    m_groupChatShowTypes.clear();
    m_chatWindowPositions.clear();
}

// Runs in the constructor and again at the start of loadSettings, so one user's values do not
// carry over to the next. The phrase, show-type and window-position lists are not touched here;
// loadSettings sees to them.
void CUserSettings::initData()
{
    fileTable().reset(*this, CSettingsTable<CUserSettings>::Reset::Init);
    // Sets the names along with the values, because saveShortcuts takes each key from the item
    // itself.
    for (int i = 0; i < 4; ++i)
        m_shortcuts[i] = CSettingItem(kShortcutNames[i], kShortcutDefaults[i]);
    // This size stands when the file has no usable ChatDialogSize.
    m_nChatDialogWidth = 757;
    m_nChatDialogHeight = 548;
    m_strWebBrowser.clear();
}

// Empty while no home path is set: loadSettings then turns to the template, and saveSettings
// refuses to write. With the home path "D:/home" the result is "D:/home/user.ini".
QString CUserSettings::userFilePath() const
{
    if (m_strUserHomePath.isEmpty())
        return QString();
    return withSeparator(m_strUserHomePath) + kFileName;
}

QString CUserSettings::templateFilePath() const
{
    return KxPlatform::knownFolders()->applicationDir() + QStringLiteral("/settings/") + kFileName;
}

// Discards unsaved changes to whatever initData resets, then lays the file's values over the
// defaults. Call it after the home path has changed.
void CUserSettings::loadSettings()
{
    initData();
    // loadPhrases appends, and addBuiltInPhrases acts only on an empty list. Without this, the
    // previous user's phrases would stay, use up places and keep the built-in ones out.
    m_quickReplyPhrases.clear();

    QString path = userFilePath();
    // A user without a file of their own starts from the installation's template; the next
    // successful saveSettings creates the user's copy.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = templateFilePath();
    CIniFile ini(path, kCodec);
    // The file test is repeated because path may now be the template, which can be missing too. A
    // file that exists but fails to load takes the same branch.
    if (!QFileInfo(path).isFile() || !ini.load()) {
        // No file at all: the defaults stand; only the lists that loading fills get theirs.
        clearLists();
        addBuiltInPhrases();
        // With an empty stored path the choice goes straight to the platform's default browser.
        resolveWebBrowser(QString());
        return;
    }
    fileTable().load(*this, ini);
}

bool CUserSettings::saveSettings()
{
    const QString path = userFilePath();
    if (path.isEmpty())
        return false;
    // A lock file left by an earlier version would only confuse it.
    const QString lockFile = path + QStringLiteral(".lock");
    if (QFile::exists(lockFile))
        QFile::remove(lockFile);

    CIniFile ini(path, kCodec);
    // The values come from memory, so this also writes defaults the user has not changed and the
    // browser path that loading worked out.
    fileTable().save(*this, ini);
    if (!ini.save()) {
        qCWarning(lcKxRuntime, 
            "user settings: cannot write %s: %s", qPrintable(path), qPrintable(ini.errorString()));
        return false;
    }
    return true;
}

void CUserSettings::loadShortcuts(const CIniFile &ini)
{
    // Stops before the fourth item, which has a fallback of its own. A file with
    // CloseSession=Ctrl+Alt+P and no ScreenCapture key gives both items Ctrl+Alt+P; the next save
    // writes each under its own key, and the fallback no longer applies.
    for (int i = 0; i < 3; ++i)
        m_shortcuts[i].setValue(ini.value(gShortcut, kShortcutNames[i]));
    // Files of earlier versions keep the capture shortcut under the shared key.
    m_shortcuts[3].setValue(ini.contains(gShortcut, kShortcutNames[3])
            ? ini.value(gShortcut, kShortcutNames[3])
            : ini.value(gShortcut, kShortcutNames[2]));
}

void CUserSettings::saveShortcuts(CIniFile &ini) const
{
    for (int i = 0; i < 4; ++i)
        ini.setValue(gShortcut, m_shortcuts[i].getName(), m_shortcuts[i].getValue());
}

void CUserSettings::loadShowTypes(const CIniFile &ini)
{
    loadItems(ini, gShowType, m_groupChatShowTypes);
}

void CUserSettings::saveShowTypes(CIniFile &ini) const
{
    saveItems(ini, gShowType, m_groupChatShowTypes);
}

void CUserSettings::loadWindowPositions(const CIniFile &ini)
{
    loadItems(ini, gWindowPos, m_chatWindowPositions);
}

void CUserSettings::saveWindowPositions(CIniFile &ini) const
{
    saveItems(ini, gWindowPos, m_chatWindowPositions);
}

void CUserSettings::loadPhrases(const CIniFile &ini)
{
    // Phrases in the order of their numbers ("2" before "10").
    QList<QPair<int, QString>> phrases;
    for (const QString &key : ini.keys(gPhrase)) {
        const int number = toIntOrZero(key);
        // Keys that are not positive numbers are skipped, "size" among them: "10", "x" and "2"
        // leave 10 and 2, sorted below to 2, 10.
        if (number > 0)
            phrases << qMakePair(number, ini.value(gPhrase, key));
    }
    // Keys such as "1" and "01" give the same number; a stable sort keeps them in the order the
    // file's keys were read.
    std::stable_sort(phrases.begin(), phrases.end(),
        [](const QPair<int, QString> &a, const QPair<int, QString> &b) {
            return a.first < b.first;
        });
    // Goes through addQuickReplyPhrase, so duplicates and phrases beyond the maximum count are
    // dropped on loading too.
    for (const auto &phrase : qAsConst(phrases))
        addQuickReplyPhrase(phrase.second);
    addBuiltInPhrases();
}

void CUserSettings::savePhrases(CIniFile &ini) const
{
    // Numbers afresh from 1 without gaps: phrases loaded from keys 2 and 10 are saved as 1 and 2.
    for (int i = 0; i < m_quickReplyPhrases.size(); ++i)
        ini.setValue(gPhrase, QString::number(i + 1), m_quickReplyPhrases.at(i));
}

void CUserSettings::loadDialogSize(const CIniFile &ini)
{
    const QString dialogSize = ini.value(gDialogSize, QStringLiteral("ChatDialogSize"));
    if (!dialogSize.isEmpty()) {
        const QStringList parts = dialogSize.split(QLatin1Char(','));
        // "800,600" gives 800 by 600. "800" or "1,2,3" leaves the defaults from initData in place,
        // while a part that is not a number counts as 0.
        if (parts.size() == 2) {
            m_nChatDialogWidth = toIntOrZero(parts.at(0));
            m_nChatDialogHeight = toIntOrZero(parts.at(1));
        }
    }
}

void CUserSettings::saveDialogSize(CIniFile &ini) const
{
    // Has to stay in the "width,height" form that loadDialogSize splits. Plain arg adds no digit
    // grouping, so the one comma is the separator.
    ini.setValue(gDialogSize, QStringLiteral("ChatDialogSize"),
        QStringLiteral("%1,%2").arg(m_nChatDialogWidth).arg(m_nChatDialogHeight));
}

void CUserSettings::loadWebBrowser(const CIniFile &ini)
{
    resolveWebBrowser(ini.value(gSecurity, QStringLiteral("WebBrowser")));
}

void CUserSettings::saveWebBrowser(CIniFile &ini) const
{
    // Saves the resolved path, even if it came from the platform's default. Later loads keep that
    // browser as long as its file exists, whatever the platform default has become since.
    ini.setValue(gSecurity, QStringLiteral("WebBrowser"), m_strWebBrowser);
}

// Fills an empty list only, so built-in phrases are not mixed into a user's own. Both paths of
// loadSettings call it after any stored phrases are in.
void CUserSettings::addBuiltInPhrases()
{
    if (!m_quickReplyPhrases.isEmpty())
        return;
    // Spelled as UTF-8 bytes, the phrases do not depend on the encoding the compiler assumes for
    // this source.
    addQuickReplyPhrase(QString::fromUtf8("\xE5\x93\xA6"));
    addQuickReplyPhrase(QString::fromUtf8("\xE5\xA5\xBD\xE4\xBA\x86,\xE6\x88\x91\xE7\x9F\xA5"
                                          "\xE9\x81\x93\xE4\xBA\x86"));
    addQuickReplyPhrase(QString::fromUtf8("\xE6\x98\xAF\xE5\x90\x97?"));
    addQuickReplyPhrase(QString::fromUtf8("\xE4\xB8\x8D\xE4\xBC\x9A\xE6\x98\xAF\xE7\x9C\x9F"
                                          "\xE7\x9A\x84\xE5\x90\xA7?"));
}

// Tries the stored path, then the platform's default browser, then its system browser. The first
// two must be existing files; the last is taken as given.
void CUserSettings::resolveWebBrowser(const QString &stored)
{
    // A browser removed since the last save fails the file test and falls through to the
    // platform's default.
    if (!stored.isEmpty() && QFileInfo(stored).isFile()) {
        m_strWebBrowser = stored;
        return;
    }
    m_strWebBrowser = KxPlatform::defaultBrowser()->defaultBrowser();
    if (m_strWebBrowser.isEmpty() || !QFileInfo(m_strWebBrowser).isFile())
        m_strWebBrowser = getIEBrowser();
}

// The pointer leads into this object's own array: do not delete it, and do not keep it beyond the
// settings' life. loadSettings overwrites the item in place, so a held pointer then shows the new
// value.
CSettingItem *CUserSettings::getShortcutItem(int type)
{
    if (type < 0 || type > 3)
        return nullptr;
    return &m_shortcuts[type];
}

void CUserSettings::setShortcutItem(int type, const QString &keySequence)
{
    if (type < 0 || type > 3)
        return;
    m_shortcuts[type].setValue(keySequence);
}

// Rebuilds Qt's combined key code from the event and compares it with the stored text. For
// Ctrl+Alt+P that is 0x50 + 0x04000000 + 0x08000000 = 0x0C000050.
bool CUserSettings::checkShortcut(int type, QKeyEvent *event) const
{
    if (type < 0 || type > 3 || !event)
        return false;
    // Parsed anew for each event, so a change through setShortcutItem counts from the next key
    // press. NativeText means the stored text must use the platform's own modifier names.
    const QKeySequence stored
        = QKeySequence::fromString(m_shortcuts[type].getValue(), QKeySequence::NativeText);
    int key = event->key();
    // A press of Ctrl, Shift or Alt alone also reports itself as a modifier; adding that bit would
    // make a combination out of a single key.
    if (key != Qt::Key_unknown && key != Qt::Key_Control && key != Qt::Key_Shift
        && key != Qt::Key_Alt) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        // Qt's modifier bits lie above its key codes, so adding works like a bitwise or. Meta and
        // the keypad flag are not added, so a keypad digit compares like the ordinary one.
        if (mods & Qt::ShiftModifier)
            key += Qt::SHIFT;
        if (mods & Qt::ControlModifier)
            key += Qt::CTRL;
        if (mods & Qt::AltModifier)
            key += Qt::ALT;
    }
    // The event makes a sequence of one combination, so a stored shortcut of several successive
    // combinations does not match.
    return QKeySequence(key) == stored;
}

// More than a getter: it may choose the save folder, and it creates missing folders on disk.
QString CUserSettings::getLocalSavePath()
{
    // With the home path "D:/home" this picks "D:/home/save". The choice is stored in the member,
    // so the next saveSettings writes it to the file.
    if (m_strLocalSavePath.isEmpty() && m_bAccountActive && !m_strUserHomePath.isEmpty())
        setLocalSavePath(withSeparator(m_strUserHomePath) + QStringLiteral("save"));
    if (m_strLocalSavePath.isEmpty())
        return QString();
    QDir dir;
    // mkdir makes just the last level of a path, so the parent folder must already exist.
    if (!QFileInfo(m_strLocalSavePath).isDir())
        dir.mkdir(m_strLocalSavePath);
    static const char *const kSubFolders[]
        = { "/images", "/downloadimages", "/captures", "/filerecv", "/position", "/voice" };
    // Checked at each call, so a subfolder deleted while the program runs is made again the next
    // time the path is asked for.
    for (const char *sub : kSubFolders) {
        const QString folder = m_strLocalSavePath + QLatin1String(sub);
        if (!QFileInfo(folder).isDir())
            dir.mkdir(folder);
    }
    return m_strLocalSavePath;
}

// An empty path creates nothing and lets getLocalSavePath derive the default folder again.
void CUserSettings::setLocalSavePath(const QString &path)
{
    m_strLocalSavePath = path;
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QDir().mkdir(path);
}

// Compares names exactly, including case. The item found still belongs to the list and goes when
// the list is cleared.
CSettingItem *CUserSettings::findItem(const COwnedPtrList<CSettingItem> &list, const QString &name)
{
    for (CSettingItem *item : list.items()) {
        if (item->getName() == name)
            return item;
    }
    return nullptr;
}

// Changes an existing item in place, so setting a value again does not add a second item of that
// name.
void CUserSettings::putItem(
    COwnedPtrList<CSettingItem> &list, const QString &name, const QString &value)
{
    if (CSettingItem *item = findItem(list, name))
        item->setValue(value);
    else
        list.append(new CSettingItem(name, value));
}

GroupChatShowType CUserSettings::getGroupChatShowType(const QString &jid) const
{
    const CSettingItem *item = findItem(m_groupChatShowTypes, jid);
    if (!item)
        return GROUPCHAT_SHOW_ALERT;
    // Text that is not a number gives the type whose value is 0; the alert default above is for
    // conversations without an entry.
    return GroupChatShowType(toIntOrZero(item->getValue()));
}

void CUserSettings::setGroupChatShowType(const QString &jid, GroupChatShowType type)
{
    // The file holds the enumerator's number, so renumbering GroupChatShowType would change the
    // meaning of saved settings.
    putItem(m_groupChatShowTypes, jid, QString::number(int(type)));
}

QRect CUserSettings::getChatWindowPosition(const QString &jid) const
{
    const CSettingItem *item = findItem(m_chatWindowPositions, jid);
    if (!item)
        return QRect();
    const QStringList parts = item->getValue().split(QLatin1Char(','));
    // "100,50,640,480" gives left 100, top 50, width 640, height 480. Any other number of parts
    // gives the same null rectangle as an unknown conversation.
    if (parts.size() != 4)
        return QRect();
    return QRect(toIntOrZero(parts.at(0)), toIntOrZero(parts.at(1)), toIntOrZero(parts.at(2)),
        toIntOrZero(parts.at(3)));
}

void CUserSettings::setChatWindowPosition(const QString &jid, const QRect &rect)
{
    // Writes width and height rather than right and bottom, matching the QRect constructor that
    // getChatWindowPosition uses.
    putItem(m_chatWindowPositions, jid,
        QStringLiteral("%1,%2,%3,%4")
            .arg(rect.left())
            .arg(rect.top())
            .arg(rect.width())
            .arg(rect.height()));
}

// The index counts from 0, one below the number savePhrases gives the phrase in the file.
QString CUserSettings::getQuickReplyPhrase(int index) const
{
    if (index < 0 || index >= m_quickReplyPhrases.size())
        return QString();
    return m_quickReplyPhrases.at(index);
}

bool CUserSettings::addQuickReplyPhrase(const QString &phrase)
{
    // A full list and an exact duplicate both give false. Phrases differing only in case, such as
    // "ok" and "OK", may stand side by side.
    if (m_quickReplyPhrases.size() >= getQuickReplyPhraseMaxCount()
        || m_quickReplyPhrases.contains(phrase, Qt::CaseSensitive))
        return false;
    m_quickReplyPhrases << phrase;
    return true;
}

void CUserSettings::removeQuickReplyPhrase(int index)
{
    // Later phrases move up one place, so a caller removing several should start from the highest
    // index.
    if (index >= 0 && index < m_quickReplyPhrases.size())
        m_quickReplyPhrases.removeAt(index);
}

// The last resort of resolveWebBrowser; whatever the platform layer reports as its system browser
// is returned.
QString CUserSettings::getIEBrowser() const
{
    return KxPlatform::defaultBrowser()->systemBrowser();
}
