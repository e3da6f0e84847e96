#pragma once

// What the team handler's sources share: posting the team events that more than one of them
// sends.

#include "runtime/CIMEventBus.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

namespace kxgroup {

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
