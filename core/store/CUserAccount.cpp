/*
 * Keeps one account object in step with the signed-in user and feeds arriving messages to that
 * user's stores. The home folder is computed from the current user id, so a switch saves the old
 * user's data first, then sets the id, then repoints and reloads the stores. An arriving message
 * becomes an unread entry and a recent session, with the mute maps of the settings cache deciding
 * whether it prompts. Logging out, going offline and switching user all write through saveDB.
 */
#include "store/CUserAccount.h"

#include "runtime/CUserSettings.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CSharedFileManager.h"
#include "store/IUserAccountHost.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"
#include "store/messages/MessageItemContext.h"

namespace {

// An id without an entry is not muted, while an entry with an empty value still counts as silent,
// because only "a" is singled out.
GROUP_MUTE_TYPE muteTypeOf(const CSetCacheParam::MuteMap &map, const QString &id)
{
    const auto it = map.find(id.toStdString());
    if (it == map.end())
        return GROUP_MUTE_NONE;
    return it->second == "a" ? GROUP_MUTE_FOLDED : GROUP_MUTE_SILENT;
}

} // namespace

CUserAccount::CUserAccount(IUserAccountHost *host)
    : m_pHost(host)
{
}

// The recent-session and notification managers go first, while the history manager they can reach
// through the account still exists.
CUserAccount::~CUserAccount()
{
    delete m_pUserSettings;
    m_pUserSettings = nullptr;
    delete m_pRecentSessionManager;
    m_pRecentSessionManager = nullptr;
    delete m_pMessageNotificationManager;
    m_pMessageNotificationManager = nullptr;
    // Commits and closes the history file; the shared-file manager only borrows it.
    delete m_pMessageHistoryManager;
    m_pMessageHistoryManager = nullptr;
    delete m_pSharedFileManager;
    m_pSharedFileManager = nullptr;
}

bool CUserAccount::changeCurrentAccount(
    const QString &userId, const QString &password, int presence)
{
    // When the same user signs in again the history is not reopened, so the result is whether it
    // has a connection now.
    bool opened = getMessageHistoryManager()->getDBConn() != nullptr;
    if (userId != m_strUserId) {
        // Everything of the previous user goes to that user's folder before the id changes.
        if (!m_strUserId.isEmpty()) {
            saveDB();
            if (m_pMessageNotificationManager)
                m_pMessageNotificationManager->clearCache();
        }
        // The id has to be set before getOrganizationDBPath is asked below, or the settings would
        // be pointed at the previous user's folder.
        m_strUserId = userId;
        m_strPassword = password;
        m_strUserName = m_pHost ? m_pHost->displayNameOfUser(userId) : userId;
        CUserSettings *settings = getUserSettings();
        settings->setUserHomePath(getOrganizationDBPath());
        settings->setAccountActive(true);
        settings->loadSettings();
        opened = getMessageHistoryManager()->openMessageDB();
        // Sessions still in memory belong to the previous user, whose copy saveDB has written
        // above. A manager not made yet has nothing to drop.
        if (m_pRecentSessionManager)
            m_pRecentSessionManager->clearCache();
    }
    if (m_pHost)
        m_pHost->pointUserDatabases(getOrganizationDBPath());
    getMessageNotificationManager()->loadFromDB();
    m_nPresenceStatus = presence;
    m_bLogin = true;
    return opened;
}

