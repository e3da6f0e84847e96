#pragma once

#include "runtime/COwnedPtrList.h"
#include "runtime/CSettingItem.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class CIniFile;
class QKeyEvent;
template <class Owner> class CSettingsTable;

// The four keyboard shortcuts of the per-user settings.
enum SHORTCUTKEY_TYPE {
    SHORTCUT_SENDMESSAGE = 0,
    SHORTCUT_OPENSESSION = 1,
    SHORTCUT_CLOSESESSION = 2,
    SHORTCUT_SCREENCAPTURE = 3,
};

// How new messages of a conversation are shown.
enum GroupChatShowType : int {
    GROUPCHAT_SHOW_OPEN = 0,
    GROUPCHAT_SHOW_ALERT = 1,
    GROUPCHAT_SHOW_SILENT = 2,
};

// The options of the signed-in user, kept in "user.ini" in the user's home folder (GBK text, as
// the files of earlier installations are). The account object owns it: it sets the home folder
// and the active flag, loads it on every switch to another user and saves it when it flushes.
class KXCORE2_EXPORT CUserSettings
{
public:
    CUserSettings();
    CUserSettings(const CUserSettings &other) = default;
    CUserSettings &operator=(const CUserSettings &other) = default;
    ~CUserSettings() = default;

    // The user's home folder (the model hub's user home path); nothing is saved while it is
    // empty.
    QString getUserHomePath() const { return m_strUserHomePath; }
    void setUserHomePath(const QString &path) { m_strUserHomePath = path; }
    // Whether an account is active (the default save folder is only made for one).
    bool isAccountActive() const { return m_bAccountActive; }
    void setAccountActive(bool active) { m_bAccountActive = active; }
    // home folder + "user.ini"; empty while the home folder is unknown.
    QString userFilePath() const;
    // The installation's template, read when the user has no file yet.
    QString templateFilePath() const;

    void initData();
    void loadSettings();
    // False when nothing was written (no home folder, or the write failed).
    bool saveSettings();

    bool isMainDialogAsTopMost() const { return m_bMainDialogAsTopMost; }
    void setMainDialogAsTopMost(bool on) { m_bMainDialogAsTopMost = on; }
    bool isExitWhenClickClose() const { return m_bExitWhenClickClose; }
    void setIsExitWhenClickClose(bool on) { m_bExitWhenClickClose = on; }
    bool isIdleAutoSwitch() const { return m_bIdleAutoSwitch; }
    void setIdleAutoSwitch(bool on) { m_bIdleAutoSwitch = on; }
    int getIdleWaitMinutes() const { return m_nIdleWaitMinutes; }
    void setIdleWaitMinutes(int minutes) { m_nIdleWaitMinutes = minutes; }
    int getIdleStatus() const { return m_nIdleStatus; }
    void setIdleStatus(int status) { m_nIdleStatus = status; }
    int getAutoReplyNotification() const { return m_nAutoReplyNotification; }
    void setAutoReplyNotification(bool on) { m_nAutoReplyNotification = on ? 1 : 0; }

    // Entries 0..3 (SHORTCUTKEY_TYPE); null for any other type.
    CSettingItem *getShortcutItem(int type);
    void setShortcutItem(int type, const QString &keySequence);
    // Whether the key event is the entry's key sequence (Shift, Control and Alt count, Meta does
    // not).
    bool checkShortcut(int type, QKeyEvent *event) const;

    bool isPromptSound() const { return m_bPromptSound; }
    void setPromptSound(bool on) { m_bPromptSound = on; }
    bool isPromptPopup() const { return m_bPromptPopup; }
    void setPromptPopup(bool on) { m_bPromptPopup = on; }
    bool isMemberChange() const { return m_bMemberChange; }
    void setMemberChange(bool on) { m_bMemberChange = on; }
    int getNotifyPopupCount() const { return m_nNotifyPopupCount; }
    void setNotifyPopupCount(int count) { m_nNotifyPopupCount = count; }
    int getFriendOnlineRemind() const { return m_nFriendOnlineRemind; }
    void setFriendOnlineRemind(int remind) { m_nFriendOnlineRemind = remind; }

    // The local save folder, created with its subfolders; the user's "save" folder when none is
    // set and an account is active; empty otherwise.
    QString getLocalSavePath();
    void setLocalSavePath(const QString &path);

