#pragma once

#include "session/json/CJsonParam.h"
#include "session/json/KxJsonNumber32.h"

#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

// Non-throwing reading rules shared by the JSON records of every subsystem. Servers send numbers
// as texts and texts as numbers; these rules decide, per field kind, what is taken.
namespace kxjson {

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

// The integer rule over both 32-bit ranges, for a field that keeps the form it was sent in.
inline void integer(const Json::Value &object, const char *key, Number32 &out)
{
    if (object.isObject())
        out.read(object[key]);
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

// The text rule for one value (a list element): a string as it is, a number as its decimal
// text, a boolean as "true"/"false"; anything else is empty.
inline std::string textOf(const Json::Value &v)
{
    if (v.isString() || v.isNumeric() || v.isBool())
        return v.asString();
    return std::string();
}

// Plain number reader: a JSON number with any fraction cut off, a boolean as 0 or 1. Anything
// else gives 0: a numeric text, null, a missing member, and a number the field cannot hold.
template <typename T> T numberOf(const Json::Value &v)
{
    static_assert(std::is_integral<T>::value, "plain numbers are integers");
    using Limits = std::numeric_limits<T>;
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (!v.isNumeric())
        return 0;
    if (v.isInt64()) {
        const Json::Int64 n = v.asInt64();
        if (n < 0)
            return Limits::is_signed && n >= static_cast<Json::Int64>(Limits::min())
                ? static_cast<T>(n)
                : 0;
        return static_cast<Json::UInt64>(n) <= static_cast<Json::UInt64>(Limits::max())
            ? static_cast<T>(n)
            : 0;
    }
    if (v.isUInt64()) {
        const Json::UInt64 n = v.asUInt64();
        return n <= static_cast<Json::UInt64>(Limits::max()) ? static_cast<T>(n) : 0;
    }
    // A fraction, or a whole number beyond 64 bits: compare in double, where the bounds
    // (powers of two) are exact.
    const double d = std::trunc(v.asDouble());
    const double upper = std::ldexp(1.0, Limits::digits);
    const double lower = Limits::is_signed ? -upper : 0.0;
    return d >= lower && d < upper ? static_cast<T>(d) : 0;
}

template <typename T> T number(const Json::Value &object, const char *key)
{
    return object.isObject() ? numberOf<T>(object[key]) : 0;
}

} // namespace kxjson
