#include "runtime/registry/CIMBussHandlers.h"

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
