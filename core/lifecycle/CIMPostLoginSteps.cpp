/*
 * Turns the answers to role requests into directory refreshes, driven by three kinds of bus event.
 * requestRoles sends a request and queues its command id and kind in m_pending; HandleEvent later
 * matches an answer or an error to that entry, removes it and calls refresh. The kind taken from
 * the queue decides how much of the directory is fetched.
 */
#include "lifecycle/CIMPostLoginSteps.h"

#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMRoleEvent.h"
#include "directory/org/CIMRoleHandler.h"
#include "lifecycle/LifecycleLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "store/CUserAccount.h"

namespace {

CUserAccount *account()
{
    // Asking never creates the hub, so an event that arrives late cannot bring it back to life.
    CIMModels *hub = CIMModels::instanceIfCreated();
    return hub ? hub->getUserAccount() : nullptr;
}

} // namespace

QString CIMPostLoginSteps::roleUserParam(ROLE_REQUEST kind)
{
    // ROLES_AT_START gives "role_org_get_flat&&1" and ROLES_BY_USER "role_org_get_flat&&0";
    // HandleEvent recognises its own answers by this text.
    return QStringLiteral("role_org_get_flat&&%1").arg(int(kind));
}

CIMPostLoginSteps::CIMPostLoginSteps(CIMRoleHandler *roles, CIMOrgHandler *org)
    : m_pRoles(roles)
    , m_pOrg(org)
{
    subscribeEvent(IMEVENT_LOGIN_RESULT);
    subscribeEvent(IMEVENT_ROLE);
    subscribeEvent(IMEVENT_CMD_ERROR);
}

CIMPostLoginSteps::~CIMPostLoginSteps() = default;

CIMRoleHandler *CIMPostLoginSteps::roleHandler() const
{
    // The registry's handler is looked up at each use and not stored, so a registry made anew is
    // followed.
    return m_pRoles ? m_pRoles : CIMBussHandlers::GetInstance()->GetRoleHandler();
}

CIMOrgHandler *CIMPostLoginSteps::orgHandler() const
{
    return m_pOrg ? m_pOrg : CIMBussHandlers::GetInstance()->GetOrgHandler();
}

int CIMPostLoginSteps::requestRoles(ROLE_REQUEST kind)
{
    CUserAccount *user = account();
    if (!user || user->getUserId().isEmpty()) {
        qCWarning(lcKxLifecycle, "post-login steps: no signed-in user to ask the roles of");
        return 0;
    }
    const int id = roleHandler()->fetchUserOrgRole(user->getUserId(), roleUserParam(kind));
    // Nothing was sent, so nothing may be queued: the entry would wait for an answer that cannot
    // come.
    if (id == 0)
        return 0;
    ++m_nRoleRequests;
    m_nRoleCommandId = id;
    m_pending.append({ id, kind });
    return id;
}

void CIMPostLoginSteps::refresh(const QString &modifyTime, bool keepLocal, const QString &text)
{
    ++m_nRefreshes;
    const int id = orgHandler()->RefreshOrgGroup(modifyTime, REFRESH_ORG_ALL, keepLocal, text);
    // A refresh that yields no command id is still counted but leaves the last known id in place.
    if (id)
        m_nRefreshCommandId = id;
}

void CIMPostLoginSteps::HandleEvent(CIMEvent *event)
{
    if (const auto *login = eventAs<CIMLoginResultEvent>(event)) {
        if (m_bRunAfterLogin && login->getLoginResult() == LOGIN_RESULT_SUCCESS)
            requestRoles(ROLES_AT_START);
        return;
    }
    if (const auto *roles = eventAs<CIMRoleEvent>(event)) {
        // Requests of one kind carry the same text, so the oldest pending one of that kind is
        // taken.
        int at = 0;
        while (
            at < m_pending.size() && roleUserParam(m_pending.at(at).kind) != roles->getUserParam())
            ++at;
        if (at == m_pending.size())
            return; // another asker's
        // The entry goes before the code is checked, so a refused request does not stay pending.
        const ROLE_REQUEST kind = m_pending.takeAt(at).kind;
        ++m_nRoleAnswers;
        m_nLastRoleCode = roles->getErrorCode();
        if (roles->getErrorCode() != 1)
            return;
        CUserAccount *user = account();
        const QString uid = user ? user->getUserId() : QString();
        if (kind == ROLES_AT_START)
            refresh(user ? user->getUserSettings()->getOrgUpdateTime() : QString(), true, uid);
        else
            refresh(QString(), false, uid);
        return;
    }
    if (const auto *error = eventAs<CIMCmdErrorEvent>(event)) {
        if (error->getCommandType() != CIMRoleHandler::CMD_TYPE_ROLE)
            return;
        // Errors are matched by the command id that requestRoles stored.
        int at = 0;
        while (at < m_pending.size() && m_pending.at(at).commandId != error->getCommandId())
            ++at;
        if (at == m_pending.size())
            return;
        m_pending.removeAt(at);
        ++m_nRoleFailures;
        qCInfo(lcKxLifecycle,
            "post-login steps: the role request failed (%d); the directory is "
            "fetched whole",
            error->getErrorCode());
        refresh(QString(), false, QString());
    }
}

bool CIMPostLoginSteps::isSettled()
{
    // The singletons are only looked at, never created; one that does not exist counts as idle.
    CIMCommandHandler *dispatcher = CIMCommandHandler::instanceIfCreated();
    if (dispatcher && dispatcher->getHttpTransferCount() > 0)
        return false;
    CIMEventBus *bus = CIMEventBus::instanceIfCreated();
    // Held events do not count: 3 pending with 3 held is settled, 4 pending with 3 held is not.
    if (bus && bus->pendingEventCount() > bus->heldEventCount())
        return false;
    CIMBussHandlers *registry = CIMBussHandlers::instanceIfCreated();
    CIMOrgHandler *org = registry ? registry->GetOrgHandler() : nullptr;
    return !org || !org->isRefreshing();
}
