#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

class CIMSNModel;
class CSystemSettings;
class CZevService;

// What the service-number model and the portal service need of the model hub, asked at each
// call: the installation settings, the signed-in user and the folders. The hub installs itself
// while it lives; tests install a small fake.
class KXCORE2_EXPORT IServiceNumberHost
{
public:
    virtual ~IServiceNumberHost();
    // Null while the hub has no settings.
    virtual const CSystemSettings *snSettings() const = 0;
    virtual QString snUserId() const = 0;
    // The password kept in memory since the login.
    virtual QString snPassword() const = 0;
    // The signed-in user's folder, ending in '/'.
    virtual QString snUserHomePath() const = 0;
    // The vCard folder, ending in '/'.
    virtual QString snVCardPath() const = 0;
    // The display text of a JID whose kind is not known (a card from the directory database).
    virtual QString snDisplayName(const QString &jid) const = 0;
    // The hub's service-number model (null before its initialisation) and portal service.
    virtual CIMSNModel *snModel() const = 0;
    virtual CZevService *snZevService() const = 0;

    // The host the service-number handler reaches; null removes it.
    static void install(IServiceNumberHost *host);
    // Removes the host only when it is the installed one.
    static void uninstall(IServiceNumberHost *host);
    static IServiceNumberHost *installed();
    // The installed host's model, or null.
    static CIMSNModel *model();
};
