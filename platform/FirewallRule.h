#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QString>

// One rule the program asked the firewall for.
struct KXPLATFORM_EXPORT FirewallRule
{
    enum Kind { Application, Port };

    Kind kind = Application;
    QString name;
    QString programPath; // Application rules
    int port = 0; // Port rules
    int protocol = 0; // Port rules: 6 TCP, 17 UDP
    bool enabled = true;

    static FirewallRule forApplication(
        const QString &programPath, const QString &name, bool enabled = true);
    static FirewallRule forPort(int port, int protocol, const QString &name, bool enabled = true);
    // Whether both rules are about the same program, or the same port and protocol.
    bool sameTarget(const FirewallRule &other) const;

    bool operator==(const FirewallRule &other) const;
};
