#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/CIMBaseCommand.h"

#include <json/json.h>

#include <string>

class CIMCmdBaseParam;

// A command sent as a JSON envelope over the message session.
class KXCORE2_EXPORT CIMTcpCommand : public CIMBaseCommand
{
public:
    CIMTcpCommand();
    // Takes ownership of param (may be null).
    CIMTcpCommand(ICmdResultHandler *handler, int commandType, CIMCmdBaseParam *param);
    // The command owns its param and a param cannot be cloned: a copy would delete it twice.
    CIMTcpCommand(const CIMTcpCommand &other) = delete;
    CIMTcpCommand &operator=(const CIMTcpCommand &other) = delete;
    ~CIMTcpCommand() override;

    // Stores the reply's "data" or "err" and reports it to a living handler. A command without
    // a handler keeps nothing.
    virtual void setResult(const Json::Value &value);
    virtual void setError(int code, const QString &message);
    virtual std::string getMethodName();
    virtual std::string getModuleName();

    CIMCmdBaseParam *getParam() const { return m_pParam; }
    Json::Value &getResult() { return m_result; }
    bool isError() const { return m_bError; }
    void setIsError(bool error) { m_bError = error; }

    // The text handed to the session: the envelope {"cid","data","sid","sq"}, or for a command
    // carrying its own envelope, its param's text (empty without a param).
    std::string buildSendText();

private:
    CIMCmdBaseParam *m_pParam; // owned
    bool m_bError;
    Json::Value m_result;
};
