#include "runtime/registry/CIMBussHandlers.h"

#include "runtime/CKxLog.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "session/command/CIMConnectHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"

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
{
    // The receive, remote-help and roaming handlers follow the send handler here.
}

CIMBussHandlers::~CIMBussHandlers()
{
    delete m_pConnectHandler;
    m_pConnectHandler = nullptr;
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
