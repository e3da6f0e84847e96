/*
 * Converts a list of links, each a content text and a name, between JSON and records. The list
 * class handles the array and hands each element to an item object for its two texts. Reading is
 * tolerant: neither a value that is no array nor a malformed element makes the list fail.
 */
#include "session/records/CUserLoginHrefParam.h"

#include "session/json/KxJsonRead.h"

CUserLoginHrefItemParam::CUserLoginHrefItemParam() = default;
CUserLoginHrefItemParam::CUserLoginHrefItemParam(const CUserLoginHrefItemParam &other) = default;
CUserLoginHrefItemParam &CUserLoginHrefItemParam::operator=(const CUserLoginHrefItemParam &other) = default;
CUserLoginHrefItemParam::~CUserLoginHrefItemParam() = default;

bool CUserLoginHrefItemParam::getFromJson(const Json::Value &value)
{
    try {
        m_strHrefContent = kxjson::text(value, "hrefContent");
        m_strHrefName = kxjson::text(value, "hrefName");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Adds its two keys to the value it is given, so the caller supplies an object.
void CUserLoginHrefItemParam::toJson(Json::Value &value)
{
    value["hrefContent"] = m_strHrefContent;
    value["hrefName"] = m_strHrefName;
}

CUserLoginHrefParam::CUserLoginHrefParam() = default;
CUserLoginHrefParam::CUserLoginHrefParam(const CUserLoginHrefParam &other) = default;
CUserLoginHrefParam &CUserLoginHrefParam::operator=(const CUserLoginHrefParam &other) = default;
CUserLoginHrefParam::~CUserLoginHrefParam() = default;

// Appends without clearing: reading two links into a record that holds one gives three.
bool CUserLoginHrefParam::getFromJson(const Json::Value &value)
{
    try {
        // Null or another non-array counts as "no links": true, with the list unchanged.
        if (!value.isArray())
            return true;
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            CUserLoginHrefItemParam item;
            // The result is ignored on purpose, so three elements with a bad second one still give
            // three items and positions match the array.
            item.getFromJson(value[i]); // a malformed link still takes its place
            m_hrefInfos.append(item);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CUserLoginHrefParam::toJson(Json::Value &value)
{
    // Replaces whatever the value held; an empty list is thus written as [] and not as null.
    value = Json::Value(Json::arrayValue);
    for (CUserLoginHrefItemParam &item : m_hrefInfos) {
        Json::Value link(Json::objectValue);
        item.toJson(link);
        value.append(link);
    }
}
