/*
 * Holds the one process-wide context pointer, atomic so that threads can read it while it is
 * replaced; the context is not owned here.
 */
#include "session/teamservices/ITeamServiceContext.h"

#include <atomic>

namespace {
std::atomic<ITeamServiceContext *> g_pContext{nullptr};
} // namespace

ITeamServiceContext::~ITeamServiceContext() = default;

void ITeamServiceContext::install(ITeamServiceContext *context)
{
    g_pContext = context;
}

void ITeamServiceContext::uninstall(ITeamServiceContext *context)
{
    // A failed exchange writes the current pointer into its first argument, so a local copy is
    // passed.
    ITeamServiceContext *expected = context;
    g_pContext.compare_exchange_strong(expected, nullptr);
}

ITeamServiceContext *ITeamServiceContext::installed()
{
    return g_pContext;
}
