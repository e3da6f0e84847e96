/*
 * Answers firewall requests from a switch and a rule list held in memory. The application and port
 * calls turn their arguments into a FirewallRule; the find calls pass it to lookUp as a probe, the
 * add calls pass it to putRule, and both compare rules with sameTarget. One mutex guards the
 * switch and the list and is taken anew in each call. The records last as long as the object.
 */
#include "platform/CFirewallRecorder.h"

#include <QMutexLocker>
#include <QtDebug>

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
    // A request for the state already recorded is not logged again.
    if (m_enabled != on)
        qInfo("firewall: recorded a request to switch %s (the host firewall is left alone)",
            on ? "on" : "off");
    m_enabled = on;
    return true;
}

bool CFirewallRecorder::lookUp(const FirewallRule &probe, bool *found, bool *enabled) const
{
    QMutexLocker lock(&m_mutex);
    // Points into m_rules, so it may be used just while the lock is held; the results are copied
    // out before returning.
    const FirewallRule *hit = nullptr;
    for (const FirewallRule &rule : m_rules) {
        if (rule.sameTarget(probe)) {
            hit = &rule;
            break;
        }
    }
    // Either output may be null. For an unknown target both become false while the call still
    // returns true: the return value tells that the question was answered, not that a rule exists.
    if (found)
        *found = hit != nullptr;
    if (enabled)
        *enabled = hit && hit->enabled;
    return true;
}

bool CFirewallRecorder::findApplication(
    const QString &programPath, bool *found, bool *enabled) const
{
    return lookUp(FirewallRule::forApplication(programPath, QString()), found, enabled);
}

bool CFirewallRecorder::addApplication(const QString &programPath, const QString &name)
{
    qInfo("firewall: recorded rule \"%s\" allowing %s", qPrintable(name), qPrintable(programPath));
    putRule(FirewallRule::forApplication(programPath, name));
    return true;
}

bool CFirewallRecorder::findPort(int port, int protocol, bool *found, bool *enabled) const
{
    return lookUp(FirewallRule::forPort(port, protocol, QString()), found, enabled);
}

bool CFirewallRecorder::addPort(int port, int protocol, const QString &name)
{
    qInfo("firewall: recorded rule \"%s\" opening port %d/%d", qPrintable(name), port, protocol);
    putRule(FirewallRule::forPort(port, protocol, name));
    return true;
}

QList<FirewallRule> CFirewallRecorder::rules() const
{
    QMutexLocker lock(&m_mutex);
    return m_rules;
}

void CFirewallRecorder::putRule(const FirewallRule &rule)
{
    // The mutex is not recursive, so a caller must not already hold it.
    QMutexLocker lock(&m_mutex);
    for (FirewallRule &held : m_rules) {
        if (held.sameTarget(rule)) {
            // The new rule takes the old one's place with its name and enabled flag. An appended
            // second rule would never be seen by lookUp, which stops at the first match.
            held = rule;
            return;
        }
    }
    m_rules << rule;
}
