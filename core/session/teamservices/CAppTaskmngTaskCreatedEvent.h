/*
 * Declares the event that tells which group's task team could not be created.
 */
#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// 1000: creating a group's task team failed; the error code says how.
class KXCORE2_EXPORT CAppTaskmngTaskCreatedEvent : public CIMBaseEvent
{
public:
    CAppTaskmngTaskCreatedEvent();
    CAppTaskmngTaskCreatedEvent(const CAppTaskmngTaskCreatedEvent &other) = default;
    CAppTaskmngTaskCreatedEvent &operator=(const CAppTaskmngTaskCreatedEvent &other) = default;
    ~CAppTaskmngTaskCreatedEvent() override;

    KX_EVENT_FIELD(QString, GroupId);
    // CAppTaskmngHandler leaves this unset when it posts a failure; a created id goes to its
    // recorder instead.
    KX_EVENT_FIELD(QString, TaskmngId);
};
