/*
 * Keeps the state common to all commands, above all the link to the handler that wants the result.
 * The link is held as a pointer and as a sequence number, and both must change together.
 */
#include "session/command/CIMBaseCommand.h"

#include "session/command/ICmdResultHandler.h"

CIMBaseCommand::CIMBaseCommand() : CIMBaseCommand(nullptr, 0) {}

CIMBaseCommand::CIMBaseCommand(ICmdResultHandler *handler, int commandType)
    : m_nCommandId(0)
    , m_nCommandType(commandType)
    , m_eExecType(CMD_EXEC_BASE)
    , m_pResultHandler(handler)
    , m_nResultHandlerSeq(handler ? handler->getHandlerSeq() : 0)
{
}

CIMBaseCommand::CIMBaseCommand(const CIMBaseCommand &other) = default;
CIMBaseCommand &CIMBaseCommand::operator=(const CIMBaseCommand &other) = default;
CIMBaseCommand::~CIMBaseCommand() = default;

void CIMBaseCommand::setResultHandler(ICmdResultHandler *handler)
{
    m_pResultHandler = handler;
    m_nResultHandlerSeq = handler ? handler->getHandlerSeq() : 0;
}

ICmdResultHandler *CIMBaseCommand::liveResultHandler() const
{
    return ICmdResultHandler::FindHandler(m_nResultHandlerSeq);
}
