#pragma once

#include "platform/IFirewall.h"
#include "platform/KxPlatformGlobal.h"

#include <QList>
#include <QMutex>
#include <QString>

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
