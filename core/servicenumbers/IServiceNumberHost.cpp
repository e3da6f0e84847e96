/*
 * Keeps one atomic pointer to a host it does not own; a host must be uninstalled before it is
 * destroyed, since model() calls through the pointer.
 */
#include "servicenumbers/IServiceNumberHost.h"

#include <QAtomicPointer>

namespace {
QAtomicPointer<IServiceNumberHost> g_host;
} // namespace

IServiceNumberHost::~IServiceNumberHost() = default;

void IServiceNumberHost::install(IServiceNumberHost *host)
{
    g_host.storeRelease(host);
}

void IServiceNumberHost::uninstall(IServiceNumberHost *host)
{
    // Compares and clears in one atomic step, so an old host leaving late cannot remove its
    // successor.
    g_host.testAndSetOrdered(host, nullptr);
}

IServiceNumberHost *IServiceNumberHost::installed()
{
    return g_host.loadAcquire();
}

CIMSNModel *IServiceNumberHost::model()
{
    const IServiceNumberHost *host = installed();
    return host ? host->snModel() : nullptr;
}
