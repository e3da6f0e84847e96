#pragma once

#include "runtime/KxCore2Global.h"
#include "session/messages/CSetCacheParam.h"
#include "session/records/CIMUserPrivileges.h"

#include <QString>

class CUserSettings;
class IUserAccountHost;

// The signed-in user's account: identity, presence and the per-user stores. One object, owned by
// the model hub; a sign-in as another user switches it in place.
class KXCORE2_EXPORT CUserAccount
{
public:
    // host: the folder layout and names (the model hub); may be null in tests.
    explicit CUserAccount(IUserAccountHost *host = nullptr);
    ~CUserAccount();
    CUserAccount(const CUserAccount &) = delete;
    CUserAccount &operator=(const CUserAccount &) = delete;

    // Called when a login succeeds: points the per-user stores at the user's own folder.
    void changeCurrentAccount(const QString &userId, const QString &password, int presence);
    // Writes every store's pending data and the models' caches.
    void saveDB();
    void logout() { saveDB(); }

    void setUserPresenceStatus(int presence);
    int getUserPresenceStatus() const { return m_nPresenceStatus; }
    bool isOffline() const { return m_nPresenceStatus == 0; }

    CUserSettings *getUserSettings();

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
    CIMUserPrivileges m_userPrivileges;
    CSetCacheParam m_userCacheInfo;
};
