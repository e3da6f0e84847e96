#include "session/command/CIMConnectHandler.h"

#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMLoginResultEvent.h"

CIMConnectHandler::CIMConnectHandler()
{
    subscribeEvent(IMEVENT_LOGIN_RESULT);
}

// A copy is subscribed in its own right.
CIMConnectHandler::CIMConnectHandler(const CIMConnectHandler &other)
    : CIMEventHandler(other)
{
    subscribeEvent(IMEVENT_LOGIN_RESULT);
}

CIMConnectHandler &CIMConnectHandler::operator=(const CIMConnectHandler &) = default;

CIMConnectHandler::~CIMConnectHandler() = default;

int CIMConnectHandler::Login(const QString &user, const QString &password)
{
    QString host;
    int port = 0;
    if (CSystemSettings *settings = CIMCommandHandler::systemSettings()) {
        host = settings->getMsgServerIP();
        port = settings->getMsgServerPort();
    }
    return CIMCommandHandler::GetInstance()->Login(host, port, user, password);
}

int CIMConnectHandler::LogOut()
{
    return CIMCommandHandler::GetInstance()->Logout();
}

void CIMConnectHandler::forceReConnect()
{
    CIMCommandHandler::GetInstance()->forceReConnect();
}

void CIMConnectHandler::OnSystemLocked(bool locked)
{
    CIMCommandHandler::GetInstance()->setSystemLocked(locked);
}

void CIMConnectHandler::HandleEvent(CIMEvent *pEvent)
{
    if (!pEvent || pEvent->GetEventType() != IMEVENT_LOGIN_RESULT)
        return;
    auto *result = static_cast<CIMLoginResultEvent *>(pEvent);
    if (result->getErrorCode() != 0)
        return;
    // After every successful login, in this order, once their owners exist:
    // the role model loads its file (CIMRoleModel::loadFromFile);
    // the received-message handler asks for the offline messages (SyncOfflineMessage);
    // the team handler fetches the user's teams (CIMGroupHandler::getMyGroupList(true));
    // the service-number model loads its cache (CIMSNModel::loadCashItems);
    // the user handler posts the login usage record (postUserAppAction 0, user id, version);
    // without an access token (CSystemSettings::getMapAccessToken empty) the user handler runs
    // the app-management login (logintoMAM); otherwise, while the service-number list is not
    // fetched (CIMSNModel::isSNListGot), the service-number handler fetches it (fetchMySNList).
}
