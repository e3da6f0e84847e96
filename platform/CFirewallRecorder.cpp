#include "IFirewall.h"

#include <QMutexLocker>
#include <QtDebug>

bool FirewallRule::operator==(const FirewallRule &other) const
{
    return kind == other.kind && name == other.name && programPath == other.programPath
        && port == other.port && protocol == other.protocol && enabled == other.enabled;
}

IFirewall::~IFirewall() = default;

bool CFirewallRecorder::isEnabled(bool *on) const
{
    QMutexLocker lock(&m_mutex);
    if (on)
        *on = m_enabled;
    return true;
}

bool CFirewallRecorder::setEnabled(bool on)
{
    QMutexLocker lock(&m_mutex);
    if (m_enabled != on)
        qInfo("firewall: recorded a request to switch %s (the host firewall is left alone)",
            on ? "on" : "off");
    m_enabled = on;
    return true;
}

bool CFirewallRecorder::lookUp(
    const std::function<bool(const FirewallRule &)> &matches, bool *found, bool *enabled) const
{
    QMutexLocker lock(&m_mutex);
    const FirewallRule *hit = nullptr;
    for (const FirewallRule &rule : m_rules) {
        if (matches(rule)) {
            hit = &rule;
            break;
        }
    }
    if (found)
        *found = hit != nullptr;
    if (enabled)
        *enabled = hit && hit->enabled;
    return true;
}

bool CFirewallRecorder::findApplication(
    const QString &programPath, bool *found, bool *enabled) const
{
    return lookUp(
        [&](const FirewallRule &rule) {
            return rule.kind == FirewallRule::Application && rule.programPath == programPath;
        },
        found, enabled);
}

bool CFirewallRecorder::addApplication(const QString &programPath, const QString &name)
{
    FirewallRule rule;
    rule.kind = FirewallRule::Application;
    rule.programPath = programPath;
    rule.name = name;
    qInfo("firewall: recorded rule \"%s\" allowing %s", qPrintable(name), qPrintable(programPath));
    putRule(rule);
    return true;
}

bool CFirewallRecorder::findPort(int port, int protocol, bool *found, bool *enabled) const
{
    return lookUp(
        [&](const FirewallRule &rule) {
            return rule.kind == FirewallRule::Port && rule.port == port
                && rule.protocol == protocol;
        },
        found, enabled);
}

bool CFirewallRecorder::addPort(int port, int protocol, const QString &name)
{
    FirewallRule rule;
    rule.kind = FirewallRule::Port;
    rule.port = port;
    rule.protocol = protocol;
    rule.name = name;
    qInfo("firewall: recorded rule \"%s\" opening port %d/%d", qPrintable(name), port, protocol);
    putRule(rule);
    return true;
}

QList<FirewallRule> CFirewallRecorder::rules() const
{
    QMutexLocker lock(&m_mutex);
    return m_rules;
}

void CFirewallRecorder::putRule(const FirewallRule &rule)
{
    QMutexLocker lock(&m_mutex);
    for (FirewallRule &held : m_rules) {
        const bool same = held.kind == rule.kind
            && (rule.kind == FirewallRule::Application
                    ? held.programPath == rule.programPath
                    : held.port == rule.port && held.protocol == rule.protocol);
        if (same) {
            held = rule;
            return;
        }
    }
    m_rules << rule;
}
