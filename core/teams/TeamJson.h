#pragma once

#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <string>

// Reading and writing rules shared by the JSON records of teams. Servers send numbers as
// texts and texts as numbers; these rules decide, per field kind, what is taken.
namespace teamjson {

// Only an object or null can be read; anything else stops the read.
inline bool readable(const Json::Value &value)
{
    return value.isObject() || value.isNull();
}

// A string as it is, a number as its decimal text, a boolean as "true"/"false"; anything else
// (missing, null, array, object) is empty.
inline std::string text(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return std::string();
    const Json::Value &v = object[key];
    if (v.isString() || v.isNumeric() || v.isBool())
        return v.asString();
    return std::string();
}

// Integer reader: whole numbers in range or decimal texts; anything else leaves out unchanged.
template <typename T> void integer(const Json::Value &object, const char *key, T &out)
{
    if (!object.isObject())
        return;
    int n = 0;
    if (CJsonParam::getInt(object[key], n))
        out = static_cast<T>(n);
}

// true/false, or a number that is not 0; a text, null or a missing member is false.
inline bool boolean(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return false;
    const Json::Value &v = object[key];
    if (v.isBool())
        return v.asBool();
    if (v.isNumeric())
        return v.asDouble() != 0.0;
    return false;
}

// A JSON value member copied as it is; missing gives null.
inline Json::Value value(const Json::Value &object, const char *key)
{
    return object.isObject() ? object[key] : Json::Value();
}

} // namespace teamjson
