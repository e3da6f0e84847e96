#include "runtime/CUserSettings.h"

#include "platform/KxPlatform.h"
#include "runtime/CIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QtDebug>

#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("user.ini");
const QByteArray kCodec = "GBK";
const QString kSize = QStringLiteral("size");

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
const QString kShortcutDefaults[4] = { QStringLiteral("Enter"), QStringLiteral("Ctrl+Shift+Z"),
    QStringLiteral("Ctrl+Shift+C"), QStringLiteral("Ctrl+Alt+P") };

QString soundPath(const QString &file)
{
    return KxPlatform::knownFolders()->applicationDir() + QStringLiteral("/Sounds/") + file;
}

int toIntOrZero(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

void takeText(const CIniFile &ini, const QString &group, const QString &key, QString &field)
{
    const QString text = ini.value(group, key);
    if (!text.isEmpty())
        field = text;
}

void takePositive(const CIniFile &ini, const QString &group, const QString &key, int &field)
{
    const int n = ini.intValue(group, key);
    if (n > 0)
        field = n;
}

QString withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

CUserSettings::CUserSettings()
    : m_bAutoHideMainPanel(true)
    , m_bAutoLogoutWhenIdle(false)
    , m_nChatDialogWidth(-1)
    , m_nChatDialogHeight(-1)
    , m_bCheckUpdateOnStartup(true)
    , m_bAccountActive(false)
{
    // Every scalar gets its default here already, not only at the first load.
    initData();
}

void CUserSettings::clearLists()
{
    m_groupChatShowTypes.clear();
    m_chatWindowPositions.clear();
}

void CUserSettings::initData()
{
    m_bMainDialogAsTopMost = false;
    m_bExitWhenClickClose = false;
    m_bIdleAutoSwitch = true;
    m_nIdleWaitMinutes = 10;
    m_nIdleStatus = 2;
    m_nAutoReplyNotification = 0;
    for (int i = 0; i < 4; ++i)
        m_shortcuts[i] = CSettingItem(kShortcutNames[i], kShortcutDefaults[i]);
    m_bPromptSound = false;
    m_bPromptPopup = true;
    m_bMemberChange = true;
    m_nNotifyPopupCount = 20;
    m_nFriendOnlineRemind = 0;
    m_strLocalSavePath.clear();
    m_strVoiceChat = soundPath(QStringLiteral("chat.wav"));
    m_strVoiceGroupChat = soundPath(QStringLiteral("groupchat.wav"));
    m_strVoiceSysNotice = soundPath(QStringLiteral("headline.wav"));
    m_strVoiceNormalNotice = soundPath(QStringLiteral("global.wav"));
    m_strDefaultVoice = m_strVoiceChat;
    m_strFontName.clear();
    m_strFontSize.clear();
    m_strFontBold.clear();
    m_strFontItalic.clear();
    m_strFontUnderline.clear();
    m_strFontColor.clear();
    m_nRectangleWidth = 0;
    m_strRectangleColor.clear();
    m_nEllipseWidth = 0;
    m_strEllipseColor.clear();
    m_nArrowWidth = 0;
    m_strArrowColor.clear();
    m_nPenWidth = 0;
    m_strPenColor.clear();
    m_nTextSize = 0;
    m_strTextColor.clear();
    m_bHideDialogWhenCapture = false;
    m_strSkinColor = QStringLiteral("#2F9AF5");
    m_nChatDialogWidth = 757;
    m_nChatDialogHeight = 548;
    m_bShowOnlineStatus = false;
    m_strWebBrowser.clear();
    m_bCombineChatDialog = true;
    m_bCloseAllCombineChatDialog = false;
    m_strOrgUpdateTime.clear();
}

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

void CUserSettings::loadSettings()
{
    initData();
    m_quickReplyPhrases.clear();

    QString path = userFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        path = templateFilePath();
    CIniFile ini(path, kCodec);
    if (!QFileInfo(path).isFile() || !ini.load()) {
        // No file at all: the defaults stand; only the lists that loading fills get theirs.
        clearLists();
        addBuiltInPhrases();
        resolveWebBrowser(QString());
        return;
    }

    m_bMainDialogAsTopMost = ini.boolValue(gUser, QStringLiteral("MainDialogAsTopMost"));
    m_bIdleAutoSwitch = ini.boolValue(gUser, QStringLiteral("IdleAutoSwitch"));
    m_bExitWhenClickClose = ini.boolValue(gUser, QStringLiteral("ExitWhenCloseMainDlg"));
    m_nIdleWaitMinutes = ini.intValue(gUser, QStringLiteral("IdleWaitMinutes"));
    m_nIdleStatus = ini.intValue(gUser, QStringLiteral("IdleStatus"));
    m_nAutoReplyNotification = ini.intValue(gUser, QStringLiteral("AutoReplyNotification"));

    for (int i = 0; i < 3; ++i)
        m_shortcuts[i].setValue(ini.value(gShortcut, kShortcutNames[i]));
    // Files of earlier versions keep the capture shortcut under the shared key.
    m_shortcuts[3].setValue(ini.contains(gShortcut, kShortcutNames[3])
            ? ini.value(gShortcut, kShortcutNames[3])
            : ini.value(gShortcut, kShortcutNames[2]));

    m_bPromptSound = ini.boolValue(gNotification, QStringLiteral("PromptSound"));
    m_bPromptPopup = ini.boolValue(gNotification, QStringLiteral("PromptPopup"));
    m_bMemberChange = ini.boolValue(gNotification, QStringLiteral("MemberChange"));
    m_nNotifyPopupCount = ini.intValue(gNotification, QStringLiteral("NotifyPopupCount"));
    m_nFriendOnlineRemind = ini.intValue(gNotification, QStringLiteral("FriendOnlineRemind"));

    const QString storage = ini.value(gStorage, QStringLiteral("Path"));
    if (!storage.isEmpty() && QFileInfo(storage).isDir())
        m_strLocalSavePath = storage;

    takeText(ini, gVoice, QStringLiteral("chat"), m_strVoiceChat);
    takeText(ini, gVoice, QStringLiteral("groupchat"), m_strVoiceGroupChat);
    takeText(ini, gVoice, QStringLiteral("sysnotice"), m_strVoiceSysNotice);
    takeText(ini, gVoice, QStringLiteral("normal"), m_strVoiceNormalNotice);
    takeText(ini, gVoice, QStringLiteral("default"), m_strDefaultVoice);

    clearLists();
    // "size" is the group's array counter, not a conversation.
    for (const QString &jid : ini.keys(gShowType)) {
        if (jid != kSize)
            m_groupChatShowTypes.append(new CSettingItem(jid, ini.value(gShowType, jid)));
    }
    for (const QString &jid : ini.keys(gWindowPos)) {
        if (jid != kSize)
            m_chatWindowPositions.append(new CSettingItem(jid, ini.value(gWindowPos, jid)));
    }

    takeText(ini, gFont, QStringLiteral("FontName"), m_strFontName);
    takeText(ini, gFont, QStringLiteral("FontSize"), m_strFontSize);
    takeText(ini, gFont, QStringLiteral("FontBold"), m_strFontBold);
    takeText(ini, gFont, QStringLiteral("FontItalic"), m_strFontItalic);
    takeText(ini, gFont, QStringLiteral("FontUnderline"), m_strFontUnderline);
    takeText(ini, gFont, QStringLiteral("FontColor"), m_strFontColor);

    takePositive(ini, gCapture, QStringLiteral("SC_RectangleWidth"), m_nRectangleWidth);
    takePositive(ini, gCapture, QStringLiteral("SC_EllipseWidth"), m_nEllipseWidth);
    takePositive(ini, gCapture, QStringLiteral("SC_ArrowWidth"), m_nArrowWidth);
    takePositive(ini, gCapture, QStringLiteral("SC_PenWidth"), m_nPenWidth);
    takePositive(ini, gCapture, QStringLiteral("SC_TextSize"), m_nTextSize);
    takeText(ini, gCapture, QStringLiteral("SC_RectangleColor"), m_strRectangleColor);
    takeText(ini, gCapture, QStringLiteral("SC_EllipseColor"), m_strEllipseColor);
    takeText(ini, gCapture, QStringLiteral("SC_ArrowColor"), m_strArrowColor);
    takeText(ini, gCapture, QStringLiteral("SC_PenColor"), m_strPenColor);
    takeText(ini, gCapture, QStringLiteral("SC_TextColor"), m_strTextColor);
    m_bHideDialogWhenCapture = ini.boolValue(gCapture, QStringLiteral("SC_HideDialog"));

    // Phrases in the order of their numbers ("2" before "10").
    QList<QPair<int, QString>> phrases;
    for (const QString &key : ini.keys(gPhrase)) {
        const int number = toIntOrZero(key);
        if (number > 0)
            phrases << qMakePair(number, ini.value(gPhrase, key));
    }
    std::stable_sort(phrases.begin(), phrases.end(),
        [](const QPair<int, QString> &a, const QPair<int, QString> &b) {
            return a.first < b.first;
        });
    for (const auto &phrase : qAsConst(phrases))
        addQuickReplyPhrase(phrase.second);
    addBuiltInPhrases();

    takeText(ini, gSkin, QStringLiteral("DefaultColor"), m_strSkinColor);

    const QString dialogSize = ini.value(gDialogSize, QStringLiteral("ChatDialogSize"));
    if (!dialogSize.isEmpty()) {
        const QStringList parts = dialogSize.split(QLatin1Char(','));
        if (parts.size() == 2) {
            m_nChatDialogWidth = toIntOrZero(parts.at(0));
            m_nChatDialogHeight = toIntOrZero(parts.at(1));
        }
    }

    takeText(ini, gOrg, QStringLiteral("UpdateTime"), m_strOrgUpdateTime);
    m_bShowOnlineStatus = ini.boolValue(gOrganization, QStringLiteral("OnlineStatus"));

    resolveWebBrowser(ini.value(gSecurity, QStringLiteral("WebBrowser")));

    m_strRosterGroups = ini.value(gRoster, QStringLiteral("RosterGroup"));

    m_bCombineChatDialog
        = ini.boolValue(gCombine, QStringLiteral("CombineDialogEnable"), m_bCombineChatDialog);
    m_bCloseAllCombineChatDialog = ini.boolValue(
        gCombine, QStringLiteral("CombineDialogCloseAll"), m_bCloseAllCombineChatDialog);
    m_bAutoHideMainPanel
        = ini.boolValue(gMainPanel, QStringLiteral("MainPanelAutoHide"), m_bAutoHideMainPanel);
    m_bAutoLogoutWhenIdle
        = ini.boolValue(gMainPanel, QStringLiteral("AutoLogoutWhenIdelNew"), m_bAutoLogoutWhenIdle);
    m_bCheckUpdateOnStartup
        = ini.boolValue(gMainPanel, QStringLiteral("CheckUpdateOnStartup"), true);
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
    auto flag = [&ini](const QString &group, const QString &key, bool on) {
        ini.setInt(group, key, on ? 1 : 0);
    };
    auto endGroup = [&ini](const QString &group) { ini.setInt(group, kSize, 0); };

    flag(gUser, QStringLiteral("MainDialogAsTopMost"), m_bMainDialogAsTopMost);
    flag(gUser, QStringLiteral("IdleAutoSwitch"), m_bIdleAutoSwitch);
    flag(gUser, QStringLiteral("ExitWhenCloseMainDlg"), m_bExitWhenClickClose);
    ini.setInt(gUser, QStringLiteral("IdleWaitMinutes"), m_nIdleWaitMinutes);
    ini.setInt(gUser, QStringLiteral("IdleStatus"), m_nIdleStatus);
    ini.setInt(gUser, QStringLiteral("AutoReplyNotification"), m_nAutoReplyNotification);
    endGroup(gUser);

    for (int i = 0; i < 4; ++i)
        ini.setValue(gShortcut, m_shortcuts[i].getName(), m_shortcuts[i].getValue());
    endGroup(gShortcut);

    flag(gNotification, QStringLiteral("PromptSound"), m_bPromptSound);
    flag(gNotification, QStringLiteral("PromptPopup"), m_bPromptPopup);
    flag(gNotification, QStringLiteral("MemberChange"), m_bMemberChange);
    ini.setInt(gNotification, QStringLiteral("NotifyPopupCount"), m_nNotifyPopupCount);
    ini.setInt(gNotification, QStringLiteral("FriendOnlineRemind"), m_nFriendOnlineRemind);
    endGroup(gNotification);

    ini.setValue(gStorage, QStringLiteral("Path"), m_strLocalSavePath);
    endGroup(gStorage);

    ini.setValue(gVoice, QStringLiteral("chat"), m_strVoiceChat);
    ini.setValue(gVoice, QStringLiteral("groupchat"), m_strVoiceGroupChat);
    ini.setValue(gVoice, QStringLiteral("sysnotice"), m_strVoiceSysNotice);
    ini.setValue(gVoice, QStringLiteral("normal"), m_strVoiceNormalNotice);
    ini.setValue(gVoice, QStringLiteral("default"), m_strDefaultVoice);
    endGroup(gVoice);

    for (const CSettingItem *item : m_groupChatShowTypes.items())
        ini.setValue(gShowType, item->getName(), item->getValue());
    endGroup(gShowType);
    for (const CSettingItem *item : m_chatWindowPositions.items())
        ini.setValue(gWindowPos, item->getName(), item->getValue());
    endGroup(gWindowPos);

    ini.setValue(gFont, QStringLiteral("FontName"), m_strFontName);
    ini.setValue(gFont, QStringLiteral("FontSize"), m_strFontSize);
    ini.setValue(gFont, QStringLiteral("FontBold"), m_strFontBold);
    ini.setValue(gFont, QStringLiteral("FontItalic"), m_strFontItalic);
    ini.setValue(gFont, QStringLiteral("FontUnderline"), m_strFontUnderline);
    ini.setValue(gFont, QStringLiteral("FontColor"), m_strFontColor);
    endGroup(gFont);

    ini.setInt(gCapture, QStringLiteral("SC_RectangleWidth"), m_nRectangleWidth);
    ini.setInt(gCapture, QStringLiteral("SC_EllipseWidth"), m_nEllipseWidth);
    ini.setInt(gCapture, QStringLiteral("SC_ArrowWidth"), m_nArrowWidth);
    ini.setInt(gCapture, QStringLiteral("SC_PenWidth"), m_nPenWidth);
    ini.setInt(gCapture, QStringLiteral("SC_TextSize"), m_nTextSize);
    ini.setValue(gCapture, QStringLiteral("SC_RectangleColor"), m_strRectangleColor);
    ini.setValue(gCapture, QStringLiteral("SC_EllipseColor"), m_strEllipseColor);
    ini.setValue(gCapture, QStringLiteral("SC_ArrowColor"), m_strArrowColor);
    ini.setValue(gCapture, QStringLiteral("SC_PenColor"), m_strPenColor);
    ini.setValue(gCapture, QStringLiteral("SC_TextColor"), m_strTextColor);
    ini.setBool(gCapture, QStringLiteral("SC_HideDialog"), m_bHideDialogWhenCapture);
    endGroup(gCapture);

    for (int i = 0; i < m_quickReplyPhrases.size(); ++i)
        ini.setValue(gPhrase, QString::number(i + 1), m_quickReplyPhrases.at(i));
    endGroup(gPhrase);

    ini.setValue(gSkin, QStringLiteral("DefaultColor"), m_strSkinColor);
    endGroup(gSkin);
    ini.setValue(gDialogSize, QStringLiteral("ChatDialogSize"),
        QStringLiteral("%1,%2").arg(m_nChatDialogWidth).arg(m_nChatDialogHeight));
    endGroup(gDialogSize);
    ini.setValue(gOrg, QStringLiteral("UpdateTime"), m_strOrgUpdateTime);
    endGroup(gOrg);
    flag(gOrganization, QStringLiteral("OnlineStatus"), m_bShowOnlineStatus);
    endGroup(gOrganization);
    ini.setValue(gSecurity, QStringLiteral("WebBrowser"), m_strWebBrowser);
    endGroup(gSecurity);
    ini.setValue(gRoster, QStringLiteral("RosterGroup"), m_strRosterGroups);
    endGroup(gRoster);
    ini.setBool(gCombine, QStringLiteral("CombineDialogEnable"), m_bCombineChatDialog);
    ini.setBool(gCombine, QStringLiteral("CombineDialogCloseAll"), m_bCloseAllCombineChatDialog);
    endGroup(gCombine);
    ini.setBool(gMainPanel, QStringLiteral("MainPanelAutoHide"), m_bAutoHideMainPanel);
    ini.setBool(gMainPanel, QStringLiteral("AutoLogoutWhenIdelNew"), m_bAutoLogoutWhenIdle);
    ini.setBool(gMainPanel, QStringLiteral("CheckUpdateOnStartup"), m_bCheckUpdateOnStartup);
    endGroup(gMainPanel);

    if (!ini.save()) {
        qWarning(
            "user settings: cannot write %s: %s", qPrintable(path), qPrintable(ini.errorString()));
        return false;
    }
    return true;
}

void CUserSettings::addBuiltInPhrases()
{
    if (!m_quickReplyPhrases.isEmpty())
        return;
    addQuickReplyPhrase(QString::fromUtf8("\xE5\x93\xA6"));
    addQuickReplyPhrase(QString::fromUtf8("\xE5\xA5\xBD\xE4\xBA\x86,\xE6\x88\x91\xE7\x9F\xA5"
                                          "\xE9\x81\x93\xE4\xBA\x86"));
    addQuickReplyPhrase(QString::fromUtf8("\xE6\x98\xAF\xE5\x90\x97?"));
    addQuickReplyPhrase(QString::fromUtf8("\xE4\xB8\x8D\xE4\xBC\x9A\xE6\x98\xAF\xE7\x9C\x9F"
                                          "\xE7\x9A\x84\xE5\x90\xA7?"));
}

void CUserSettings::resolveWebBrowser(const QString &stored)
{
    if (!stored.isEmpty() && QFileInfo(stored).isFile()) {
        m_strWebBrowser = stored;
        return;
    }
    m_strWebBrowser = KxPlatform::defaultBrowser()->defaultBrowser();
    if (m_strWebBrowser.isEmpty() || !QFileInfo(m_strWebBrowser).isFile())
        m_strWebBrowser = getIEBrowser();
}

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

bool CUserSettings::checkShortcut(int type, QKeyEvent *event) const
{
    if (type < 0 || type > 3 || !event)
        return false;
    const QKeySequence stored
        = QKeySequence::fromString(m_shortcuts[type].getValue(), QKeySequence::NativeText);
    int key = event->key();
    if (key != Qt::Key_unknown && key != Qt::Key_Control && key != Qt::Key_Shift
        && key != Qt::Key_Alt) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (mods & Qt::ShiftModifier)
            key += Qt::SHIFT;
        if (mods & Qt::ControlModifier)
            key += Qt::CTRL;
        if (mods & Qt::AltModifier)
            key += Qt::ALT;
    }
    return QKeySequence(key) == stored;
}

