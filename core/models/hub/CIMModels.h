/*
 * Gives the program one place to reach the settings, the account and the models, and lets lower
 * layers ask for them through narrow interfaces. Callers get the hub from GetInstance, run init
 * once they know the application names, and then use the getters, which hand out the hub's raw
 * pointers. The privately inherited interfaces serve the same members, and their inline overrides
 * return a member or forward to a public method, so both routes see one state. The account manager
 * and the portal services are made later, on first request. Release ends the hub, and pointers
 * taken from it must not outlive it.
 */
#pragma once

#include "directory/org/IDirectoryHost.h"
#include "models/CIMLocalizer.h"
#include "models/IMJidType.h"
#include "models/people/IPeopleHost.h"
#include "session/group/IGroupHandlerContext.h"
#include "runtime/KxCore2Global.h"
#include "servicenumbers/CPortalServiceJids.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "session/command/ICommandContext.h"
#include "session/teamservices/ITeamServiceContext.h"
#include "session/user/IUserHandlerContext.h"
#include "store/IUserAccountHost.h"
#include "store/messages/IMessageContext.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <string>

// Forward declarations are enough because the hub only holds and returns pointers to these
// classes. A source that calls through one of the getters has to include that class's own header.
class CAccountManager;
class CIMFavoriteModel;
class CIMGroupModel;
class CIMGroupShareFileModel;
class CIMMessageModel;
class CIMOrgModel;
class CIMRoleModel;
class CIMRoamingMsgModel;
class CIMSearchHistoryModel;
class CIMVCardModel;
class CIMRosterModel;
class CIMSNModel;
class CIMUserPresenceManager;
class CIMUserPresenceModel;
class CSystemSettings;
class CUserAccount;
class CZevService;

