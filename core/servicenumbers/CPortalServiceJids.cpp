/*
 * Keeps one process-wide pointer to the installed source and forwards both queries to it,
 * answering empty when there is none.
 */
#include "servicenumbers/CPortalServiceJids.h"

#include <QAtomicPointer>

IPortalServiceJids::~IPortalServiceJids() = default;

namespace {
QAtomicPointer<IPortalServiceJids> g_source;
} // namespace

void CPortalServiceJids::install(IPortalServiceJids *source)
{
    g_source.storeRelease(source);
}

void CPortalServiceJids::uninstall(IPortalServiceJids *source)
{
    // Compare and swap, so a source that was already replaced cannot remove its successor.
    g_source.testAndSetOrdered(source, nullptr);
}

IPortalServiceJids *CPortalServiceJids::installed()
{
    return g_source.loadAcquire();
}

QString CPortalServiceJids::serviceJID(int jidType)
{
    // Read once, so the test and the call use the same pointer.
    const IPortalServiceJids *source = installed();
    return source ? source->portalServiceJID(jidType) : QString();
}

QStringList CPortalServiceJids::allServiceJIDs()
{
    const IPortalServiceJids *source = installed();
    return source ? source->allPortalServiceJIDs() : QStringList();
}
