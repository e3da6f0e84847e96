/*
 * Keeps the destructors of the two event base classes out of line.
 */
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEvent.h"

CIMEvent::~CIMEvent() = default;

CIMBaseEvent::~CIMBaseEvent() = default;
