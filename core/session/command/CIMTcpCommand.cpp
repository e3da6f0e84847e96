/*
 * Carries one request for the message session, from its parameter object to the JSON text and back
 * to the result handler. The command type determines the module and method names and whether the
 * parameter brings its own envelope. setResult or setError later hands the outcome to the handler,
 * if it is still alive.
 */
#include "session/command/CIMTcpCommand.h"

#include "session/command/CIMCommandTypes.h"
#include "session/command/ICmdResultHandler.h"
#include "session/json/CJsonParam.h"

CIMTcpCommand::CIMTcpCommand() : CIMTcpCommand(nullptr, 0, nullptr) {}

CIMTcpCommand::CIMTcpCommand(ICmdResultHandler *handler, int commandType, CIMCmdBaseParam *param)
    : CIMBaseCommand(handler, commandType), m_pParam(param), m_bError(false)
{
    setExecType(CMD_EXEC_TCP);
}

CIMTcpCommand::~CIMTcpCommand()
{
    // Deleting a null pointer does nothing, so a command without a param needs no check.
    delete m_pParam;
}

void CIMTcpCommand::setResult(const Json::Value &value)
{
    if (!getResultHandler())
        return;
    // Stored before the callback, because the handler reads the reply through getResult().
    m_result = value;
    if (ICmdResultHandler *handler = liveResultHandler())
        handler->OnCmdComplete(this);
}

void CIMTcpCommand::setError(int code, const QString &message)
{
    if (ICmdResultHandler *handler = liveResultHandler())
        handler->OnCmdError(code, message, this);
}

std::string CIMTcpCommand::getMethodName()
{
    return CIMCommandTypes::methodName(getCommandType());
}

std::string CIMTcpCommand::getModuleName()
{
    return CIMCommandTypes::moduleName(getCommandType());
}

std::string CIMTcpCommand::buildSendText()
{
    if (CIMCommandTypes::isOwnEnvelope(getCommandType()))
        return m_pParam ? m_pParam->toJsonString() : std::string();
    // With module "m", method "f", id 7 and no param, the envelope holds sid "m", cid "f", sq 7
    // and data null.
    Json::Value envelope(Json::objectValue);
    envelope["sid"] = getModuleName();
    envelope["cid"] = getMethodName();
    envelope["sq"] = Json::Value(static_cast<Json::UInt>(getCommandId()));
    Json::Value data; // null without a param
    if (m_pParam)
        m_pParam->toJson(data);
    envelope["data"] = data;
    return CJsonParam::JsonObjToString(envelope);
}
