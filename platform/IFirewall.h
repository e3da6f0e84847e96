#pragma once

#include "platform/FirewallRule.h"
#include "platform/KxPlatformGlobal.h"

#include <QList>
#include <QString>

// The host firewall as the client uses it: switched on, programs allowed, ports opened. Every
// call returns false when the firewall could not be asked; out values are then untouched.
class KXPLATFORM_EXPORT IFirewall
{
public:
    virtual ~IFirewall();
    virtual bool isEnabled(bool *on) const = 0;
    virtual bool setEnabled(bool on) = 0;
    virtual bool findApplication(const QString &programPath, bool *found, bool *enabled) const = 0;
    virtual bool addApplication(const QString &programPath, const QString &name) = 0;
    virtual bool findPort(int port, int protocol, bool *found, bool *enabled) const = 0;
    virtual bool addPort(int port, int protocol, const QString &name) = 0;
    // Every rule held, in the order it was first asked for.
    virtual QList<FirewallRule> rules() const = 0;
};
