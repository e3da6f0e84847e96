/*
 * Owns the core's settings, the signed-in account and the models, and answers other modules'
 * questions about them through the interfaces it installs itself under. The constructor installs
 * those hooks, init makes the data folders, settings, account and models, and the destructor takes
 * everything back in an order that lets saving still read what it needs. The account and model
 * pointers can be null, so lookups that use them test first and fall back to false, an empty text
 * or the id itself. Names, paths and addresses are worked out on request.
 */
#include "models/hub/CIMModels.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/package/CZipHelper.h"
#include "models/CIMJid.h"
#include "models/hub/HubLog.h"
#include "models/people/CIMFavoriteModel.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMGroupShareFileModel.h"
#include "models/people/CIMRosterModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "platform/CPrivateDir.h"
#include "platform/IKnownFolders.h"
#include "platform/KxPlatform.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/logwindow/CKxLogDialog.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CZevService.h"
#include "session/command/CIMCommandHandler.h"
#include "session/http/CHttpClient.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CAccountManager.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryManager.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CIMRoamingMsgModel.h"
#include "store/messages/CMessageItem.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <memory>

// Still null while the constructor runs, which is one reason the hooks installed there test it at
// each call.
CIMModels *CIMModels::m_pInstance = nullptr;

namespace {
// The user's data is his alone: each folder of the data tree is made 0700 before any file in it
// is opened, and one an earlier version made with the umask is closed to others. A refusal
// (a folder of another user, a file in its place) is logged at warning.
bool makePrivateFolder(const QString &path)
{
    return CPrivateDir::ensurePrivate(path, CPrivateDir::OpenFolder::Close);
}

// The user folders found private in this process, so that every path asked for does not cost
// a look at the folder again; one that went away is made again.
QMutex g_homesMutex;
// Guarded by g_homesMutex; the entries are path texts exactly as userHomeFolder builds them,
// trailing slash included.
QSet<QString> g_privateHomes;

void makePrivateHome(const QString &home)
{
    QMutexLocker lock(&g_homesMutex);
    if (g_privateHomes.contains(home) && QFileInfo(home).isDir())
        return;
    // A refusal is not remembered, so the next request for this path tries again.
    if (makePrivateFolder(home))
        g_privateHomes.insert(home);
}

// Saves the signed-in user's stores and deletes the account.
void releaseAccount(CUserAccount *&account)
{
    // An account that is not logged in is dropped without saving.
    if (account && account->getLogin())
        account->saveDB();
    delete account;
    account = nullptr;
}
} // namespace

CIMModels::CIMModels()
{
    // One object is registered under each interface it implements. Whatever is installed here must
    // be taken back in the destructor, or a module would keep a pointer to a deleted hub.
    CIMCommandHandler::setContext(this);
    CMessageItem::setContext(this);
    IPeopleHost::install(this);
    IUserHandlerContext::install(this);
    IDirectoryHost::install(this);
    ITeamServiceContext::install(this);
    IGroupHandlerContext::install(this);
    // The history finds the portal services' messages by the JIDs the portal service holds.
    CPortalServiceJids::install(this);
    IServiceNumberHost::install(this);
    CIMJid::setOwnAppKeySource([] {
        // Goes through m_pInstance at each call and captures nothing, so the key follows the
        // settings object when init replaces it.
        const CSystemSettings *settings = m_pInstance ? m_pInstance->m_pSystemSettings : nullptr;
        return settings ? settings->getAppKey() : QString();
    });
    // The directory databases are kept per signed-in user.
    ImDbDatabase::setAccountSource([](QString &userId) {
        // False means there is no account, and userId is then not written. An account that is not
        // logged in still counts, with whatever id it has.
        const CUserAccount *account = m_pInstance ? m_pInstance->m_pUserAccount : nullptr;
        if (!account)
            return false;
        userId = account->getUserId();
        return true;
    });
    // The log window's "UpdateDb": the repair of future time stamps in the history.
    CKxLogDialog::setUpdateDbAction([] {
        CUserAccount *account = m_pInstance ? m_pInstance->m_pUserAccount : nullptr;
        // -1 when nobody is logged in; otherwise 1 or 0 for the result of changeHistoryTimes.
        if (!account || !account->getLogin())
            return -1;
        return account->getMessageHistoryManager()->changeHistoryTimes() ? 1 : 0;
    });
}

