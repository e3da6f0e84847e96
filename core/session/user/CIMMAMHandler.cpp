#include "session/user/CIMMAMHandler.h"

#include "session/command/CIMBaseCommand.h"

CIMMAMHandler::CIMMAMHandler() = default;
CIMMAMHandler::~CIMMAMHandler() = default;

// Both handlers take no result of any command: a result of type 207 is looked at and dropped
// like every other.
void CIMMAMHandler::OnCmdComplete(CIMBaseCommand *) {}
void CIMMAMHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

CIMZevHandler::CIMZevHandler() = default;
CIMZevHandler::~CIMZevHandler() = default;

void CIMZevHandler::OnCmdComplete(CIMBaseCommand *) {}
void CIMZevHandler::OnCmdError(int, const QString &, CIMBaseCommand *) {}

CIMZevEvent::CIMZevEvent()
    : CIMBaseEvent(IMEVENT_ZEV)
{
}
CIMZevEvent::~CIMZevEvent() = default;
