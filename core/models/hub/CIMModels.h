#pragma once

#include "models/CIMLocalizer.h"
#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"
#include "session/command/ICommandContext.h"
#include "store/IUserAccountHost.h"
#include "store/messages/IMessageContext.h"

#include <QString>

#include <string>

class CAccountManager;
class CIMMessageModel;
class CSystemSettings;
class CUserAccount;

// The process-wide model hub: installation settings, the signed-in account, the in-memory
// models and the user-data folder layout. Created on first use, torn down by Release().
class KXCORE2_EXPORT CIMModels : private IUserAccountHost,
                                 private ICommandContext,
                                 private IMessageContext
{
public:
    static CIMModels *GetInstance();
    static void Release();

    // Lays out the data folders under the application-data folder and creates the models.
    // False when there is no application-data folder or no app key.
    bool init(const QString &applicationName, const QString &productName, const QString &version);
    void SetLocalizer(CIMLocalizer *localizer) { m_pLocalizer = localizer; }

    QString getRootPath() const { return m_strRootPath; }
    QString getApplicationName() const { return m_strApplicationName; }
    CSystemSettings *getSystemSettings() const { return m_pSystemSettings; }
    CUserAccount *getUserAccount() const { return m_pUserAccount; }
    // The installation's saved logins, made (and accounts.db opened) on the first call.
    CAccountManager *getAccountManager();
    // The list of messages being sent; null before init.
    CIMMessageModel *GetMessageModel() const { return m_pMessageModel; }
    bool isOrgRoleChanged() const { return m_bOrgRoleChanged; }
    void setOrgRoleChanged(bool changed) { m_bOrgRoleChanged = changed; }

    // The signed-in user's folder (created when missing), or the root before sign-in.
    QString getUserHomePath() const;
    QString getVCardPath() const;
    // 5 documents, 26 application data, 40 profile; empty for anything else.
    static QString getSpecialFolderPath(int kind);
    QString getUserServerURL() const;
    // Base of the task-management service (scheme, host and port): a deployment value.
    QString getTaskmngServerURL() const;
    void setTaskmngServerURL(const QString &url) { m_strTaskmngServerURL = url; }

    QString getResString(const QString &key) const;
    QString getDisplayNameByJID(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice = false,
                                bool fromOrgDb = false) const;

    static QString mergeUserId(const QString &userId, const QString &appKey);
    static QString removeAppkey(const QString &id);
    static void splitUserId(const QString &id, QString &userId, QString &appKey);
    static void splitUserId(const std::string &id, std::string &userId, std::string &appKey);
    static bool isGroupJID(const QString &id);

    CIMModels(const CIMModels &) = delete;
    CIMModels &operator=(const CIMModels &) = delete;

private:
    CIMModels();
    ~CIMModels() override;

    QString userHomePath(const QString &userId) const override;
    QString displayNameOfUser(const QString &userId) const override;
    bool userCardName(const QString &jid, bool fromOrgDb, QString &name) const override;
    bool groupName(const QString &groupId, QString &name) const override;
    QString serviceNumberName(int sid) const override;
    void pointUserDatabases(const QString &homePath) override;
    void saveUserModelCaches() override;
    CSystemSettings *commandSystemSettings() const override { return m_pSystemSettings; }
    CUserAccount *commandUserAccount() const override { return m_pUserAccount; }
    QString commandResString(const QString &key) const override { return getResString(key); }
    QString messageUserId() const override;
    QString messageUserDisplayName() const override;
    QString messageDisplayName(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                               bool fromOrgDb) const override
    {
        return getDisplayNameByJID(jid, type, ownIdIsMyDevice, fromOrgDb);
    }
    QString messageResString(const QString &key) const override { return getResString(key); }
    QString messageLocalSavePath() const override;

    static CIMModels *m_pInstance;

    QString m_strRootPath;
    QString m_strApplicationName;
    CSystemSettings *m_pSystemSettings = nullptr;
    CUserAccount *m_pUserAccount = nullptr;
    CAccountManager *m_pAccountManager = nullptr;
    CIMMessageModel *m_pMessageModel = nullptr;
    CIMLocalizer *m_pLocalizer = nullptr;
    bool m_bOrgRoleChanged = false;
    QString m_strTaskmngServerURL;
};
