/*
 * Keeps the destructors of both command-error events out of line.
 */
#include "runtime/CIMCmdErrorEvent.h"

CIMCmdErrorEvent::~CIMCmdErrorEvent() = default;

CIMAlertCmdErrorEvent::~CIMAlertCmdErrorEvent() = default;
