#include "runtime/registry/CIMBussHandlers.h"

#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMRoleHandler.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "directory/org/IDirectoryHost.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxLog.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMCommandHandler.h"
#include "session/messaging/CIMMsgRecvHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "session/messaging/CIMVNCHandler.h"

CIMBussHandlers *CIMBussHandlers::m_pInstance = nullptr;

CIMBussHandlers *CIMBussHandlers::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CIMBussHandlers();
    return m_pInstance;
}

void CIMBussHandlers::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

// The connection handler comes first, in creation and in deletion; the others follow in
// their order.
CIMBussHandlers::CIMBussHandlers()
    : m_pConnectHandler(new CIMConnectHandler())
    , m_pMsgSendHandler(new CIMMsgSendHandler())
    , m_pMsgRecvHandler(new CIMMsgRecvHandler(m_pMsgSendHandler))
    , m_pVNCHandler(new CIMVNCHandler())
{
    // The roaming handler follows the remote-help handler here.
    m_pMsgRecvHandler->setVNCHandler(m_pVNCHandler);
    m_pMsgRecvHandler->registerPushes();
    CIMMsgRecvHandler *recv = m_pMsgRecvHandler;
    m_pConnectHandler->addLoginFollowUp(
        CIMConnectHandler::FOLLOW_UP_OFFLINE_MESSAGES, [recv] { recv->SyncOfflineMessage(); });
    CIMMsgReadNotifySender *notices = m_pMsgSendHandler->GetNotifySender();
    m_nReadNoticeTick = CIMCommandHandler::GetInstance()->addTickWork(
        [notices] { notices->timerSendMsgReadedNotify(); });
    m_pOrgHandler = new CIMOrgHandler();
    // Message events wait for the first directory refresh from here on.
    CIMOrgHandler *org = m_pOrgHandler;
    CIMEventBus::GetInstance()->setOrgFetchedCheck([org] { return org->getOrgFetched(); });
    m_pSearchResultHandler = new CIMSearchResultHandler();
    m_pRoleHandler = new CIMRoleHandler();
    // The rules of the user's last login are in force before the server answers.
    m_pConnectHandler->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES, [] {
        if (CIMRoleModel *roles = kxdir::roleModel())
            roles->loadFromFile();
    });
}

CIMBussHandlers::~CIMBussHandlers()
{
    if (CIMCommandHandler *dispatcher = CIMCommandHandler::instanceIfCreated())
        dispatcher->removeTickWork(m_nReadNoticeTick);
    delete m_pConnectHandler;
    m_pConnectHandler = nullptr;
    delete m_pMsgRecvHandler;
    m_pMsgRecvHandler = nullptr;
    delete m_pVNCHandler;
    m_pVNCHandler = nullptr;
    delete m_pMsgSendHandler;
    m_pMsgSendHandler = nullptr;
    if (CIMEventBus *bus = CIMEventBus::instanceIfCreated())
        bus->setOrgFetchedCheck({});
    delete m_pRoleHandler;
    m_pRoleHandler = nullptr;
    delete m_pSearchResultHandler;
    m_pSearchResultHandler = nullptr;
    delete m_pOrgHandler;
    m_pOrgHandler = nullptr;
}

void CIMBussHandlers::SetLogOpen(bool open)
{
    CKxLogUtil::m_bLogOpen = open;
    // The debug lines of the core's categories follow the switch, window or not.
    CKxLog::SetDebugEnabled(open);
    if (open) {
        CKxLogUtil::CreateLogDialog(nullptr);
        CKxLogUtil::OpenLogWindow();
    } else {
        CKxLogUtil::CloseLogWindow();
    }
}

bool CIMBussHandlers::GetLogOpen()
{
    return CKxLogUtil::m_bLogOpen;
}