CIMModels *CIMModels::GetInstance()
{
    // Making the hub does not initialise it: the account and models exist only after init.
    if (!m_pInstance)
        m_pInstance = new CIMModels();
    return m_pInstance;
}

void CIMModels::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

// May be called again, replacing the settings, account and models of the previous call. On false
// the steps already taken stay: an empty app key, for example, leaves the new settings object in
// place but makes no account or models.
bool CIMModels::init(const QString &applicationName, const QString &productName,
                     const QString &version)
{
    m_strApplicationName = applicationName;

    const QString appData = getSpecialFolderPath(IKnownFolders::AppData);
    if (appData.isEmpty())
        return false;
    {
        // A new data tree is looked at afresh.
        QMutexLocker lock(&g_homesMutex);
        g_privateHomes.clear();
    }
    const QString productPath = appData + QStringLiteral("/%1/").arg(productName);
    if (!makePrivateFolder(productPath)) {
        qCWarning(lcKxHub).noquote() << "the data folder cannot be made private:" << productPath;
        return false;
    }

    delete m_pSystemSettings;
    m_pSystemSettings = new CSystemSettings();
    m_pSystemSettings->setApplicationName(applicationName);
    m_pSystemSettings->setAppVersion(version);

    // The key must be readable before loadSettings runs, because it names the folder that
    // setDataPath then gives the settings.
    const QString appKey = m_pSystemSettings->getAppKey();
    if (appKey.isEmpty()) {
        qCWarning(lcKxHub) << "AppKey is empty";
        return false;
    }
    // Application data "/a", product "P" and key "K" give "/a/P/K/". The closing slash is needed:
    // file and folder names are appended to the root directly.
    const QString root = productPath + QStringLiteral("%1/").arg(appKey);
    if (!makePrivateFolder(root)) {
        qCWarning(lcKxHub).noquote() << "the data folder cannot be made private:" << root;
        return false;
    }
    m_strRootPath = root;
    // The root path must be set by now, since getVCardPath builds on it. A refusal for this folder
    // does not stop the start, unlike the two above.
    makePrivateFolder(getVCardPath());

    m_pSystemSettings->setDataPath(root);
    m_pSystemSettings->loadSettings();
    // With the flag set, the address already held is kept over the one in the settings.
    if (!m_bTaskmngServerURLSet)
        m_strTaskmngServerURL = m_pSystemSettings->getTaskmngServerUrl();
    // Every HTTPS request of the core trusts the certificates the installation names.
    CHttpClient::setCaBundlePath(m_pSystemSettings->getCaCertificatesFile());
    // The limits come from the settings, so this has to follow loadSettings.
    CZipHelper::setLimits(m_pSystemSettings->getDirectoryMaxEntryBytes(),
        m_pSystemSettings->getDirectoryMaxArchiveBytes());

    // The old account is saved while the old models still exist; only then are they deleted.
    releaseAccount(m_pUserAccount);
    deleteModels();
    // In this order.
    m_pUserAccount = new CUserAccount(this);
    m_pRosterModel = new CIMRosterModel();
    m_pGroupModel = new CIMGroupModel();
    m_pOrgModel = new CIMOrgModel();
    m_pSearchHistoryModel = new CIMSearchHistoryModel();
    m_pVCardModel = new CIMVCardModel();
    m_pPresenceModel = new CIMUserPresenceModel();
    // Its refresh timer is made but never started.
    m_pPresenceManager = new CIMUserPresenceManager(m_pPresenceModel);
    m_pMessageModel = new CIMMessageModel();
    // The send handler works on the list inside the message model, so it must be pointed to the
    // new list each time the model is replaced.
    CIMMsgSendHandler::setSendingList(m_pMessageModel->getSendingMsgs());
    m_pGroupShareFileModel = new CIMGroupShareFileModel();
    m_pFavoriteModel = new CIMFavoriteModel();
    m_pRoleModel = new CIMRoleModel();
    m_pSNModel = new CIMSNModel(this);
    m_pRoamingModel = new CIMRoamingMsgModel();
    // A hub made again (a new data root) opens its own card file.
    ImDbDatabase::getVCardInstance()->retarget(root + QStringLiteral("vcard.db"));
    ImDbDatabase::getVCardInstance()->setDBInfo(root + QStringLiteral("vcard.db"), DB_VCARD);
    return true;
}

