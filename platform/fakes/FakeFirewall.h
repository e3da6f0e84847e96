/*
 * Puts failure switches and call counters in front of a CFirewallRecorder. Each override consults
 * its own switch before the recorder, so a failing call returns false without reaching it and
 * leaves its state and the caller's out parameters as they were. The preset methods go to the
 * recorder directly, past switches and counters.
 */
#pragma once

#include "platform/CFirewallRecorder.h"

// The recorder with a starting state and switches that make single calls fail.
class FakeFirewall : public CFirewallRecorder
{
public:
    bool isEnabled(bool *on) const override
    {
        return !failIsEnabled && CFirewallRecorder::isEnabled(on);
    }
    bool setEnabled(bool on) override
    {
        // Counted before the switch is looked at, so an attempt made to fail still counts.
        ++setEnabledCalls;
        return !failSetEnabled && CFirewallRecorder::setEnabled(on);
    }
    bool findApplication(const QString &path, bool *found, bool *enabled) const override
    {
        return !failFindApplication && CFirewallRecorder::findApplication(path, found, enabled);
    }
    bool addApplication(const QString &path, const QString &name) override
    {
        ++addApplicationCalls;
        return !failAddApplication && CFirewallRecorder::addApplication(path, name);
    }
    bool findPort(int port, int protocol, bool *found, bool *enabled) const override
    {
        return !failFindPort && CFirewallRecorder::findPort(port, protocol, found, enabled);
    }
    bool addPort(int port, int protocol, const QString &name) override
    {
        ++addPortCalls;
        return !failAddPort && CFirewallRecorder::addPort(port, protocol, name);
    }

    // The qualified call skips the override above, so a starting state neither counts as a call
    // nor fails while failSetEnabled is on.
    void presetEnabled(bool on) { CFirewallRecorder::setEnabled(on); }
    void presetApplication(const QString &path, const QString &name, bool enabled)
    {
        putRule(FirewallRule::forApplication(path, name, enabled));
    }
    void presetPort(int port, int protocol, const QString &name, bool enabled)
    {
        putRule(FirewallRule::forPort(port, protocol, name, enabled));
    }

    bool failIsEnabled = false;
    bool failSetEnabled = false;
    bool failFindApplication = false;
    bool failAddApplication = false;
    bool failFindPort = false;
    bool failAddPort = false;
    int setEnabledCalls = 0;
    int addApplicationCalls = 0;
    int addPortCalls = 0;
};
