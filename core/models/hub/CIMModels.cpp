#include "models/hub/CIMModels.h"

#include "models/CIMJid.h"
#include "models/hub/HubLog.h"
#include "models/people/CIMFavoriteModel.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMGroupShareFileModel.h"
#include "models/people/CIMRosterModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "platform/IKnownFolders.h"
#include "platform/KxPlatform.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/http/CHttpClient.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"
#include "store/messages/CIMMessageModel.h"
#include "store/messages/CMessageItem.h"

#include <QDir>

CIMModels *CIMModels::m_pInstance = nullptr;

namespace {
// One folder level at a time: every parent exists already, a failure is ignored.
void makeFolder(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        QDir().mkdir(path);
}
} // namespace

CIMModels::CIMModels()
{
    CIMCommandHandler::setContext(this);
    CMessageItem::setContext(this);
    IPeopleHost::install(this);
    IUserHandlerContext::install(this);
    CIMJid::setOwnAppKeySource([] {
        const CSystemSettings *settings = m_pInstance ? m_pInstance->m_pSystemSettings : nullptr;
        return settings ? settings->getAppKey() : QString();
    });
}

CIMModels *CIMModels::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CIMModels();
    return m_pInstance;
}

void CIMModels::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

bool CIMModels::init(const QString &applicationName, const QString &productName,
                     const QString &version)
{
    m_strApplicationName = applicationName;

    const QString appData = getSpecialFolderPath(IKnownFolders::AppData);
    if (appData.isEmpty())
        return false;
    const QString productPath = appData + QStringLiteral("/%1/").arg(productName);
    makeFolder(productPath);

    delete m_pSystemSettings;
    m_pSystemSettings = new CSystemSettings();
    m_pSystemSettings->setApplicationName(applicationName);
    m_pSystemSettings->setAppVersion(version);

    const QString appKey = m_pSystemSettings->getAppKey();
    if (appKey.isEmpty()) {
        qCWarning(lcKxHub) << "AppKey is empty";
        return false;
    }
    const QString root = productPath + QStringLiteral("%1/").arg(appKey);
    makeFolder(root);
    m_strRootPath = root;
    makeFolder(getVCardPath());

    m_pSystemSettings->setDataPath(root);
    m_pSystemSettings->loadSettings();
    // Every HTTPS request of the core trusts the certificates the installation names.
    CHttpClient::setCaBundlePath(m_pSystemSettings->getCaCertificatesFile());

    deleteModels();
    // In this order; the organisation, search-history, vCard and role models come in between
    // once they exist.
    m_pUserAccount = new CUserAccount(this);
    m_pRosterModel = new CIMRosterModel();
    m_pGroupModel = new CIMGroupModel();
    m_pPresenceModel = new CIMUserPresenceModel();
    // Its refresh timer is made but never started.
    m_pPresenceManager = new CIMUserPresenceManager(m_pPresenceModel);
    m_pMessageModel = new CIMMessageModel();
    m_pGroupShareFileModel = new CIMGroupShareFileModel();
    m_pFavoriteModel = new CIMFavoriteModel();
    return true;
}

CIMModels::~CIMModels()
{
    if (CIMCommandHandler::context() == static_cast<ICommandContext *>(this))
        CIMCommandHandler::setContext(nullptr);
    if (CMessageItem::context() == static_cast<IMessageContext *>(this))
        CMessageItem::setContext(nullptr);
    CIMJid::setOwnAppKeySource({});
    // The caches are written while the models they come from still exist.
    if (m_pUserAccount && m_pUserAccount->getLogin())
        m_pUserAccount->saveDB();
    deleteModels();
    IUserHandlerContext::uninstall(this);
    IPeopleHost::uninstall(this);
    if (m_pSystemSettings) {
        m_pSystemSettings->saveSettings();
        delete m_pSystemSettings;
        m_pSystemSettings = nullptr;
    }
}

void CIMModels::deleteModels()
{
    delete m_pRosterModel;
    m_pRosterModel = nullptr;
    delete m_pGroupModel;
    m_pGroupModel = nullptr;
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
}

void CIMModels::saveModelCaches()
{
    if (m_pGroupModel)
        m_pGroupModel->saveToFile();
}