void CUserAccount::recordArrival(const CMessageItem &message)
{
    if (message.m_strBody.isEmpty() && message.m_nSubType != CHAT_SUBTYPE_VIBRATE)
        return;
    // cloneFromMessageItem takes a pointer to a non-const message, so it gets a copy and the
    // caller's message stays out of its reach.
    CMessageItem copy = message;
    const int jidType = message.m_nJidType;
    const bool team = jidType == JID_TYPE_GROUP || jidType == JID_TYPE_DISCUSSION;
    const bool ownDevice = jidType == JID_TYPE_MYDEVICE;
    const bool atMe = message.hasMessageAtMe();
    // Messages between the user's own devices count as unread although the sender is the user.
    if (!IsMyJID(message.m_strFromJID) || ownDevice) {
        CMessageNotificationItem entry;
        // The entry is filed under the conversation, not the sender: a message from u1 to group g1
        // goes under g1, one from u1 straight to the user under u1.
        entry.m_strJID = team || ownDevice ? message.m_strToJID : message.m_strFromJID;
        entry.m_nJIDType = jidType;
        entry.m_strMsgId = message.m_strMsgID;
        entry.m_nMsgType = message.m_nType;
        entry.m_nMsgSubType = message.m_nSubType;
        entry.m_bAtMe = atMe;
        const bool muted = team && GetGroupMuteType(message.m_strToJID) != GROUP_MUTE_NONE;
        // A muted conversation still gets its entry, only with flag 0. Silent and folded are
        // treated alike, and a mention sets the flag back to 1.
        entry.m_nPromptFlag = muted && !atMe ? 0 : 1;
        getMessageNotificationManager()->addNewMessage(&entry);
    }
    CRecentSessionItem session;
    session.cloneFromMessageItem(&copy, getMessageHistoryManager()->batchTime());
    if (atMe)
        session.m_strExtra = msgctx::tr("IDS_TIP_ATME_TRAYDIALOG");
    // For a folded conversation this call rewrites the session into its helper, so the session
    // must not be read afterwards as the original conversation.
    getRecentSessionManager()->addRecentSession(&session);
}

// The getters create a store that was not requested before, so this works at any time. The
// shared-file manager is absent because it holds nothing to write.
void CUserAccount::saveDB()
{
    getUserSettings()->saveSettings();
    getMessageNotificationManager()->saveCacheToDB();
    getRecentSessionManager()->saveCacheToDB();
    getMessageHistoryManager()->saveCacheToDB();
    // The group model's groupinfo.json and the service-number model's sernoinfo.json.
    if (m_pHost)
        m_pHost->saveUserModelCaches();
}

void CUserAccount::setUserPresenceStatus(int presence)
{
    // Only a change to 0 saves; a repeated report of 0 writes nothing. changeCurrentAccount sets
    // the field directly and so does not pass through here.
    if (presence == m_nPresenceStatus)
        return;
    m_nPresenceStatus = presence;
    if (presence == 0)
        saveDB();
}

CUserSettings *CUserAccount::getUserSettings()
{
    if (!m_pUserSettings)
        m_pUserSettings = new CUserSettings();
    return m_pUserSettings;
}

CMessageHistoryManager *CUserAccount::getMessageHistoryManager()
{
    if (!m_pMessageHistoryManager)
        m_pMessageHistoryManager = new CMessageHistoryManager(this);
    return m_pMessageHistoryManager;
}

CMessageNotificationManager *CUserAccount::getMessageNotificationManager()
{
    if (!m_pMessageNotificationManager)
        m_pMessageNotificationManager = new CMessageNotificationManager(this);
    return m_pMessageNotificationManager;
}

CRecentSessionManager *CUserAccount::getRecentSessionManager()
{
    if (!m_pRecentSessionManager)
        m_pRecentSessionManager = new CRecentSessionManager(this);
    return m_pRecentSessionManager;
}

CSharedFileManager *CUserAccount::getSharedFileManager()
{
    // The history manager is created first if need be. It is not replaced while the account lives,
    // so the pointer handed over stays valid across user switches.
    if (!m_pSharedFileManager)
        m_pSharedFileManager = new CSharedFileManager(getMessageHistoryManager());
    return m_pSharedFileManager;
}

QString CUserAccount::getOrganizationDBPath() const
{
    return m_pHost ? m_pHost->userHomePath(m_strUserId) : QString();
}

QString CUserAccount::outUserDomain()
{
    return QStringLiteral("@out.velka");
}

bool CUserAccount::IsMeOutUser() const
{
    return !m_strUserId.isEmpty() && m_strUserId.contains(outUserDomain());
}

GROUP_MUTE_TYPE CUserAccount::GetGroupMuteType(const QString &groupId) const
{
    CSetCacheParam cache = m_userCacheInfo;
    return muteTypeOf(cache.getGroups(), groupId);
}

GROUP_MUTE_TYPE CUserAccount::GetServiceNoMuteType(const QString &serviceId) const
{
    CSetCacheParam cache = m_userCacheInfo;
    return muteTypeOf(cache.getServiceNos(), serviceId);
}
