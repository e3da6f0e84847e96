/*
 * Copies a share card field by field between its members and a JSON object, using the same eleven
 * keys in both directions.
 */
#include "session/messages/CMessageShare.h"

#include "session/messages/MessageJson.h"

CMessageShare::CMessageShare() = default;
CMessageShare::CMessageShare(const CMessageShare &other) = default;
CMessageShare &CMessageShare::operator=(const CMessageShare &other) = default;
CMessageShare::~CMessageShare() = default;

bool CMessageShare::getFromJson(const Json::Value &value)
{
    // Checked before the first assignment, so a refused value leaves the card unchanged. Once
    // accepted, every field is overwritten, and nothing of an earlier card remains.
    if (!kxjson::readable(value))
        return false;
    m_strTitle = kxjson::text(value, "title");
    m_strSubTitle = kxjson::text(value, "subTitle");
    m_strAction = kxjson::text(value, "action");
    m_strWidgetId = kxjson::text(value, "widgetId");
    m_strWidgetExtra = kxjson::text(value, "widgetExtra");
    m_strUrl = kxjson::text(value, "url");
    m_strImageUrl = kxjson::text(value, "imageUrl");
    m_nActionType = kxjson::number<int32_t>(value, "actionType");
    m_nShareRange = kxjson::number<int32_t>(value, "shareRange");
    m_strSharePageTitle = kxjson::text(value, "sharePageTitle");
    m_strSid = kxjson::text(value, "sid");
    return true;
}

// Writes all keys, also for empty texts and zero numbers, so a default card still yields the full
// set. Other members already in value are left alone, which lets a caller add its own.
void CMessageShare::toJson(Json::Value &value)
{
    value["title"] = m_strTitle;
    value["subTitle"] = m_strSubTitle;
    value["action"] = m_strAction;
    value["widgetId"] = m_strWidgetId;
    value["widgetExtra"] = m_strWidgetExtra;
    value["url"] = m_strUrl;
    value["imageUrl"] = m_strImageUrl;
    value["actionType"] = m_nActionType;
    value["shareRange"] = m_nShareRange;
    value["sharePageTitle"] = m_strSharePageTitle;
    value["sid"] = m_strSid;
}
