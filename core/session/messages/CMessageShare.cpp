#include "session/messages/CMessageShare.h"

#include "session/json/KxJsonRules.h"

CMessageShare::CMessageShare() = default;
CMessageShare::CMessageShare(const CMessageShare &other) = default;
CMessageShare &CMessageShare::operator=(const CMessageShare &other) = default;
CMessageShare::~CMessageShare() = default;

bool CMessageShare::getFromJson(const Json::Value &value)
{
    if (!jsonrules::readable(value))
        return false;
    m_strTitle = jsonrules::text(value, "title");
    m_strSubTitle = jsonrules::text(value, "subTitle");
    m_strAction = jsonrules::text(value, "action");
    m_strWidgetId = jsonrules::text(value, "widgetId");
    m_strWidgetExtra = jsonrules::text(value, "widgetExtra");
    m_strUrl = jsonrules::text(value, "url");
    m_strImageUrl = jsonrules::text(value, "imageUrl");
    m_nActionType = jsonrules::whole(value, "actionType");
    m_nShareRange = jsonrules::whole(value, "shareRange");
    m_strSharePageTitle = jsonrules::text(value, "sharePageTitle");
    m_strSid = jsonrules::text(value, "sid");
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
