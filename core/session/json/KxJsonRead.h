#pragma once

#include <json/json.h>

#include <string>

// Member readers with the library's own conversions (they throw where the library throws);
// used inside getFromJson implementations, which catch.
namespace kxjson {

inline const Json::Value &member(const Json::Value &object, const char *key)
{
    return object[key];
}

inline std::string text(const Json::Value &object, const char *key)
{
    return object[key].asString();
}

inline int integer(const Json::Value &object, const char *key)
{
    return object[key].asInt();
}

// Reads a list of texts from an array member; a missing member gives an empty list.
template <typename List> void textList(const Json::Value &object, const char *key, List &out)
{
    const Json::Value &array = object[key];
    for (Json::ArrayIndex i = 0; i < array.size(); ++i)
        out.push_back(array[i].asString());
}

} // namespace kxjson
