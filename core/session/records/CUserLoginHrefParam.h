#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <QList>

#include <string>

// One login link of the app-management service.
class KXCORE2_EXPORT CUserLoginHrefItemParam : public CIMCmdBaseParam
{
public:
    CUserLoginHrefItemParam();
    CUserLoginHrefItemParam(const CUserLoginHrefItemParam &other);
    CUserLoginHrefItemParam &operator=(const CUserLoginHrefItemParam &other);
    ~CUserLoginHrefItemParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getHrefContent() const { return m_strHrefContent; }
    void setHrefContent(const std::string &content) { m_strHrefContent = content; }
    std::string getHrefName() const { return m_strHrefName; }
    void setHrefName(std::string name) { m_strHrefName = name; }

private:
    std::string m_strHrefContent;
    std::string m_strHrefName;
};

// The login links; the JSON value itself is the array of links.
class KXCORE2_EXPORT CUserLoginHrefParam : public CIMCmdBaseParam
{
public:
    CUserLoginHrefParam();
    CUserLoginHrefParam(const CUserLoginHrefParam &other);
    CUserLoginHrefParam &operator=(const CUserLoginHrefParam &other);
    ~CUserLoginHrefParam() override;

    // Appends the links of an array (the list is not emptied first).
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    QList<CUserLoginHrefItemParam> getHrefInfos() const { return m_hrefInfos; }
    void setHrefInfos(QList<CUserLoginHrefItemParam> infos) { m_hrefInfos = infos; }

private:
    QList<CUserLoginHrefItemParam> m_hrefInfos;
};