// The process-wide model hub: installation settings, the signed-in account, the in-memory
// models and the user-data folder layout. Created on first use, torn down by Release().
class KXCORE2_EXPORT CIMModels : private IUserAccountHost,
                                 private ICommandContext,
                                 private IMessageContext,
                                 private IPeopleHost,
                                 private IUserHandlerContext,
                                 private IDirectoryHost,
                                 private ITeamServiceContext,
                                 private IGroupHandlerContext,
                                 private IServiceNumberHost,
                                 private IPortalServiceJids
{
public:
    // The hub returned may not be initialised yet: the model pointers start as null and stay so
    // until init has run. Code that must not bring a hub into being, such as cleanup, should use
    // instanceIfCreated and check for null.
    static CIMModels *GetInstance();
    // Drop every pointer obtained from the getters before calling this. The directory,
    // service-number and portal objects last only as long as the hub, so a kept pointer would
    // dangle.
    static void Release();
    // The hub if it exists; never creates one.
    static CIMModels *instanceIfCreated() { return m_pInstance; }

    // Lays out the data folders under the application-data folder and creates the models.
    // False when there is no application-data folder or no app key.
    bool init(const QString &applicationName, const QString &productName, const QString &version);
    // Stores the pointer as it is, without copying the object, so the localizer has to stay alive
    // for as long as the hub may use it.
    void SetLocalizer(CIMLocalizer *localizer) { m_pLocalizer = localizer; }

    QString getRootPath() const { return m_strRootPath; }
    QString getApplicationName() const { return m_strApplicationName; }
    CSystemSettings *getSystemSettings() const { return m_pSystemSettings; }
    CUserAccount *getUserAccount() const { return m_pUserAccount; }
    // The installation's saved logins, made (and accounts.db opened) on the first call.
    CAccountManager *getAccountManager();
    // The list of messages being sent; null before init.
    CIMMessageModel *GetMessageModel() const { return m_pMessageModel; }
    // The people models; null before init.
    CIMRosterModel *GetRosterModel() const { return m_pRosterModel; }
    CIMFavoriteModel *GetFavoriteModel() const { return m_pFavoriteModel; }
    CIMGroupModel *GetGroupModel() const { return m_pGroupModel; }
    CIMUserPresenceModel *getPresenceModel() const { return m_pPresenceModel; }
    CIMUserPresenceManager *getPresenceManager() const { return m_pPresenceManager; }
    CIMGroupShareFileModel *getGroupShareFileModel() const { return m_pGroupShareFileModel; }
    // The directory's models, created by init and kept until the hub goes; null before init.
    CIMOrgModel *GetOrgModel() const { return m_pOrgModel; }
    CIMRoleModel *getRoleModel() const { return m_pRoleModel; }
    CIMVCardModel *getVCardModel() const { return m_pVCardModel; }
    CIMSearchHistoryModel *getSearchHistoryModel() const { return m_pSearchHistoryModel; }
    // The service-number model, created by init and kept until the hub goes; null before init.
    CIMSNModel *getSNModel() const { return m_pSNModel; }
    // The portal services, made at the first call (from any thread) and kept until the hub goes
    // or is initialised again.
    CZevService *getZevService() const;
    // Kept for the roaming history; null before init.
    CIMRoamingMsgModel *getRoamingModel() const { return m_pRoamingModel; }
    // The same flag is read and set by the directory code through directoryOrgRoleChanged and
    // directorySetOrgRoleChanged. Reading it and then clearing it are two separate steps, so a
    // change set by another thread in between would be wiped.
    bool isOrgRoleChanged() const { return m_bOrgRoleChanged; }
    void setOrgRoleChanged(bool changed) { m_bOrgRoleChanged = changed; }

    // The signed-in user's folder (created when missing), or the root before sign-in.
    QString getUserHomePath() const;
    QString getVCardPath() const;
    // 5 documents, 26 application data, 40 profile; empty for anything else.
    static QString getSpecialFolderPath(int kind);
    // Also the answer behind directoryServerUrl, userServerURL and teamUserServerURL, so a change
    // here reaches the directory, user and team code together.
    QString getUserServerURL() const;
    // Base of the task-management service (scheme, host and port): a deployment value, taken
    // from the installation settings at init unless the client set it.
    QString getTaskmngServerURL() const;
    // Works on either side of init. Called before, the flag marks the value as the client's, so
    // init leaves it alone; called after, it replaces what init took from the settings.
    void setTaskmngServerURL(const QString &url)
    {
        m_strTaskmngServerURL = url;
        m_bTaskmngServerURLSet = true;
    }
    // Base of the login links of the login form: an HTTPS address ending in "/mam-api", a
    // deployment value.
    QString getLoginHrefServerURL() const { return m_strLoginHrefServerURL; }
    // The text is stored unchecked, so the caller has to supply it in the form described for the
    // getter, including the "/mam-api" ending.
    void setLoginHrefServerURL(const QString &url) { m_strLoginHrefServerURL = url; }

    QString getResString(const QString &key) const;
    // The display-name overrides for messages, people, users, teams and service numbers all end
    // here, so a change in how a name is found shows in each of them. The two flags default to
    // false, and a caller that leaves them out asks with both off.
    QString getDisplayNameByJID(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice = false,
                                bool fromOrgDb = false) const;

    // This and the id helpers below are static: they work from their arguments alone and can be
    // called before any hub exists.
    static QString mergeUserId(const QString &userId, const QString &appKey);
    static QString removeAppkey(const QString &id);
    static void splitUserId(const QString &id, QString &userId, QString &appKey);
    // The results come back through non-const references, so the three arguments must share one
    // string type: a std::string id cannot be split into QString parts without converting it
    // first.
    static void splitUserId(const std::string &id, std::string &userId, std::string &appKey);
    static bool isGroupJID(const QString &id);

    // A copy would hold the same raw model pointers as the original, leaving two hubs claiming one
    // set of models.
    CIMModels(const CIMModels &) = delete;
    CIMModels &operator=(const CIMModels &) = delete;

private:
    // With the constructor and destructor private, outside code can neither declare a hub nor
    // delete one; it has to go through GetInstance and Release.
    CIMModels();
    ~CIMModels() override;

    // From here on the overrides are private, as are the base classes. Outside code can't convert
    // a CIMModels pointer to one of these interfaces, so the hub itself has to hand them out from
    // inside.
    QString userHomePath(const QString &userId) const override;
    // The user's folder as a path, not made.
    QString userHomeFolder(const QString &userId) const;
    QString displayNameOfUser(const QString &userId) const override;
    bool userCardName(const QString &jid, bool fromOrgDb, QString &name) const override;
    bool groupName(const QString &groupId, QString &name) const override;
    QString serviceNumberName(int sid) const override;
    void pointUserDatabases(const QString &homePath) override;
    void saveUserModelCaches() override;
    // The prefixes (command, message, directory, people, user, team, sn) keep the interfaces
    // apart. If two bases declared the same name and signature, a single override here would have
    // to serve both.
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
    QString directoryServerUrl() const override { return getUserServerURL(); }
    QString directoryAppKey() const override;
    QString directoryAccessToken() const override;
    // Goes through getUserHomePath, so asking for this path can create the folder, and before
    // sign-in the answer is the root. Use directoryHomeFolder's separate entry point when that
    // distinction matters.
    QString directoryHomePath() const override { return getUserHomePath(); }
    QString directoryHomeFolder() const override;
    int directoryLanguage() const override;
    QString directoryResString(const QString &key) const override { return getResString(key); }
    CIMRoleModel *directoryRoleModel() const override { return m_pRoleModel; }
    CIMOrgModel *directoryOrgModel() const override { return m_pOrgModel; }
    CIMVCardModel *directoryVCardModel() const override { return m_pVCardModel; }
    bool directoryOrgRoleChanged() const override { return m_bOrgRoleChanged; }
    void directorySetOrgRoleChanged(bool changed) override { m_bOrgRoleChanged = changed; }
    void directorySearchContacts(const QString &key, QList<CIMRosterItem> &out) const override;
    void directorySearchGroups(
        const QString &key, QList<CTeamParam> &out, bool discussions) const override;

    CUserAccount *peopleAccount() const override { return m_pUserAccount; }
    QString peopleResString(const QString &key) const override { return getResString(key); }
    QString peopleDisplayName(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                              bool fromOrgDb) const override
    {
        return getDisplayNameByJID(jid, type, ownIdIsMyDevice, fromOrgDb);
    }
    bool peopleCardName(const QString &userId, bool fromOrgDb, QString &name) const override;
    void peopleCardNames(const QStringList &userIds, QHash<QString, QString> &names) const override;
    // The list is taken by non-const reference as well as being returned, so the caller's own list
    // may change. Pass a copy if the original order is still needed.
    QStringList peopleSortGroupsByRecent(QStringList &ids) const override;

    // The pointer is read from the member at each call, not cached, so a caller that asks again
    // after init gets the current object. Before init it has to expect null from the model
    // accessors.
    CSystemSettings *userSystemSettings() const override { return m_pSystemSettings; }
    CUserAccount *userAccount() const override { return m_pUserAccount; }
    CIMRosterModel *userRosterModel() const override { return m_pRosterModel; }
    CIMUserPresenceModel *userPresenceModel() const override { return m_pPresenceModel; }
    CIMFavoriteModel *userFavoriteModel() const override { return m_pFavoriteModel; }
    QString userServerURL() const override { return getUserServerURL(); }
    QString userVCardPath() const override { return getVCardPath(); }
    QString userLoginHrefServerURL() const override { return m_strLoginHrefServerURL; }
    QString userResString(const QString &key) const override { return getResString(key); }
    QString userDisplayName(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                            bool fromOrgDb) const override
    {
        return getDisplayNameByJID(jid, type, ownIdIsMyDevice, fromOrgDb);
    }
    bool userCardFacts(const QString &userId, QString &departmentNumber, QString &departmentName,
                       QString &position) const override;
    void userHeadPhotoChanged(const QString &userId, const QString &path) override;

    CSystemSettings *teamSystemSettings() const override { return m_pSystemSettings; }
    CUserAccount *teamUserAccount() const override { return m_pUserAccount; }
    CIMGroupModel *teamGroupModel() const override { return m_pGroupModel; }
    CIMGroupShareFileModel *teamShareFileModel() const override { return m_pGroupShareFileModel; }
    QString teamUserServerURL() const override { return getUserServerURL(); }
    QString teamVCardPath() const override { return getVCardPath(); }
    // Passes no flags, so the defaults apply: teamDisplayName(jid, type) becomes
    // getDisplayNameByJID(jid, type, false, false).
    QString teamDisplayName(const QString &jid, JID_TYPE type) const override
    {
        return getDisplayNameByJID(jid, type);
    }
    QString teamTaskmngServerURL() const override { return getTaskmngServerURL(); }
    QString teamSsoToken(int hours) const override;

    CIMGroupModel *groupModel() const override { return m_pGroupModel; }

    // Returned as a pointer to const, unlike the other settings accessors: service-number code can
    // read the settings through it but can't call anything that changes them.
    const CSystemSettings *snSettings() const override { return m_pSystemSettings; }
    QString snUserId() const override;
    QString snPassword() const override;
    QString snUserHomePath() const override { return getUserHomePath(); }
    QString snVCardPath() const override { return getVCardPath(); }
    // The interface carries no id type, so JID_TYPE_UNKNOWN is passed and the type is left to the
    // lookup. The last argument turns fromOrgDb on, where the team version leaves it off, so the
    // two may give different names for one id.
    QString snDisplayName(const QString &jid) const override
    {
        return getDisplayNameByJID(jid, JID_TYPE_UNKNOWN, false, true);
    }
    CIMSNModel *snModel() const override { return m_pSNModel; }
    // May be the call that makes the portal services, since getZevService creates them on first
    // use.
    CZevService *snZevService() const override { return getZevService(); }
    QString portalServiceJID(int jidType) const override;
    QStringList allPortalServiceJIDs() const override;

    void deleteModels();

    // Null while no hub exists, and instanceIfCreated returns it unchanged, so its callers must
    // test the result.
    static CIMModels *m_pInstance;

    QString m_strRootPath;
    QString m_strApplicationName;
    // The raw pointers below start as null so that a getter called too early returns null and not
    // an indeterminate address.
    CSystemSettings *m_pSystemSettings = nullptr;
    CUserAccount *m_pUserAccount = nullptr;
    // Filled on demand by getAccountManager. That getter is non-const because it may assign this
    // member, so code holding a const hub can't call it.
    CAccountManager *m_pAccountManager = nullptr;
    CIMMessageModel *m_pMessageModel = nullptr;
    CIMRosterModel *m_pRosterModel = nullptr;
    CIMFavoriteModel *m_pFavoriteModel = nullptr;
    CIMGroupModel *m_pGroupModel = nullptr;
    CIMUserPresenceModel *m_pPresenceModel = nullptr;
    CIMUserPresenceManager *m_pPresenceManager = nullptr;
    CIMGroupShareFileModel *m_pGroupShareFileModel = nullptr;
    CIMLocalizer *m_pLocalizer = nullptr;
    CIMOrgModel *m_pOrgModel = nullptr;
    CIMRoleModel *m_pRoleModel = nullptr;
    CIMVCardModel *m_pVCardModel = nullptr;
    CIMSearchHistoryModel *m_pSearchHistoryModel = nullptr;
    CIMSNModel *m_pSNModel = nullptr;
    // Made on first use, also from const readers.
    mutable QMutex m_zevLock;
    // Mutable because getZevService is const yet has to store the object it makes. Touch it only
    // while holding m_zevLock, or two threads making the first call together could each create
    // one.
    mutable CZevService *m_pZevService = nullptr;
    CIMRoamingMsgModel *m_pRoamingModel = nullptr;
    // Atomic because the flag is reached from the public methods and the directory interface
    // without a lock. It protects this one value only and gives no cover to the role data it
    // refers to.
    std::atomic<bool> m_bOrgRoleChanged { false };
    QString m_strTaskmngServerURL;
    // Kept apart from the text so that an address set by the client can be told from one never
    // set. Even setTaskmngServerURL with an empty string turns it on, so testing the text for
    // emptiness would not be equivalent.
    bool m_bTaskmngServerURLSet = false;
    QString m_strLoginHrefServerURL;
};