    QString getVoiceChat() const { return m_strVoiceChat; }
    void setVoiceChat(const QString &path) { m_strVoiceChat = path; }
    QString getVoiceGroupChat() const { return m_strVoiceGroupChat; }
    void setVoiceGroupChat(const QString &path) { m_strVoiceGroupChat = path; }
    QString getVoiceSysNotice() const { return m_strVoiceSysNotice; }
    void setVoiceSysNotice(const QString &path) { m_strVoiceSysNotice = path; }
    QString getVoiceNormalNotice() const { return m_strVoiceNormalNotice; }
    void setVoiceNormalNotice(const QString &path) { m_strVoiceNormalNotice = path; }
    QString getDefaultVoice() const { return m_strDefaultVoice; }
    void setDefaultVoice(const QString &path) { m_strDefaultVoice = path; }

    // 1 (alert) for a conversation without an entry.
    GroupChatShowType getGroupChatShowType(const QString &jid) const;
    void setGroupChatShowType(const QString &jid, GroupChatShowType type);
    // The null rectangle when the conversation has no valid entry.
    QRect getChatWindowPosition(const QString &jid) const;
    void setChatWindowPosition(const QString &jid, const QRect &rect);

    bool isAutoHideMainPanel() const { return m_bAutoHideMainPanel; }
    void setAutoHideMainPanel(bool on) { m_bAutoHideMainPanel = on; }
    bool isAutoLogoutWhenIdle() const { return m_bAutoLogoutWhenIdle; }
    void setAutoLogoutWhenIdle(bool on) { m_bAutoLogoutWhenIdle = on; }

    QString getFontName() const { return m_strFontName; }
    void setFontName(const QString &v) { m_strFontName = v; }
    QString getFontSize() const { return m_strFontSize; }
    void setFontSize(const QString &v) { m_strFontSize = v; }
    QString getFontBold() const { return m_strFontBold; }
    void setFontBold(const QString &v) { m_strFontBold = v; }
    QString getFontItalic() const { return m_strFontItalic; }
    void setFontItalic(const QString &v) { m_strFontItalic = v; }
    QString getFontUnderline() const { return m_strFontUnderline; }
    void setFontUnderline(const QString &v) { m_strFontUnderline = v; }
    QString getFontColor() const { return m_strFontColor; }
    void setFontColor(const QString &v) { m_strFontColor = v; }

    int getRectangleWidth() const { return m_nRectangleWidth; }
    void setRectangleWidth(int v) { m_nRectangleWidth = v; }
    QString getRectangleColor() const { return m_strRectangleColor; }
    void setRectangleColor(const QString &v) { m_strRectangleColor = v; }
    int getEllipseWidth() const { return m_nEllipseWidth; }
    void setEllipseWidth(int v) { m_nEllipseWidth = v; }
    QString getEllipseColor() const { return m_strEllipseColor; }
    void setEllipseColor(const QString &v) { m_strEllipseColor = v; }
    int getArrowWidth() const { return m_nArrowWidth; }
    void setArrowWidth(int v) { m_nArrowWidth = v; }
    QString getArrowColor() const { return m_strArrowColor; }
    void setArrowColor(const QString &v) { m_strArrowColor = v; }
    int getPenWidth() const { return m_nPenWidth; }
    void setPenWidth(int v) { m_nPenWidth = v; }
    QString getPenColor() const { return m_strPenColor; }
    void setPenColor(const QString &v) { m_strPenColor = v; }
    int getTextSize() const { return m_nTextSize; }
    void setTextSize(int v) { m_nTextSize = v; }
    QString getTextColor() const { return m_strTextColor; }
    void setTextColor(const QString &v) { m_strTextColor = v; }
    bool isHideDialogWhenCapture() const { return m_bHideDialogWhenCapture; }
    void setHideDialogWhenCapture(bool on) { m_bHideDialogWhenCapture = on; }

    // Copy of the phrase at index; the caller keeps index within 0 .. count - 1.
    QString getQuickReplyPhrase(int index) const;
    int getQuickReplyPhraseCount() const { return m_quickReplyPhrases.size(); }
    int getQuickReplyPhraseMaxCount() const { return 10; }
    // False when ten phrases are kept already or the same phrase is (case-sensitive).
    bool addQuickReplyPhrase(const QString &phrase);
    void removeQuickReplyPhrase(int index);

