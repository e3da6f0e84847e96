/*
 * A holder for four texts, the sender, the sender's app, the team and the linked item, that
 * getFromJson or the setters fill and toJson writes out.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <string>

// Data of the command that links a team to a task-management item.
class KXCORE2_EXPORT CUpdateTeamTaskmngParam : public CIMCmdBaseParam
{
public:
    CUpdateTeamTaskmngParam();
    CUpdateTeamTaskmngParam(const CUpdateTeamTaskmngParam &other);
    CUpdateTeamTaskmngParam &operator=(const CUpdateTeamTaskmngParam &other);
    ~CUpdateTeamTaskmngParam() override;

    // Gives true once all four texts were read; after false the object can mix old and new texts,
    // so discard it or read it again.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &from) { m_strFrom = from; }
    std::string getFromApp() const { return m_strFromApp; }
    void setFromApp(const std::string &app) { m_strFromApp = app; }
    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &id) { m_strTeamId = id; }
    std::string getTaskmngId() const { return m_strTaskmngId; }
    void setTaskmngId(const std::string &id) { m_strTaskmngId = id; }

private:
    std::string m_strFrom;
    std::string m_strFromApp;
    std::string m_strTeamId;
    std::string m_strTaskmngId;
};
