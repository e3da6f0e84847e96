/*
 * Builds the business handlers as one set, wires them to each other and takes the set down again.
 * The wiring is mostly lambdas that capture raw handler pointers and are given to other handlers,
 * the dispatcher, the event bus and the card model. Work then arrives as login follow-ups on the
 * connection handler, as pushes and ticks from the dispatcher, or as direct calls between
 * handlers. Deletion order matters, because a captured pointer gives no protection once its
 * handler is gone.
 */
#include "runtime/registry/CIMBussHandlers.h"

#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMRoleHandler.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/org/IDirectoryHost.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxLog.h"
#include "runtime/RuntimeLog.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "runtime/CSystemSettings.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/IServiceNumberHost.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/group/CIMGroupHandler.h"
#include "session/messages/CMessageParam.h"
#include "session/messages/CSetCacheParam.h"
#include "session/messaging/CIMMsgRecvHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "session/messaging/CIMRoamingMsgHandler.h"
#include "session/messaging/CIMVNCHandler.h"
#include "session/teamservices/CAppTaskmngHandler.h"
#include "session/teamservices/CGroupPortraits.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "session/user/CIMFavoriteHandler.h"
#include "session/user/CIMRosterHandler.h"
#include "session/user/CIMUserHandler.h"
#include "store/CUserAccount.h"

CIMBussHandlers *CIMBussHandlers::m_pInstance = nullptr;

CIMBussHandlers *CIMBussHandlers::GetInstance()
{
    // There is no lock around this test, so two threads making the first call together could each
    // build a registry.
    if (!m_pInstance)
        m_pInstance = new CIMBussHandlers();
    return m_pInstance;
}

void CIMBussHandlers::Release()
{
    // The pointer stays set while the destructor runs, so a GetInstance call from a handler being
    // deleted returns this registry instead of building a second one. A GetInstance after Release
    // starts a new set.
    delete m_pInstance;
    m_pInstance = nullptr;
}

namespace {

// The usage record of the signed-in user: login (0) or logout (1).
void postUsageRecord(CIMUserHandler *user, USER_APP_ACTION action)
{
    // Either object may be null; then no record is sent.
    CUserAccount *account = CIMCommandHandler::userAccount();
    CSystemSettings *settings = CIMCommandHandler::systemSettings();
    if (account && settings)
        user->postUserAppAction(action, account->getUserId(), settings->getAppVersion());
}

// The user's service numbers, while the list is not fetched since the session connected.
void fetchServiceNumbersOnce(CIMServiceNumberHandler *sn)
{
    // The flag is only read here, so calls made before it is set each start a fetch.
    const CIMSNModel *model = IServiceNumberHost::model();
    if (model && !model->isSNListGot())
        sn->fetchMySNList();
}

} // namespace

