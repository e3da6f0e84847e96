#include "session/command/CIMBaseCommand.h"

CIMBaseCommand::CIMBaseCommand() : CIMBaseCommand(nullptr, 0) {}

CIMBaseCommand::CIMBaseCommand(ICmdResultHandler *handler, int commandType)
    : m_nCommandId(0), m_nCommandType(commandType), m_eExecType(CMD_EXEC_BASE),
      m_pResultHandler(handler)
{
}

CIMBaseCommand::CIMBaseCommand(const CIMBaseCommand &other) = default;
CIMBaseCommand &CIMBaseCommand::operator=(const CIMBaseCommand &other) = default;
CIMBaseCommand::~CIMBaseCommand() = default;