// The order matters: the account is saved while most models still exist, the models go next, and
// the settings go last so that the steps before can still read them.
CIMModels::~CIMModels()
{
    // Cleared only while this hub is the installed context; one that somebody else has set since
    // stays. The cast picks the base subobject, whose address can differ from that of the hub.
    if (CIMCommandHandler::context() == static_cast<ICommandContext *>(this))
        CIMCommandHandler::setContext(nullptr);
    if (CMessageItem::context() == static_cast<IMessageContext *>(this))
        CMessageItem::setContext(nullptr);
    CIMJid::setOwnAppKeySource({});
    // The send handler must let go of the list before the model that holds it is deleted.
    if (m_pMessageModel && CIMMsgSendHandler::sendingList() == m_pMessageModel->getSendingMsgs())
        CIMMsgSendHandler::setSendingList(nullptr);
    delete m_pMessageModel;
    // The null lets deleteModels pass over the message model later.
    m_pMessageModel = nullptr;
    ImDbDatabase::setAccountSource({});
    CKxLogDialog::setUpdateDbAction(nullptr);
    // The caches are written while the models they come from still exist.
    releaseAccount(m_pUserAccount);
    deleteModels();
    // The interfaces from here on stay installed through the saving and deleting above, so code
    // that runs there can still ask the hub.
    IGroupHandlerContext::uninstall(this);
    IDirectoryHost::install(nullptr);
    ITeamServiceContext::uninstall(this);
    CPortalServiceJids::uninstall(this);
    IServiceNumberHost::uninstall(this);
    IUserHandlerContext::uninstall(this);
    IPeopleHost::uninstall(this);
    delete m_pAccountManager;
    m_pAccountManager = nullptr;
    // There is something to save only if init got as far as making the settings.
    if (m_pSystemSettings) {
        m_pSystemSettings->saveSettings();
        delete m_pSystemSettings;
        m_pSystemSettings = nullptr;
    }
}

// Each pointer is set to null after its delete, so this can run repeatedly and the null tests in
// the lookups stay valid.
void CIMModels::deleteModels()
{
    delete m_pSNModel;
    m_pSNModel = nullptr;
    {
        // getZevService makes the service under the same lock, so it cannot be made and deleted at
        // the same moment.
        QMutexLocker lock(&m_zevLock);
        delete m_pZevService;
        m_pZevService = nullptr;
    }
    delete m_pSearchHistoryModel;
    m_pSearchHistoryModel = nullptr;
    delete m_pVCardModel;
    m_pVCardModel = nullptr;
    delete m_pOrgModel;
    m_pOrgModel = nullptr;
    delete m_pRoleModel;
    m_pRoleModel = nullptr;
    delete m_pRosterModel;
    m_pRosterModel = nullptr;
    delete m_pGroupModel;
    m_pGroupModel = nullptr;
    // init and the destructor call releaseAccount first, which saves the account and sets the
    // pointer to null; deleting null does nothing.
    delete m_pUserAccount;
    m_pUserAccount = nullptr;
    delete m_pPresenceModel;
    m_pPresenceModel = nullptr;
    delete m_pPresenceManager;
    m_pPresenceManager = nullptr;
    delete m_pMessageModel;
    m_pMessageModel = nullptr;
    delete m_pGroupShareFileModel;
    m_pGroupShareFileModel = nullptr;
    delete m_pFavoriteModel;
    m_pFavoriteModel = nullptr;
    delete m_pRoamingModel;
    m_pRoamingModel = nullptr;
}

bool CIMModels::peopleCardName(const QString &jid, bool fromOrgDb, QString &name) const
{
    return userCardName(jid, fromOrgDb, name);
}

void CIMModels::peopleCardNames(const QStringList &userIds, QHash<QString, QString> &names) const
{
    if (!m_pVCardModel || userIds.isEmpty())
        return;
    // One statement for every card not in the cache: the search box reads a roster at each key.
    const std::vector<std::unique_ptr<CIMVCardParam>> cards
        = m_pVCardModel->getUserVCardInfos(userIds);
    // Cards are matched to ids by position. An id without a card gets no entry, and the size test
    // covers a result shorter than the request.
    for (int i = 0; i < userIds.size() && size_t(i) < cards.size(); ++i) {
        if (cards[size_t(i)])
            names.insert(userIds.at(i), cards[size_t(i)]->cn());
    }
}

