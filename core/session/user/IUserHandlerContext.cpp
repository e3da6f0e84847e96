/*
 * Holds the one installed context in a process-wide atomic pointer, which installed() hands out.
 */
#include "session/user/IUserHandlerContext.h"

#include <atomic>

namespace {
std::atomic<IUserHandlerContext *> g_pContext{nullptr};
} // namespace

IUserHandlerContext::~IUserHandlerContext() = default;

void IUserHandlerContext::install(IUserHandlerContext *context)
{
    g_pContext = context;
}

void IUserHandlerContext::uninstall(IUserHandlerContext *context)
{
    IUserHandlerContext *expected = context;
    // On a mismatch the exchange overwrites expected, hence the local copy.
    g_pContext.compare_exchange_strong(expected, nullptr);
}

IUserHandlerContext *IUserHandlerContext::installed()
{
    return g_pContext;
}
