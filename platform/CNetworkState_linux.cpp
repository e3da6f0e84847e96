/*
 * Decides whether the machine is online by copying the flags and addresses of its network
 * interfaces into plain records and testing those, without sending anything.
 */
#include "platform/CNetworkState.h"

INetworkState::~INetworkState() = default;

bool CNetworkState::anyUsable(const QList<InterfaceFacts> &interfaces)
{
    for (const InterfaceFacts &facts : interfaces) {
        if (!facts.flags.testFlag(QNetworkInterface::IsUp)
            || facts.flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QHostAddress &address : facts.addresses) {
            // One remaining address is enough. A private LAN address counts too, so true does not
            // mean that the internet can be reached.
            if (address.isNull() || address.isLoopback() || address.isLinkLocal())
                continue;
            return true;
        }
    }
    return false;
}

bool CNetworkState::isNetworkAlive() const
{
    QList<InterfaceFacts> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : all) {
        InterfaceFacts facts;
        facts.flags = nic.flags();
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            facts.addresses << entry.ip();
        interfaces << facts;
    }
    return anyUsable(interfaces);
}
