#include "CIMBaseEvent.h"
#include "CIMEvent.h"

CIMEvent::~CIMEvent() = default;

CIMBaseEvent::~CIMBaseEvent() = default;
