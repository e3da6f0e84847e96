/*
 * Holds one share card as plain fields, filled by getFromJson or the setters and written out by
 * toJson. Nothing checks the fields against each other, so a card may be half filled. A new field
 * needs a member here and a line in both JSON methods, while the defaulted copy operations pick it
 * up by themselves.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// A share card: a link to an article or a page.
class KXCORE2_EXPORT CMessageShare : public CIMCmdBaseParam
{
public:
    CMessageShare();
    CMessageShare(const CMessageShare &other);
    CMessageShare &operator=(const CMessageShare &other);
    ~CMessageShare() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // The text getters return copies, so changing a returned text leaves the card as it was;
    // changes go through the setters.
    std::string getTitle() const { return m_strTitle; }
    void setTitle(const std::string &v) { m_strTitle = v; }
    std::string getSubTitle() const { return m_strSubTitle; }
    void setSubTitle(const std::string &v) { m_strSubTitle = v; }
    std::string getAction() const { return m_strAction; }
    void setAction(const std::string &v) { m_strAction = v; }
    std::string getWidgetId() const { return m_strWidgetId; }
    void setWidgetId(const std::string &v) { m_strWidgetId = v; }
    std::string getWidgetExtra() const { return m_strWidgetExtra; }
    void setWidgetExtra(const std::string &v) { m_strWidgetExtra = v; }
    std::string getUrl() const { return m_strUrl; }
    void setUrl(const std::string &v) { m_strUrl = v; }
    std::string getImageUrl() const { return m_strImageUrl; }
    void setImageUrl(const std::string &v) { m_strImageUrl = v; }
    // Both numbers are plain int32_t values that the setters store without a range check.
    int32_t getActionType() const { return m_nActionType; }
    void setActionType(int32_t v) { m_nActionType = v; }
    int32_t getShareRange() const { return m_nShareRange; }
    void setShareRange(int32_t v) { m_nShareRange = v; }
    std::string getSharePageTitle() const { return m_strSharePageTitle; }
    void setSharePageTitle(const std::string &v) { m_strSharePageTitle = v; }
    std::string getSid() const { return m_strSid; }
    void setSid(const std::string &v) { m_strSid = v; }

private:
    std::string m_strTitle;
    std::string m_strSubTitle;
    std::string m_strAction;
    std::string m_strWidgetId;
    std::string m_strWidgetExtra;
    std::string m_strUrl;
    std::string m_strImageUrl;
    // The initial 0 matters: the defaulted constructor would leave a bare integer indeterminate,
    // while the strings start empty by themselves.
    int32_t m_nActionType = 0;
    int32_t m_nShareRange = 0;
    std::string m_strSharePageTitle;
    std::string m_strSid;
};
