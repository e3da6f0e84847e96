#pragma once

#include "session/json/KxJsonRules.h"

#include <json/json.h>

#include <QList>

#include <string>

// The reading rules of the service-number records on top of the shared ones.
namespace snjson {

// The 32-bit integer rule: a whole number within 32 bits as it is, a real within that range
// truncated toward zero, true as 1; false, a text, null, arrays, objects and numbers out of
// range give 0.
inline int32_t integer(const Json::Value &object, const char *key)
{
    return kxjson::number<int32_t>(object, key);
}

// Parses a whole document (comments allowed); false when it does not parse.
inline bool parse(const std::string &text, Json::Value &root)
{
    return CJsonParam::parseJson(text, root);
}

// The value to read: a JSON string is parsed as the document it holds (into storage); null when
// that text does not parse.
inline const Json::Value *document(const Json::Value &given, Json::Value &storage)
{
    if (!given.isString())
        return &given;
    return parse(given.asString(), storage) ? &storage : nullptr;
}

// Empties the list and refills it from an array, keeping the elements whose read succeeds. A
// missing member, null or a scalar gives an empty list; an object with members cannot be read.
template <typename Record> bool list(const Json::Value &array, QList<Record> &out)
{
    out.clear();
    if (array.isArray()) {
        for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
            Record record;
            if (record.getFromJson(array[i]))
                out.append(record);
        }
        return true;
    }
    return !(array.isObject() && !array.empty());
}

} // namespace snjson