QString CUserSettings::getLocalSavePath()
{
    if (m_strLocalSavePath.isEmpty() && m_bAccountActive && !m_strUserHomePath.isEmpty())
        setLocalSavePath(withSeparator(m_strUserHomePath) + QStringLiteral("save"));
    if (m_strLocalSavePath.isEmpty())
        return QString();
    QDir dir;
    if (!QFileInfo(m_strLocalSavePath).isDir())
        dir.mkdir(m_strLocalSavePath);
    static const char *const kSubFolders[]
        = { "/images", "/downloadimages", "/captures", "/filerecv", "/position", "/voice" };
    for (const char *sub : kSubFolders) {
        const QString folder = m_strLocalSavePath + QLatin1String(sub);
        if (!QFileInfo(folder).isDir())
            dir.mkdir(folder);
    }
    return m_strLocalSavePath;
}

void CUserSettings::setLocalSavePath(const QString &path)
{
    m_strLocalSavePath = path;
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QDir().mkdir(path);
}

CSettingItem *CUserSettings::findItem(const COwnedPtrList<CSettingItem> &list, const QString &name)
{
    for (CSettingItem *item : list.items()) {
        if (item->getName() == name)
            return item;
    }
    return nullptr;
}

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
    return GroupChatShowType(toIntOrZero(item->getValue()));
}

