#pragma once

// What the team handler's sources share: the signed-in user and the installation's app key for
// a request, and posting the team events that more than one of them sends.

#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "store/CUserAccount.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QString>

namespace kxgroup {

inline QString appKey()
{
    CSystemSettings *settings = CIMCommandHandler::systemSettings();
    return settings ? settings->getAppKey() : QString();
}

inline QString myUserId()
{
    CUserAccount *account = CIMCommandHandler::userAccount();
    return account ? account->getUserId() : QString();
}

inline void post(CIMEvent *event)
{
    CIMEventBus::GetInstance()->postEvent(event);
}

// 102: the team entered the team model.
inline void postGroupAdded(const CTeamParam &team)
{
    auto *event = new CIMGroupDBGroupAddedEvent();
    event->setGroupId(team.getTeamId());
    event->setIsDisscussion(team.isDisscussion());
    post(event);
}

} // namespace kxgroup
