#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>
#include <QStringList>

// The JIDs of the enterprise portal's built-in services (to-do, schedule, information report),
// as the portal service knows them. The message history reads them here to find those services'
// messages; the portal service installs itself while it lives. With none installed there are no
// portal services.
class KXCORE2_EXPORT IPortalServiceJids
{
public:
    virtual ~IPortalServiceJids();
    // The JID of the service of that JID type (10 to-do, 11 schedule, 12 information report);
    // empty when there is none.
    virtual QString portalServiceJID(int jidType) const = 0;
    // Every service's JID, in the service's own order.
    virtual QStringList allPortalServiceJIDs() const = 0;
};

class KXCORE2_EXPORT CPortalServiceJids
{
public:
    // Not owned; null removes it.
    static void install(IPortalServiceJids *source);
    // Removes the source only when it is the installed one.
    static void uninstall(IPortalServiceJids *source);
    static IPortalServiceJids *installed();

    static QString serviceJID(int jidType);
    static QStringList allServiceJIDs();
};