bool CIMModels::peopleCardName(const QString &, bool, QString &) const
{
    // CIMVCardModel::getUserVCardInfo gives the card's cn here once the vCard model exists.
    return false;
}

QStringList CIMModels::peopleSortGroupsByRecent(QStringList &ids) const
{
    // CRecentSessionManager::sortGroups of the account orders them here once the message store
    // has it; until then the ids keep their order.
    QStringList ordered = ids;
    ids.clear();
    return ordered;
}

bool CIMModels::userCardFacts(const QString &, QString &, QString &, QString &) const
{
    // CIMVCardModel::getUserVCardInfo(userId, true) gives departmentnumber, departmentname
    // and position here once the vCard model exists.
    return false;
}

void CIMModels::userHeadPhotoChanged(const QString &, const QString &)
{
    // CIMVCardModel::updateHeadPhoto(userId, path) records the new photo here once the vCard
    // model exists.
}

QString CIMModels::getUserHomePath() const
{
    return userHomePath(m_pUserAccount ? m_pUserAccount->getUserId() : QString());
}

QString CIMModels::userHomePath(const QString &userId) const
{
    if (userId.isEmpty())
        return m_strRootPath;
    // The user id comes from the server's login reply: it names one folder under the root and
    // never another place.
    const QString home = m_strRootPath + CIMJid::fileNameOfId(userId) + QLatin1Char('/');
    makeFolder(home);
    return home;
}

QString CIMModels::displayNameOfUser(const QString &userId) const
{
    return getDisplayNameByJID(userId, JID_TYPE_UNKNOWN, false, true);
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

QString CIMModels::getVCardPath() const
{
    return m_strRootPath + QStringLiteral("VCard/");
}

QString CIMModels::getSpecialFolderPath(int kind)
{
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

QString CIMModels::getResString(const QString &key) const
{
    return m_pLocalizer ? m_pLocalizer->translate(key) : QString();
}

QString CIMModels::getDisplayNameByJID(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice,
                                       bool fromOrgDb) const
{
    Q_UNUSED(fromOrgDb);
    if (jid == QLatin1String("all_member_jid"))
        return getResString(QStringLiteral("IDS_TITLE_AT_ALLMEMBER"));
    if (jid == QLatin1String("group_helper_notice"))
        return getResString(QStringLiteral("IDS_TAB_TITLE_GROUPHELPER"));
    if (jid == QLatin1String("serviceNo_helper_notice"))
        return getResString(QStringLiteral("IDS_TAB_TITLE_SNHELPER"));

    int kind = type;
    if (kind == JID_TYPE_UNKNOWN) {
        if (jid.startsWith(QLatin1String("notice==group")))
            kind = JID_TYPE_GROUP_NOTICE;
        else
            kind = isGroupJID(jid) ? JID_TYPE_GROUP : JID_TYPE_USER;
    }

    switch (kind) {
    case JID_TYPE_USER: {
        if (ownIdIsMyDevice && m_pUserAccount && jid == m_pUserAccount->getUserId())
            return getResString(QStringLiteral("IDS_CONTACTS_MYPHONE"));
        QString userId, appKey;
        splitUserId(jid, userId, appKey);
        return userId;
    }
    case JID_TYPE_MYDEVICE:
        return getResString(QStringLiteral("IDS_CONTACTS_MYPHONE"));
    case JID_TYPE_GROUP_NOTICE:
        return getResString(QStringLiteral("IDS_JID_GROUPNOTIFY"));
    case JID_TYPE_SERVICE_NO: {
        // Without the service-number model the conversation id stands for the name.
        const QString tag = QStringLiteral("service_no_");
        if (!jid.contains(tag))
            return tag + QLatin1Char('0');
        bool ok = false;
        const int sid = QString(jid).remove(tag).toInt(&ok);
        return tag + QString::number(ok ? sid : 0);
    }
    default: {
        CTeamParam team;
        if (m_pGroupModel && m_pGroupModel->findGroupByID(jid, team))
            return QString::fromStdString(team.getName());
        // The name the message store keeps for the conversation
        // (CMessageHistoryManager::getJidItem) comes here once the store has it.
        return jid;
    }
    }
}

QString CIMModels::mergeUserId(const QString &userId, const QString &appKey)
{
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
