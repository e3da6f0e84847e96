/*
 * Gives the event its type, IMEVENT_APP_TASKMNG_TASK_CREATED, by which it is identified.
 */
#include "session/teamservices/CAppTaskmngTaskCreatedEvent.h"

CAppTaskmngTaskCreatedEvent::CAppTaskmngTaskCreatedEvent()
    : CIMBaseEvent(IMEVENT_APP_TASKMNG_TASK_CREATED)
{
}
CAppTaskmngTaskCreatedEvent::~CAppTaskmngTaskCreatedEvent() = default;
