#pragma once

#include "runtime/KxCore2Global.h"
#include "session/messages/CSetCacheParam.h"
#include "session/records/CIMUserPrivileges.h"

#include <QString>

class CMessageHistoryManager;
class CMessageItem;
class CMessageNotificationManager;
class CRecentSessionManager;
class CSharedFileManager;
class CUserSettings;
class IUserAccountHost;

// How a group or service number is muted in the user's settings cache.
enum GROUP_MUTE_TYPE {
    GROUP_MUTE_NONE = 0,
    // An entry whose value is anything but "a" (the lists show the mute mark).
    GROUP_MUTE_SILENT = 1,
    // The value "a": the conversation is folded under its helper session.
    GROUP_MUTE_FOLDED = 2,
};

// The signed-in user's account: identity, presence, the login's privileges and settings cache,
// and the per-user stores, each made on first request and kept for the account's life. One
// object, owned by the model hub; a sign-in as another user switches it in place.
class KXCORE2_EXPORT CUserAccount
{
public:
    // host: the folder layout, names and other models' caches (the model hub); may be null.
    explicit CUserAccount(IUserAccountHost *host = nullptr);
    ~CUserAccount();
    CUserAccount(const CUserAccount &) = delete;
    CUserAccount &operator=(const CUserAccount &) = delete;

    // Called when a login succeeds: points the per-user stores at the user's own folder. A
    // different user's switch first writes everything of the previous user to that user's files.
    // False when the user's message history could not be opened (it is locked by another
    // program, or unreadable): the sign-in goes on without it, as the log says.
    bool changeCurrentAccount(const QString &userId, const QString &password, int presence);
    // What a message that arrived records while no window shows it, as the main window does for
    // the new-message event: its unread entry (not for what the user sent from this client, and
    // without a prompt for a muted group unless it mentions the user) and its recent session. A
    // message with an empty body records nothing, a nudge excepted. Called inside the push's
    // batch, so both are written with the message.
    void recordArrival(const CMessageItem &message);
    // Writes every store's pending data and the models' caches.
    void saveDB();
    void logout() { saveDB(); }

    // Going offline writes every store.
    void setUserPresenceStatus(int presence);
    int getUserPresenceStatus() const { return m_nPresenceStatus; }
    bool isOffline() const { return m_nPresenceStatus == 0; }

    // The stores; never null.
    CUserSettings *getUserSettings();
    CMessageHistoryManager *getMessageHistoryManager();
    CMessageNotificationManager *getMessageNotificationManager();
    CRecentSessionManager *getRecentSessionManager();
    CSharedFileManager *getSharedFileManager();
    IUserAccountHost *getHost() const { return m_pHost; }

    QString getUserId() const { return m_strUserId; }
    QString getPassword() const { return m_strPassword; }
    QString getUserName() const { return m_strUserName; }
    void setUserName(const QString &v) { m_strUserName = v; }
    QString getDisplayName() const { return m_strDisplayName; }
    void setDisplayName(const QString &v) { m_strDisplayName = v; }
    QString getUserIP() const { return m_strUserIP; }
    void setUserIP(const QString &v) { m_strUserIP = v; }
    bool getLogin() const { return m_bLogin; }
    // The privileges that came with the login reply.
    CIMUserPrivileges &GetUserPrivileges() { return m_userPrivileges; }
    // The settings cache as the server last sent it (mutes, push options). A copy: changing it
    // changes nothing here. Setting it writes nothing to disk.
    CSetCacheParam getUserCacheInfo() const { return m_userCacheInfo; }
    void setUserCacheInfo(const CSetCacheParam &cache) { m_userCacheInfo = cache; }

    // The user's home folder (the folder, despite the name).
    QString getOrganizationDBPath() const;
    bool IsMyJID(const QString &jid) const { return jid == m_strUserId; }
    bool IsMeOutUser() const;
    GROUP_MUTE_TYPE GetGroupMuteType(const QString &groupId) const;
    GROUP_MUTE_TYPE GetServiceNoMuteType(const QString &serviceId) const;

    // Accounts of the outside server carry this domain after an at sign.
    static QString outUserDomain();

private:
    IUserAccountHost *m_pHost = nullptr;
    QString m_strUserId;
    QString m_strPassword;
    QString m_strUserName;
    QString m_strDisplayName;
    QString m_strUserIP;
    bool m_bLogin = false;
    int m_nPresenceStatus = 0;
    CUserSettings *m_pUserSettings = nullptr;
    CMessageHistoryManager *m_pMessageHistoryManager = nullptr;
    CMessageNotificationManager *m_pMessageNotificationManager = nullptr;
    CRecentSessionManager *m_pRecentSessionManager = nullptr;
    CSharedFileManager *m_pSharedFileManager = nullptr;
    CIMUserPrivileges m_userPrivileges;
    CSetCacheParam m_userCacheInfo;
};
