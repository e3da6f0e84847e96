/*
 * Passes sign-in, sign-out, reconnects and lock reports on to the instance that
 * CIMCommandHandler::GetInstance() returns, and runs the registered follow-ups once a login
 * succeeds. Both constructors subscribe to the login result event, which HandleEvent then filters
 * for success. addLoginFollowUp keeps m_followUps sorted as it inserts, so HandleEvent only has to
 * walk a copy from front to back.
 */
#include "session/command/CIMConnectHandler.h"

#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/command/CommandLog.h"

#include <algorithm>

CIMConnectHandler::CIMConnectHandler()
{
    subscribeEvent(IMEVENT_LOGIN_RESULT);
}

CIMConnectHandler::CIMConnectHandler(const CIMConnectHandler &other)
    : CIMEventHandler(other)
{
    subscribeEvent(IMEVENT_LOGIN_RESULT);
}

CIMConnectHandler &CIMConnectHandler::operator=(const CIMConnectHandler &other)
{
    // Only the base part is assigned: this handler keeps its own follow-ups and token counter.
    CIMEventHandler::operator=(other);
    return *this;
}

CIMConnectHandler::~CIMConnectHandler() = default;

int CIMConnectHandler::Login(const QString &user, const QString &password)
{
    // Without settings the login is still passed on, with an empty host and port 0.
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

int CIMConnectHandler::addLoginFollowUp(int order, LoginFollowUp work)
{
    if (!work)
        return 0;
    const int token = m_nNextToken++;
    // upper_bound finds the first entry with a greater order: with 100, 200 and 300 present, a new
    // 200 goes in before 300 and so after the equal one.
    const auto at = std::upper_bound(m_followUps.begin(), m_followUps.end(), order,
        [](int o, const FollowUp &f) { return o < f.order; });
    m_followUps.insert(at, { order, token, std::make_shared<LoginFollowUp>(std::move(work)) });
    return token;
}

bool CIMConnectHandler::removeLoginFollowUp(int token)
{
    const auto found = std::find_if(m_followUps.begin(), m_followUps.end(),
        [token](const FollowUp &f) { return f.token == token; });
    if (found == m_followUps.end())
        return false;
    m_followUps.erase(found);
    return true;
}

bool CIMConnectHandler::isRegistered(int token) const
{
    return std::any_of(m_followUps.begin(), m_followUps.end(),
        [token](const FollowUp &f) { return f.token == token; });
}

void CIMConnectHandler::HandleEvent(CIMEvent *pEvent)
{
    const auto *result = eventAs<CIMLoginResultEvent>(pEvent);
    if (!result || result->getLoginResult() != LOGIN_RESULT_SUCCESS)
        return;
    qCDebug(lcKxCommand, "CIMConnectHandler: %d login follow-ups", getLoginFollowUpCount());
    // A copy: a follow-up may add or remove follow-ups.
    const std::vector<FollowUp> followUps = m_followUps;
    for (const FollowUp &followUp : followUps) {
        // Looked up again for each entry, because an earlier follow-up may have removed this one.
        // The copy shares the function object, so a follow-up that removes itself stays alive
        // until it returns.
        if (isRegistered(followUp.token))
            (*followUp.work)();
    }
}
