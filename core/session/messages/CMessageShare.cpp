#include "session/messages/CMessageShare.h"

#include "session/messages/MessageJson.h"

CMessageShare::CMessageShare() = default;
CMessageShare::CMessageShare(const CMessageShare &other) = default;
CMessageShare &CMessageShare::operator=(const CMessageShare &other) = default;
CMessageShare::~CMessageShare() = default;

bool CMessageShare::getFromJson(const Json::Value &value)
{
    if (!teamjson::readable(value))
        return false;
    m_strTitle = teamjson::text(value, "title");
    m_strSubTitle = teamjson::text(value, "subTitle");
    m_strAction = teamjson::text(value, "action");
    m_strWidgetId = teamjson::text(value, "widgetId");
    m_strWidgetExtra = teamjson::text(value, "widgetExtra");
    m_strUrl = teamjson::text(value, "url");
    m_strImageUrl = teamjson::text(value, "imageUrl");
    m_nActionType = teamjson::number<int32_t>(value, "actionType");
    m_nShareRange = teamjson::number<int32_t>(value, "shareRange");
    m_strSharePageTitle = teamjson::text(value, "sharePageTitle");
    m_strSid = teamjson::text(value, "sid");
    return true;
}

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
