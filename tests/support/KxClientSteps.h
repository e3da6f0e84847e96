#pragma once

// What the client's main window does after a sign-in, for the end-to-end tests: it asks for the
// user's visibility roles and, when they answer (event 1100) or the request fails, refreshes the
// directory. Message events wait in the bus until that first refresh has ended, so every test
// that signs in runs these steps as the client would.

#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMRoleEvent.h"
#include "directory/org/CIMRoleHandler.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "store/CUserAccount.h"

#include <QString>

namespace kxtest {

class ClientDirectoryStart : public CIMEventHandler
{
public:
    // The tag the main window gives the role request; its answer refreshes keeping a usable
    // local directory.
    static QString mainTag() { return QStringLiteral("main"); }

    ClientDirectoryStart()
    {
        subscribeEvent(IMEVENT_LOGIN_RESULT);
        subscribeEvent(IMEVENT_ROLE);
        subscribeEvent(IMEVENT_CMD_ERROR);
    }

    void HandleEvent(CIMEvent *event) override
    {
        switch (event->GetEventType()) {
        case IMEVENT_LOGIN_RESULT:
            if (static_cast<CIMLoginResultEvent *>(event)->getLoginResult() == LOGIN_RESULT_SUCCESS)
                requestRoles();
            break;
        case IMEVENT_ROLE: {
            auto *roles = static_cast<CIMRoleEvent *>(event);
            ++roleAnswers;
            lastRoleCode = roles->getErrorCode();
            if (roles->getErrorCode() != 1)
                break;
            const bool keep = roles->getUserParam() == mainTag();
            refresh(keep ? lastUpdateTime() : QString(), keep, roles->getUserParam());
            break;
        }
        case IMEVENT_CMD_ERROR:
            if (static_cast<CIMCmdErrorEvent *>(event)->getCommandType()
                == CIMRoleHandler::CMD_TYPE_ROLE) {
                ++roleFailures;
                refresh(QString(), false, QString());
            }
            break;
        default:
            break;
        }
    }

    void requestRoles(const QString &tag = mainTag())
    {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        if (!account)
            return;
        roleCommandId = CIMBussHandlers::GetInstance()->GetRoleHandler()->fetchUserOrgRole(
            account->getUserId(), tag);
        ++roleRequests;
    }

    // True once no refresh runs and no transfer is under way (a command that failed, as at a
    // lost connection, may leave its transfer running): the core may then stop without a
    // transfer cut off mid-way.
    static bool settled()
    {
        CIMCommandHandler *dispatcher = CIMCommandHandler::instanceIfCreated();
        if (dispatcher && dispatcher->getHttpTransferCount() > 0)
            return false;
        // An answer still on the bus may start the next step.
        CIMEventBus *bus = CIMEventBus::instanceIfCreated();
        if (bus && bus->pendingEventCount() > 0)
            return false;
        CIMOrgHandler *org = CIMBussHandlers::GetInstance()->GetOrgHandler();
        return !org || !org->isRefreshing();
    }

    int roleRequests = 0;
    int roleAnswers = 0;
    int roleFailures = 0;
    int lastRoleCode = 0;
    int refreshes = 0;
    // The command ids of the last role request and of the last request of the last refresh.
    int roleCommandId = 0;
    int refreshCommandId = 0;

private:
    static QString lastUpdateTime()
    {
        CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
        return account ? account->getUserSettings()->getOrgUpdateTime() : QString();
    }
    void refresh(const QString &time, bool keepLocal, const QString &text)
    {
        ++refreshes;
        const int id = CIMBussHandlers::GetInstance()->GetOrgHandler()->RefreshOrgGroup(
            time, REFRESH_ORG_ALL, keepLocal, text);
        if (id)
            refreshCommandId = id;
    }
};

} // namespace kxtest