void CUserSettings::setGroupChatShowType(const QString &jid, GroupChatShowType type)
{
    putItem(m_groupChatShowTypes, jid, QString::number(int(type)));
}

QRect CUserSettings::getChatWindowPosition(const QString &jid) const
{
    const CSettingItem *item = findItem(m_chatWindowPositions, jid);
    if (!item)
        return QRect();
    const QStringList parts = item->getValue().split(QLatin1Char(','));
    if (parts.size() != 4)
        return QRect();
    return QRect(toIntOrZero(parts.at(0)), toIntOrZero(parts.at(1)), toIntOrZero(parts.at(2)),
        toIntOrZero(parts.at(3)));
}

void CUserSettings::setChatWindowPosition(const QString &jid, const QRect &rect)
{
    putItem(m_chatWindowPositions, jid,
        QStringLiteral("%1,%2,%3,%4")
            .arg(rect.left())
            .arg(rect.top())
            .arg(rect.width())
            .arg(rect.height()));
}

QString CUserSettings::getQuickReplyPhrase(int index) const
{
    if (index < 0 || index >= m_quickReplyPhrases.size())
        return QString();
    return m_quickReplyPhrases.at(index);
}

bool CUserSettings::addQuickReplyPhrase(const QString &phrase)
{
    if (m_quickReplyPhrases.size() >= getQuickReplyPhraseMaxCount()
        || m_quickReplyPhrases.contains(phrase, Qt::CaseSensitive))
        return false;
    m_quickReplyPhrases << phrase;
    return true;
}

void CUserSettings::removeQuickReplyPhrase(int index)
{
    if (index >= 0 && index < m_quickReplyPhrases.size())
        m_quickReplyPhrases.removeAt(index);
}

QString CUserSettings::getIEBrowser() const
{
    return KxPlatform::defaultBrowser()->systemBrowser();
}
