#pragma once

#include <json/json.h>

#include <cstdint>
#include <limits>
#include <string>

// Non-throwing member readers for records read from peers. Servers send numbers as texts and
// texts as numbers; each reader decides, per field kind, what is taken and never throws, so a
// malformed member costs only that member. Lenient 32-bit integers are CJsonParam::getInt's.
namespace jsonrules {

// Only an object or null can be read; anything else stops the read.
inline bool readable(const Json::Value &value)
{
    return value.isObject() || value.isNull();
}

// A member of an object; null when missing or when the value is no object.
inline const Json::Value &member(const Json::Value &object, const char *key)
{
    static const Json::Value null;
    if (!object.isObject())
        return null;
    const Json::Value *found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : null;
}

// A string as it is, a number as its decimal text, a boolean as "true"/"false"; anything else
// (null, array, object) is empty.
inline std::string text(const Json::Value &value)
{
    if (value.isString() || value.isNumeric() || value.isBool())
        return value.asString();
    return std::string();
}

inline std::string text(const Json::Value &object, const char *key)
{
    return text(member(object, key));
}

// A number as a 64-bit integer, a fraction cut towards zero; a text, anything else or a number
// outside the range gives 0.
inline int64_t int64(const Json::Value &value)
{
    if (value.isInt64())
        return value.asInt64();
    if (value.isDouble() && !value.isUInt64()) {
        const double d = value.asDouble();
        // 2^63 itself is out of range; every double below it converts.
        if (d > -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<int64_t>(d);
    }
    return 0;
}

inline int64_t int64(const Json::Value &object, const char *key)
{
    return int64(member(object, key));
}

// The unsigned form: a number from 0 to 2^64-1, a fraction cut; a negative number, a text or
// anything else gives 0.
inline uint64_t uint64(const Json::Value &value)
{
    if (value.isUInt64())
        return value.asUInt64();
    if (value.isDouble() && !value.isInt64()) {
        const double d = value.asDouble();
        if (d >= 0.0 && d < 18446744073709551616.0)
            return static_cast<uint64_t>(d);
    }
    return 0;
}

inline uint64_t uint64(const Json::Value &object, const char *key)
{
    return uint64(member(object, key));
}

// A whole 32-bit number: a fraction is cut towards zero; a text, anything else or a number
// outside the signed 32-bit range gives 0.
inline int32_t whole(const Json::Value &value)
{
    const int64_t n = int64(value);
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(n);
}

inline int32_t whole(const Json::Value &object, const char *key)
{
    return whole(member(object, key));
}

// true/false, or a number that is not 0; a text, null or anything else is false.
inline bool boolean(const Json::Value &value)
{
    if (value.isBool())
        return value.asBool();
    if (value.isNumeric())
        return value.asDouble() != 0.0;
    return false;
}

inline bool boolean(const Json::Value &object, const char *key)
{
    return boolean(member(object, key));
}

// Appends each element of an array member as text (see text()); nothing when it is no array.
template <typename List> void textList(const Json::Value &object, const char *key, List &out)
{
    const Json::Value &array = member(object, key);
    if (!array.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i)
        out.push_back(text(array[i]));
}

} // namespace jsonrules
