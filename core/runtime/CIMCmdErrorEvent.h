#pragma once

#include "runtime/CIMEvent.h"

#include <string>

// What both command-error events report about the failed command.
class KXCORE2_EXPORT CIMCmdErrorInfo
{
public:
    int getCommandId() const { return m_nCommandId; }
    void setCommandId(int id) { m_nCommandId = id; }
    int getErrorCode() const { return m_nErrorCode; }
    void setErrorCode(int code) { m_nErrorCode = code; }
    std::string getErrorMsg() const { return m_strErrorMsg; }
    void setErrorMsg(std::string msg) { m_strErrorMsg = std::move(msg); }
    int getCommandType() const { return m_nCommandType; }
    void setCommandType(int type) { m_nCommandType = type; }

private:
    int32_t m_nCommandId = 0;
    int32_t m_nErrorCode = 0;
    std::string m_strErrorMsg;
    int32_t m_nCommandType = 0;
};

// A command failed (type 1): the command's id and type, the error code and text, and the caller
// data the issuing code attached to the command.
class KXCORE2_EXPORT CIMCmdErrorEvent : public CIMEvent, public CIMCmdErrorInfo
{
public:
    CIMCmdErrorEvent()
        : CIMEvent(IMEVENT_CMD_ERROR)
    {
    }
    CIMCmdErrorEvent(const CIMCmdErrorEvent &other) = default;
    CIMCmdErrorEvent &operator=(const CIMCmdErrorEvent &other) = default;
    ~CIMCmdErrorEvent() override;

    std::string getUserParam() const { return m_strUserParam; }
    void setUserParam(std::string param) { m_strUserParam = std::move(param); }

private:
    std::string m_strUserParam;
};

// A command's reply carried an error that is shown to the user (type 2).
class KXCORE2_EXPORT CIMAlertCmdErrorEvent : public CIMEvent, public CIMCmdErrorInfo
{
public:
    CIMAlertCmdErrorEvent()
        : CIMEvent(IMEVENT_ALERT_CMD_ERROR)
    {
    }
    CIMAlertCmdErrorEvent(const CIMAlertCmdErrorEvent &other) = default;
    CIMAlertCmdErrorEvent &operator=(const CIMAlertCmdErrorEvent &other) = default;
    ~CIMAlertCmdErrorEvent() override;
};