    QString getSkinColor() const { return m_strSkinColor; }
    void setSkinColor(const QString &color) { m_strSkinColor = color; }
    QSize getChatDialogDefaultSize() const
    {
        return QSize(m_nChatDialogWidth, m_nChatDialogHeight);
    }
    void setChatDialogDefaultSize(const QSize &size)
    {
        m_nChatDialogWidth = size.width();
        m_nChatDialogHeight = size.height();
    }
    bool isShowOnlineStatus() const { return m_bShowOnlineStatus; }
    void setShowOnlineStatus(bool on) { m_bShowOnlineStatus = on; }
    QString getWebBrowser() const { return m_strWebBrowser; }
    void setWebBrowser(const QString &path) { m_strWebBrowser = path; }
    QString getRosgerGroups() const { return m_strRosterGroups; }
    void setRosterGroups(const QString &groups) { m_strRosterGroups = groups; }
    bool isCombineChatDialog() const { return m_bCombineChatDialog; }
    void setCombineChatDialog(bool on) { m_bCombineChatDialog = on; }
    bool isCloseAllCombineChatDialog() const { return m_bCloseAllCombineChatDialog; }
    void setCloseAllCombineChatDialog(bool on) { m_bCloseAllCombineChatDialog = on; }
    bool getCheckUpdateOnStartup() const { return m_bCheckUpdateOnStartup; }
    void setCheckUpdateOnStartup(bool on) { m_bCheckUpdateOnStartup = on; }
    QString getOrgUpdateTime() const { return m_strOrgUpdateTime; }
    void setOrgUpdateTime(const QString &time) { m_strOrgUpdateTime = time; }

    // The system's own browser (the one every installation has); empty when there is none.
    QString getIEBrowser() const;

    // The keys of user.ini in the order of the file (tests walk it).
    static const CSettingsTable<CUserSettings> &fileTable();

private:
    // Keys with rules of their own.
    void loadShortcuts(const CIniFile &ini);
    void saveShortcuts(CIniFile &ini) const;
    void loadShowTypes(const CIniFile &ini);
    void saveShowTypes(CIniFile &ini) const;
    void loadWindowPositions(const CIniFile &ini);
    void saveWindowPositions(CIniFile &ini) const;
    void loadPhrases(const CIniFile &ini);
    void savePhrases(CIniFile &ini) const;
    void loadDialogSize(const CIniFile &ini);
    void saveDialogSize(CIniFile &ini) const;
    void loadWebBrowser(const CIniFile &ini);
    void saveWebBrowser(CIniFile &ini) const;

    void clearLists();
    void addBuiltInPhrases();
    void resolveWebBrowser(const QString &stored);
    static CSettingItem *findItem(const COwnedPtrList<CSettingItem> &list, const QString &name);
    static void putItem(
        COwnedPtrList<CSettingItem> &list, const QString &name, const QString &value);

    bool m_bMainDialogAsTopMost;
    bool m_bExitWhenClickClose;
    bool m_bIdleAutoSwitch;
    int m_nIdleWaitMinutes;
    int m_nIdleStatus;
    int m_nAutoReplyNotification;
    CSettingItem m_shortcuts[4];
    bool m_bPromptSound;
    bool m_bPromptPopup;
    bool m_bMemberChange;
    int m_nNotifyPopupCount;
    int m_nFriendOnlineRemind;
    QString m_strLocalSavePath;
    QString m_strVoiceChat;
    QString m_strVoiceGroupChat;
    QString m_strVoiceSysNotice;
    QString m_strVoiceNormalNotice;
    QString m_strDefaultVoice;
    COwnedPtrList<CSettingItem> m_groupChatShowTypes;
    COwnedPtrList<CSettingItem> m_chatWindowPositions;
    bool m_bAutoHideMainPanel;
    bool m_bAutoLogoutWhenIdle;
    QString m_strFontName;
    QString m_strFontSize;
    QString m_strFontBold;
    QString m_strFontItalic;
    QString m_strFontUnderline;
    QString m_strFontColor;
    int m_nRectangleWidth;
    QString m_strRectangleColor;
    int m_nEllipseWidth;
    QString m_strEllipseColor;
    int m_nArrowWidth;
    QString m_strArrowColor;
    int m_nPenWidth;
    QString m_strPenColor;
    int m_nTextSize;
    QString m_strTextColor;
    bool m_bHideDialogWhenCapture;
    QStringList m_quickReplyPhrases;
    QString m_strSkinColor;
    int m_nChatDialogWidth;
    int m_nChatDialogHeight;
    bool m_bShowOnlineStatus;
    QString m_strWebBrowser;
    QString m_strRosterGroups;
    bool m_bCombineChatDialog;
    bool m_bCloseAllCombineChatDialog;
    bool m_bCheckUpdateOnStartup;
    QString m_strOrgUpdateTime;

    QString m_strUserHomePath;
    bool m_bAccountActive;
};