// The connection handler comes first, in creation and in deletion; the others follow in
// their order.
CIMBussHandlers::CIMBussHandlers()
    : m_pConnectHandler(new CIMConnectHandler())
    , m_pGroupHandler(new CIMGroupHandler())
    , m_pGroupPortraits(new CGroupPortraits())
    , m_pGroupBulletinHandler(new CIMGroupBulletinHandler())
    , m_pOrgHandler(new CIMOrgHandler())
    , m_pRosterHandler(new CIMRosterHandler())
    , m_pUserHandler(new CIMUserHandler())
    , m_pMsgSendHandler(new CIMMsgSendHandler())
    , m_pSearchResultHandler(new CIMSearchResultHandler())
    , m_pMsgRecvHandler(new CIMMsgRecvHandler(m_pMsgSendHandler))
    , m_pGroupShareFileHandler(new CIMGroupShareFileHandler())
    , m_pAppTaskmngHandler(new CAppTaskmngHandler())
    , m_pFavoriteHandler(new CIMFavoriteHandler())
    , m_pVNCHandler(new CIMVNCHandler())
    , m_pRoleHandler(new CIMRoleHandler())
    , m_pSNHandler(new CIMServiceNumberHandler())
    , m_pRoamingHandler(new CIMRoamingMsgHandler())
{
    // All handlers exist by now. Members are initialised in the order of their declaration in the
    // class, so the send handler must stay declared above the receive handler, whose constructor
    // takes it.
    connectHandlers();
    m_pMsgRecvHandler->setVNCHandler(m_pVNCHandler);
    // The lambdas capture copies of the handler pointers, not the registry, so they don't see a
    // member being set to null later.
    CIMGroupShareFileHandler *shareFiles = m_pGroupShareFileHandler;
    m_pMsgRecvHandler->setShareFileLookup(
        [shareFiles](const QString &taskId) { return shareFiles->FindMyUploadShareFile(taskId); });
    m_pMsgRecvHandler->setSNHandler(m_pSNHandler);
    m_pMsgRecvHandler->registerPushes();
    CIMGroupHandler *teams = m_pGroupHandler;
    // Portraits live beside the team handler: it hands them its portrait calls, they send the
    // new head of an uploaded picture through it; task ids go to the team the same way.
    m_pGroupHandler->setPortraits(m_pGroupPortraits);
    m_pGroupPortraits->setHeadUpdater([teams](const QString &teamId, const QString &url) {
        return teams->updateGroupHead(teamId, url);
    });
    m_pAppTaskmngHandler->setTaskIdRecorder([teams](const QString &teamId, const QString &taskId) {
        teams->updateGroupTaskmng(teamId, taskId);
    });
    m_pMsgRecvHandler->setTeamHandlers(
        [teams](CMessageParam &notice, bool offline) {
            teams->HandleNotifyMessage(notice, offline);
        },
        [teams](const QString &teamId, const QString &sender, const QString &text) {
            return teams->applyBulletinMessage(teamId, sender, text);
        });
    m_pMsgRecvHandler->setTeamMemberCheck([teams](const QString &teamId, const QString &account) {
        return teams->isGroupMember(teamId, account);
    });
    // Follow-ups are held for a later login. The destructor deletes the connection handler before
    // the handlers they capture.
    m_pConnectHandler->addLoginFollowUp(
        CIMConnectHandler::FOLLOW_UP_TEAMS, [teams] { teams->getMyGroupList(true); });
    CIMMsgRecvHandler *recv = m_pMsgRecvHandler;
    m_pConnectHandler->addLoginFollowUp(
        CIMConnectHandler::FOLLOW_UP_OFFLINE_MESSAGES, [recv] { recv->SyncOfflineMessage(); });
    CIMMsgReadNotifySender *notices = m_pMsgSendHandler->GetNotifySender();
    // The notice sender is reached through the send handler. The id is kept so that the destructor
    // can remove this work before the send handler is deleted.
    m_nReadNoticeTick = CIMCommandHandler::GetInstance()->addTickWork(
        [notices] { notices->timerSendMsgReadedNotify(); });
    // Message events wait for the first directory refresh from here on.
    CIMOrgHandler *org = m_pOrgHandler;
    CIMEventBus::GetInstance()->setOrgFetchedCheck([org] { return org->getOrgFetched(); });
    // Cards unknown to the directory come from the user handler's profiles.
    CIMUserHandler *profiles = m_pUserHandler;
    // Both functions have the same signature, so the compiler would not notice a swap: the first
    // fetches the extended profile, the second the basic one.
    CIMVCardModel::setProfileRequests(
        [profiles](const QString &uid, const QString &param) {
            profiles->fetchUserExtInfo(uid, param);
        },
        [profiles](const QString &uid, const QString &param) {
            profiles->fetchUserInfo(uid, param);
        });
    // The rules of the user's last login are in force before the server answers.
    m_pConnectHandler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, [] {
        // Without a role model there is nothing to load into, and the login goes on.
        if (CIMRoleModel *roles = kxdir::roleModel())
            roles->loadFromFile();
    });
}

CIMBussHandlers::~CIMBussHandlers()
{
    // Comes first because the logout function and the "setCache" handler held by the dispatcher
    // capture the user handler, which is deleted below.
    disconnectHandlers();
    // Asks for the dispatcher only if it exists, so that teardown does not bring one to life.
    if (CIMCommandHandler *dispatcher = CIMCommandHandler::instanceIfCreated())
        dispatcher->removeTickWork(m_nReadNoticeTick);
    // Goes before the others because its login follow-ups capture the team, receive, user and
    // service number handlers.
    delete m_pConnectHandler;
    m_pConnectHandler = nullptr;
    // The receive handler is deleted later: it must not reach the team handler meanwhile.
    m_pMsgRecvHandler->setTeamHandlers({}, {});
    m_pMsgRecvHandler->setTeamMemberCheck({});
    m_pAppTaskmngHandler->setTaskIdRecorder({});
    // The team handler was given the portraits, so it goes before them.
    delete m_pGroupHandler;
    m_pGroupHandler = nullptr;
    delete m_pGroupPortraits;
    m_pGroupPortraits = nullptr;
    delete m_pGroupBulletinHandler;
    m_pGroupBulletinHandler = nullptr;
    delete m_pRosterHandler;
    m_pRosterHandler = nullptr;
    // Its typing notices use the send handler and its follow-up uses the service number handler,
    // so both must still exist here.
    delete m_pUserHandler;
    m_pUserHandler = nullptr;
    // Must precede the share file, send, VNC and service number handlers, all of which it was
    // given in the constructor.
    delete m_pMsgRecvHandler;
    m_pMsgRecvHandler = nullptr;
    delete m_pGroupShareFileHandler;
    m_pGroupShareFileHandler = nullptr;
    delete m_pAppTaskmngHandler;
    m_pAppTaskmngHandler = nullptr;
    delete m_pMsgSendHandler;
    m_pMsgSendHandler = nullptr;
    delete m_pFavoriteHandler;
    m_pFavoriteHandler = nullptr;
    delete m_pVNCHandler;
    m_pVNCHandler = nullptr;
    delete m_pRoamingHandler;
    m_pRoamingHandler = nullptr;
    // The check captures the organisation handler, so the bus has to drop it before that handler
    // is deleted at the end.
    if (CIMEventBus *bus = CIMEventBus::instanceIfCreated())
        bus->setOrgFetchedCheck({});
    CIMVCardModel::setProfileRequests({}, {});
    delete m_pRoleHandler;
    m_pRoleHandler = nullptr;
    delete m_pSNHandler;
    m_pSNHandler = nullptr;
    delete m_pSearchResultHandler;
    m_pSearchResultHandler = nullptr;
    delete m_pOrgHandler;
    m_pOrgHandler = nullptr;
}