QStringList CIMModels::peopleSortGroupsByRecent(QStringList &ids) const
{
    // sortGroups hands back every id (placed ones first) but leaves the unplaced in its argument.
    QStringList ordered = m_pUserAccount && m_pUserAccount->getLogin()
        ? m_pUserAccount->getRecentSessionManager()->sortGroups(ids)
        : ids;
    // The returned list already holds the ids left in the argument, so a caller that appends the
    // rest would list them twice. Without a login ordered is a copy, so clearing ids does not
    // empty it.
    ids.clear();
    return ordered;
}

bool CIMModels::userCardFacts(const QString &userId, QString &departmentNumber,
    QString &departmentName, QString &position) const
{
    if (!m_pVCardModel)
        return false;
    // The card is handed over to the caller, and unique_ptr deletes it on each way out. The second
    // argument is the fromOrgDb choice of userCardName, fixed to true here.
    const std::unique_ptr<CIMVCardParam> card(m_pVCardModel->getUserVCardInfo(userId, true));
    if (!card)
        return false;
    departmentNumber = card->departmentnumber();
    departmentName = card->departmentname();
    position = card->position();
    return true;
}

void CIMModels::directorySearchContacts(const QString &key, QList<CIMRosterItem> &out) const
{
    // Without a model the caller's list stays as it was.
    if (m_pRosterModel)
        m_pRosterModel->searchUserList(key, out);
}

void CIMModels::directorySearchGroups(
    const QString &key, QList<CTeamParam> &out, bool discussions) const
{
    if (m_pGroupModel)
        m_pGroupModel->searchGroupList(key, out, discussions);
}

void CIMModels::userHeadPhotoChanged(const QString &userId, const QString &path)
{
    if (m_pVCardModel)
        m_pVCardModel->updateHeadPhoto(userId, path);
}

QString CIMModels::getUserHomePath() const
{
    return userHomePath(m_pUserAccount ? m_pUserAccount->getUserId() : QString());
}

// Asking for a user's path also makes the folder, private to the user. An empty id gives the
// shared root, which init has already made private.
QString CIMModels::userHomePath(const QString &userId) const
{
    const QString home = userHomeFolder(userId);
    if (!userId.isEmpty())
        makePrivateHome(home);
    return home;
}

// Only builds the text and touches no disk: root "/d/" and id "a/b" give "/d/a_b/".
QString CIMModels::userHomeFolder(const QString &userId) const
{
    if (userId.isEmpty())
        return m_strRootPath;
    // The user id comes from the server's login reply: it names one folder under the root and
    // never another place.
    return m_strRootPath + CIMJid::fileNameOfId(userId) + QLatin1Char('/');
}

QString CIMModels::directoryHomeFolder() const
{
    // Uses the plain text form, so asking for the directory's folder does not create it, unlike
    // getUserHomePath.
    return userHomeFolder(m_pUserAccount ? m_pUserAccount->getUserId() : QString());
}

QString CIMModels::displayNameOfUser(const QString &userId) const
{
    // The kind is worked out from the id, and the user's own id gives his name and not the title
    // of his device.
    return getDisplayNameByJID(userId, JID_TYPE_UNKNOWN, false, true);
}

CAccountManager *CIMModels::getAccountManager()
{
    // Made on first use and kept until the hub is deleted. It takes the root path at that moment,
    // so init must have set it before the first call.
    if (!m_pAccountManager) {
        // Without settings in the hub a temporary settings object supplies the key.
        const quint64 key = m_pSystemSettings ? m_pSystemSettings->getPasswordCipherKey()
                                              : CSystemSettings().getPasswordCipherKey();
        m_pAccountManager = new CAccountManager(m_strRootPath, key);
    }
    return m_pAccountManager;
}

// On false name keeps its old value. True means that a card was found, and its name is passed on
// unchecked, so it may be empty.
bool CIMModels::userCardName(const QString &jid, bool fromOrgDb, QString &name) const
{
    if (!m_pVCardModel)
        return false;
    const std::unique_ptr<CIMVCardParam> card(m_pVCardModel->getUserVCardInfo(jid, fromOrgDb));
    if (!card)
        return false;
    name = card->cn();
    return true;
}

