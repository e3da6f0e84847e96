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

// The connection handler comes first, in creation and in deletion.
CIMBussHandlers::CIMBussHandlers()
    : m_pConnectHandler(new CIMConnectHandler())
{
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
    delete m_pConnectHandler;
    m_pConnectHandler = nullptr;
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
