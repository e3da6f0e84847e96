/*
 * Builds the event that reports a login's outcome; it starts out not reconnecting and with an
 * empty error text.
 */
#include "session/command/CIMLoginResultEvent.h"

CIMLoginResultEvent::CIMLoginResultEvent()
    : CIMBaseEvent(IMEVENT_LOGIN_RESULT)
    , m_bIsReconnecting(false)
{
}

CIMLoginResultEvent::CIMLoginResultEvent(const CIMLoginResultEvent &other) = default;
CIMLoginResultEvent &CIMLoginResultEvent::operator=(const CIMLoginResultEvent &other) = default;
CIMLoginResultEvent::~CIMLoginResultEvent() = default;
