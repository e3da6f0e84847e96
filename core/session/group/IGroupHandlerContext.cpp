/*
 * Holds one process-wide pointer to the installed context and reaches the team model through it.
 * The context is not owned, so it must be uninstalled before it is destroyed.
 */
#include "session/group/IGroupHandlerContext.h"

#include <atomic>

namespace {
std::atomic<IGroupHandlerContext *> g_pContext { nullptr };
} // namespace

IGroupHandlerContext::~IGroupHandlerContext() = default;

void IGroupHandlerContext::install(IGroupHandlerContext *context)
{
    g_pContext = context;
}

void IGroupHandlerContext::uninstall(IGroupHandlerContext *context)
{
    IGroupHandlerContext *expected = context;
    // Compares and clears in one step, so a context installed in the meantime by another thread
    // stays.
    g_pContext.compare_exchange_strong(expected, nullptr);
}

IGroupHandlerContext *IGroupHandlerContext::installed()
{
    return g_pContext;
}

CIMGroupModel *IGroupHandlerContext::model()
{
    // Read once, so the null check and the call use the same pointer even if another thread
    // uninstalls in between.
    IGroupHandlerContext *context = g_pContext;
    return context ? context->groupModel() : nullptr;
}
