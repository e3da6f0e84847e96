/*
 * Builds rules of either kind and compares them by target alone or by all fields.
 */
#include "platform/FirewallRule.h"

FirewallRule FirewallRule::forApplication(
    const QString &programPath, const QString &name, bool enabled)
{
    FirewallRule rule;
    // Port and protocol keep their default 0, which operator== relies on.
    rule.kind = Application;
    rule.programPath = programPath;
    rule.name = name;
    rule.enabled = enabled;
    return rule;
}

FirewallRule FirewallRule::forPort(int port, int protocol, const QString &name, bool enabled)
{
    FirewallRule rule;
    rule.kind = Port;
    rule.port = port;
    rule.protocol = protocol;
    rule.name = name;
    rule.enabled = enabled;
    return rule;
}

bool FirewallRule::sameTarget(const FirewallRule &other) const
{
    if (kind != other.kind)
        return false;
    // Name and enabled don't count: port 80, protocol 6 matches itself whether on or off. Paths
    // compare case-sensitively.
    return kind == Application ? programPath == other.programPath
                               : port == other.port && protocol == other.protocol;
}

bool FirewallRule::operator==(const FirewallRule &other) const
{
    // Compares even the fields the kind doesn't use, so leave those at their defaults.
    return kind == other.kind && name == other.name && programPath == other.programPath
        && port == other.port && protocol == other.protocol && enabled == other.enabled;
}
