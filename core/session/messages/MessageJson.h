#pragma once

#include "session/json/KxJsonRules.h"

#include <json/json.h>

#include <list>
#include <string>

// The helpers the message records add to the team reading rules (teamjson), which they share:
// a member without a copy, a list of texts read and written.
namespace msgjson {

// A member of an object; null when missing or when the value is no object.
inline const Json::Value &member(const Json::Value &object, const char *key)
{
    static const Json::Value null;
    return object.isObject() ? object[key] : null;
}

// Appends each element of an array by the text rule; nothing when it is no array.
inline void textsOf(const Json::Value &array, std::list<std::string> &out)
{
    if (!array.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i)
        out.push_back(kxjson::textOf(array[i]));
}

// The same for an array member.
inline void texts(const Json::Value &object, const char *key, std::list<std::string> &out)
{
    textsOf(member(object, key), out);
}

// A JSON array of the texts, in order (an empty array for none).
template <typename List> Json::Value textArray(const List &texts)
{
    Json::Value array(Json::arrayValue);
    for (const auto &text : texts)
        array.append(text);
    return array;
}

} // namespace msgjson