bool CIMModels::groupName(const QString &groupId, QString &name) const
{
    // A team that is not found leaves name as it was, which lets getDisplayNameByJID go on to its
    // next source.
    CTeamParam team;
    if (!m_pGroupModel || !m_pGroupModel->findGroupByID(groupId, team))
        return false;
    name = QString::fromStdString(team.getName());
    return true;
}

QString CIMModels::serviceNumberName(int sid) const
{
    // Without the model the answer is the service's JID in place of a name.
    return m_pSNModel ? m_pSNModel->getSNName(sid) : CIMSNModel::getServiceJID(sid);
}

CZevService *CIMModels::getZevService() const
{
    // The lock makes two threads that ask at once get the same object. The hub keeps ownership and
    // deletes it in deleteModels, so a caller must not hold the pointer across another init.
    QMutexLocker lock(&m_zevLock);
    if (!m_pZevService)
        m_pZevService = new CZevService(this);
    return m_pZevService;
}

QString CIMModels::snUserId() const
{
    return m_pUserAccount ? m_pUserAccount->getUserId() : QString();
}

QString CIMModels::snPassword() const
{
    return m_pUserAccount ? m_pUserAccount->getPassword() : QString();
}

QString CIMModels::portalServiceJID(int jidType) const
{
    // The number is cast to JID_TYPE without a check, so the caller must pass one of its values.
    return getZevService()->getServiceJID(static_cast<JID_TYPE>(jidType));
}

QStringList CIMModels::allPortalServiceJIDs() const
{
    return getZevService()->getServiceJIDs();
}

// homePath must end in a slash, as userHomeFolder's result does: "/d/u1/" gives "/d/u1/org.db" and
// "/d/u1/file.db".
void CIMModels::pointUserDatabases(const QString &homePath)
{
    // An object opened before on another file (the same user under another data root) closes
    // it and opens the new one at its next init.
    ImDbDatabase::getOrgInstance()->retarget(homePath + QStringLiteral("org.db"));
    ImDbDatabase::getOrgInstance()->setDBInfo(homePath + QStringLiteral("org.db"), DB_ORG);
    ImDbDatabase::getFileInstance()->retarget(homePath + QStringLiteral("file.db"));
    ImDbDatabase::getFileInstance()->setDBInfo(homePath + QStringLiteral("file.db"), DB_FILE);
}

void CIMModels::saveUserModelCaches()
{
    // A model that does not exist is passed over, so after deleteModels this writes nothing; it
    // has to be called before.
    if (m_pGroupModel)
        m_pGroupModel->saveToFile();
    if (m_pSNModel)
        m_pSNModel->saveCashItems();
}

QString CIMModels::messageUserId() const
{
    return m_pUserAccount ? m_pUserAccount->getUserId() : QString();
}

QString CIMModels::messageUserDisplayName() const
{
    return m_pUserAccount ? m_pUserAccount->getDisplayName() : QString();
}

QString CIMModels::messageLocalSavePath() const
{
    return m_pUserAccount ? m_pUserAccount->getUserSettings()->getLocalSavePath() : QString();
}

QString CIMModels::directoryAppKey() const
{
    return m_pSystemSettings ? m_pSystemSettings->getAppKey() : QString();
}

QString CIMModels::directoryAccessToken() const
{
    return m_pSystemSettings ? m_pSystemSettings->getMapAccessToken() : QString();
}

int CIMModels::directoryLanguage() const
{
    // -1 tells the caller that there are no settings to ask.
    return m_pSystemSettings ? m_pSystemSettings->getLanguage() : -1;
}

QString CIMModels::getVCardPath() const
{
    return m_strRootPath + QStringLiteral("VCard/");
}

QString CIMModels::getSpecialFolderPath(int kind)
{
    // Only these three kinds are passed to the platform; another number gives an empty path. init
    // takes an empty application data path as a failure.
    switch (kind) {
    case IKnownFolders::Documents:
    case IKnownFolders::AppData:
    case IKnownFolders::Profile:
        return KxPlatform::knownFolders()->folderPath(kind);
    default:
        return QString();
    }
}

QString CIMModels::getUserServerURL() const
{
    if (!m_pSystemSettings)
        return QString();
    const QString host = m_pSystemSettings->getUserServerIP();
    const int port = m_pSystemSettings->getUserServerPort();
    if (port == 80)
        return QStringLiteral("http://%1/imm-api").arg(host);
    return QStringLiteral("https://%1:%2/imm-api").arg(host).arg(port);
}