void CIMBussHandlers::connectHandlers()
{
    CIMUserHandler *user = m_pUserHandler;
    CIMServiceNumberHandler *sn = m_pSNHandler;
    m_pConnectHandler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_USAGE_RECORD,
        [user] { postUsageRecord(user, USER_APP_ACTION_LOGIN); });
    // There are two ways to the service number list. With an empty access token the login to MAM
    // comes first, and the follow-up set below fetches the list afterwards. With a token, or
    // without settings, the list is fetched at once. Either way the fetch is skipped if the list
    // has been got already.
    m_pConnectHandler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_APP_MANAGEMENT, [user, sn] {
        CSystemSettings *settings = CIMCommandHandler::systemSettings();
        if (settings && settings->getMapAccessToken().isEmpty())
            user->logintoMAM();
        else
            fetchServiceNumbersOnce(sn);
    });
    m_pConnectHandler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_SERVICE_NUMBER_CACHE, [] {
        if (CIMSNModel *model = IServiceNumberHost::model())
            model->loadCashItems();
    });
    // Completes the first of the two ways above; without it a user who starts with no token would
    // not get the list from this wiring.
    m_pUserHandler->setMAMLoginFollowUp([sn] { fetchServiceNumbersOnce(sn); });

    CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
    // Runs before the logout, while the account that the record names can still be asked for its
    // user id.
    dispatcher->setBeforeLogout([user] { postUsageRecord(user, USER_APP_ACTION_LOGOUT); });
    // The server's copy of the settings cache, changed elsewhere. A record that does not read
    // is not applied.
    m_nSetCachePushToken = dispatcher->registerPushHandler("setCache",
        [user](const Json::Value &data, const Json::Value &) {
            CSetCacheParam cache;
            // The type is tested first, so getFromJson never gets an array or a number; such data
            // goes straight to the warning.
            if (data.isObject() && cache.getFromJson(data))
                user->HandleCacheInfoNotify(cache);
            else
                qCWarning(lcKxRuntime, "registry: a \"setCache\" push does not read; dropped");
        });
    // Typing notices go out through the send handler and come in through the receive handler.
    CIMMsgSendHandler *send = m_pMsgSendHandler;
    user->setInputStatusSender(
        [send](const QString &peer, const QString &scene) { send->sendInputStatusMessage(peer, scene); });
    m_pMsgRecvHandler->setInputStatusReceiver(
        [user](const std::string &chatId, const std::string &inputer) {
            user->handleInputStatusNotify(chatId, inputer);
        });
}

void CIMBussHandlers::disconnectHandlers()
{
    // The dispatcher may be gone already; it then holds nothing of ours.
    if (CIMCommandHandler *dispatcher = CIMCommandHandler::instanceIfCreated()) {
        // An empty function replaces the one that captures the user handler.
        dispatcher->setBeforeLogout({});
        dispatcher->unregisterPushHandler(m_nSetCachePushToken);
    }
    // Reset even when the dispatcher is gone, so that no old token is left behind.
    m_nSetCachePushToken = 0;
}

void CIMBussHandlers::SetLogOpen(bool open)
{
    // Set here as well as in SwitchLog, because OpenLogWindow and CloseLogWindow return early when
    // there is no window. Switching off before a window was ever created relies on these two calls
    // alone.
    CKxLogUtil::m_bLogOpen = open;
    // The debug lines of the core's categories follow the switch, window or not.
    CKxLog::SetDebugEnabled(open);
    if (open) {
        // Must come before OpenLogWindow, which does nothing without a window. On later switches
        // the existing window is kept. With a null parent, no other widget owns it.
        CKxLogUtil::CreateLogDialog(nullptr);
        CKxLogUtil::OpenLogWindow();
    } else {
        CKxLogUtil::CloseLogWindow();
    }
}

bool CIMBussHandlers::GetLogOpen()
{
    // Reports the shared flag, so it also follows a window opened or closed directly through
    // CKxLogUtil.
    return CKxLogUtil::m_bLogOpen;
}
