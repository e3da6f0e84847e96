/*
 * Keeps the one installed host in an atomic pointer, with static shorthands that give null or an
 * empty string while there is none. The pointer does not own the host, so a host has to uninstall
 * itself before it is destroyed.
 */
#include "models/people/IPeopleHost.h"

#include "store/CUserAccount.h"

#include <atomic>

namespace {
std::atomic<IPeopleHost *> g_pHost{nullptr};
} // namespace

IPeopleHost::~IPeopleHost() = default;

void IPeopleHost::peopleCardNames(const QStringList &userIds, QHash<QString, QString> &names) const
{
    for (const QString &id : userIds) {
        QString name;
        if (peopleCardName(id, false, name))
            names.insert(id, name);
    }
}

void IPeopleHost::install(IPeopleHost *host)
{
    g_pHost = host;
}

void IPeopleHost::uninstall(IPeopleHost *host)
{
    // A failed exchange writes the current host into its first argument, hence the local copy. A
    // late uninstall by an old host leaves its successor in place.
    IPeopleHost *expected = host;
    g_pHost.compare_exchange_strong(expected, nullptr);
}

IPeopleHost *IPeopleHost::installed()
{
    return g_pHost;
}

CUserAccount *IPeopleHost::account()
{
    // Read once, so that the null test and the call use the same pointer.
    IPeopleHost *host = g_pHost;
    return host ? host->peopleAccount() : nullptr;
}

QString IPeopleHost::userId()
{
    CUserAccount *a = account();
    return a ? a->getUserId() : QString();
}

QString IPeopleHost::resString(const QString &key)
{
    IPeopleHost *host = g_pHost;
    return host ? host->peopleResString(key) : QString();
}