QString CIMModels::getTaskmngServerURL() const
{
    return m_strTaskmngServerURL;
}

QString CIMModels::teamSsoToken(int hours) const
{
    // The portal services are made on first use; asking for a token does not change the hub.
    return getZevService()->getVelkaTokenCookie(hours);
}

QString CIMModels::getResString(const QString &key) const
{
    // Without a localizer the text is empty, and so is each display name below that comes from a
    // text id.
    return m_pLocalizer ? m_pLocalizer->translate(key) : QString();
}

// Works in stages: three fixed ids first, then the kind, taken from type or read from the id, then
// the name source of that kind. When a user or conversation has no known name, the id provides the
// answer.
QString CIMModels::getDisplayNameByJID(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                                       bool fromOrgDb) const
{
    // The fixed ids are tested before the type is looked at, so they win whatever type the caller
    // passes.
    if (jid == QLatin1String("all_member_jid"))
        return getResString(QStringLiteral("IDS_TITLE_AT_ALLMEMBER"));
    if (jid == QLatin1String("group_helper_notice"))
        return getResString(QStringLiteral("IDS_TAB_TITLE_GROUPHELPER"));
    if (jid == QLatin1String("serviceNo_helper_notice"))
        return getResString(QStringLiteral("IDS_TAB_TITLE_SNHELPER"));

    int kind = type;
    // The notice prefix is tested first; after that 16 or 17 digits mean a group and anything else
    // a user. Other kinds, such as a service number, are not recognised from the id, so the caller
    // must state them.
    if (kind == JID_TYPE_UNKNOWN) {
        if (jid.startsWith(QLatin1String("notice==group")))
            kind = JID_TYPE_GROUP_NOTICE;
        else
            kind = isGroupJID(jid) ? JID_TYPE_GROUP : JID_TYPE_USER;
    }

    switch (kind) {
    case JID_TYPE_USER: {
        // The user's own id reads as his device only when the caller asks for that; otherwise it
        // is looked up like any other user.
        if (ownIdIsMyDevice && m_pUserAccount && jid == m_pUserAccount->getUserId())
            return getResString(QStringLiteral("IDS_CONTACTS_MYPHONE"));
        QString name;
        if (userCardName(jid, fromOrgDb, name))
            return name;
        // Without a card the id is shown up to its last "@": "u1@k2" reads as "u1".
        QString userId, appKey;
        splitUserId(jid, userId, appKey);
        return userId;
    }
    case JID_TYPE_MYDEVICE:
        return getResString(QStringLiteral("IDS_CONTACTS_MYPHONE"));
    case JID_TYPE_GROUP_NOTICE:
        return getResString(QStringLiteral("IDS_JID_GROUPNOTIFY"));
    case JID_TYPE_SERVICE_NO:
        // Service names are looked up by number, so the number is taken out of the JID first.
        return serviceNumberName(CIMSNModel::getSidFromJID(jid));
    // Groups, discussions and the portal's kinds end up here: the group model is asked first, then
    // the message history, and last the id itself is returned.
    default: {
        QString name;
        if (groupName(jid, name))
            return name;
        // A conversation the history has seen keeps the name it had then.
        if (m_pUserAccount) {
            if (CJIDItem *item = m_pUserAccount->getMessageHistoryManager()->getJidItem(jid)) {
                // The item belongs to this call, so the name is copied out before the item is
                // deleted.
                name = item->m_strName;
                delete item;
                return name;
            }
        }
        return jid;
    }
    }
}

QString CIMModels::mergeUserId(const QString &userId, const QString &appKey)
{
    // This and the other id helpers only forward to CIMJid; a change to the rules belongs there,
    // or callers of the two classes would get different answers.
    return CIMJid::mergeUserId(userId, appKey);
}

QString CIMModels::removeAppkey(const QString &id)
{
    return CIMJid::removeAppkey(id);
}

void CIMModels::splitUserId(const QString &id, QString &userId, QString &appKey)
{
    CIMJid::splitUserId(id, userId, appKey);
}

void CIMModels::splitUserId(const std::string &id, std::string &userId, std::string &appKey)
{
    CIMJid::splitUserId(id, userId, appKey);
}

bool CIMModels::isGroupJID(const QString &id)
{
    return CIMJid::isGroupJID(id);
}
