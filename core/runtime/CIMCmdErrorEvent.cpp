#include "CIMCmdErrorEvent.h"

CIMCmdErrorEvent::~CIMCmdErrorEvent() = default;

CIMAlertCmdErrorEvent::~CIMAlertCmdErrorEvent() = default;
