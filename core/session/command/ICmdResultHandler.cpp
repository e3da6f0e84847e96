#include "session/command/ICmdResultHandler.h"

QList<ICmdResultHandler *> ICmdResultHandler::m_listAllHandlers;

ICmdResultHandler::ICmdResultHandler()
{
    if (!m_listAllHandlers.contains(this))
        m_listAllHandlers.append(this);
}

ICmdResultHandler::ICmdResultHandler(const ICmdResultHandler &)
{
    // A copy is a handler of its own and must be known as alive too.
    if (!m_listAllHandlers.contains(this))
        m_listAllHandlers.append(this);
}

ICmdResultHandler &ICmdResultHandler::operator=(const ICmdResultHandler &)
{
    return *this;
}

ICmdResultHandler::~ICmdResultHandler()
{
    m_listAllHandlers.removeAll(this);
}

bool ICmdResultHandler::IsHandlerValid(ICmdResultHandler *handler)
{
    return handler && m_listAllHandlers.contains(handler);
}
