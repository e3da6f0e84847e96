#pragma once

#include "KxTestJson.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <string>

namespace teamtest {

using kxtest::parseJson;

// The compact text a record writes into a fresh object: what goes on the wire.
inline std::string wire(CJsonParam &record)
{
    Json::Value v(Json::objectValue);
    record.toJson(v);
    return CJsonParam::JsonObjToString(v);
}

// A JSON text in the writer's own compact form (members in the library's order).
inline std::string compact(const std::string &text)
{
    return CJsonParam::JsonObjToString(parseJson(text));
}

} // namespace teamtest
