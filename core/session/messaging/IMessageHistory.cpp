#include "session/messaging/IMessageHistory.h"

namespace {
IMessageHistory *g_history = nullptr;
}

IMessageHistory::~IMessageHistory()
{
    if (g_history == this)
        g_history = nullptr;
}

void IMessageHistory::setInstance(IMessageHistory *history)
{
    g_history = history;
}

IMessageHistory *IMessageHistory::instance()
{
    return g_history;
}
