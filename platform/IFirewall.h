#pragma once

#include "platform/KxPlatformGlobal.h"

#include <QList>
#include <QMutex>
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

// The Linux stand-in: the desktop client has no business changing the host's firewall, so the
// requests are only recorded (and logged once each).
class KXPLATFORM_EXPORT CFirewallRecorder : public IFirewall
{
public:
    bool isEnabled(bool *on) const override;
    bool setEnabled(bool on) override;
    bool findApplication(const QString &programPath, bool *found, bool *enabled) const override;
    bool addApplication(const QString &programPath, const QString &name) override;
    bool findPort(int port, int protocol, bool *found, bool *enabled) const override;
    bool addPort(int port, int protocol, const QString &name) override;
    QList<FirewallRule> rules() const override;

protected:
    // Finds the rule with the target of probe.
    bool lookUp(const FirewallRule &probe, bool *found, bool *enabled) const;
    // Puts a rule in place as it stands (tests use it for listed but disabled rules).
    void putRule(const FirewallRule &rule);

private:
    mutable QMutex m_mutex;
    bool m_enabled = false;
    QList<FirewallRule> m_rules;
};
