#pragma once

#include "session/json/KxJsonRules.h"

// The team records read with the shared rules; the field walker of the team records adds to it.
namespace teamjson {
using namespace kxjson;
} // namespace teamjson
