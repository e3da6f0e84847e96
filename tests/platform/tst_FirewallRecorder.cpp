/*
 * Checks that CFirewallRecorder keeps firewall requests as a list of rules that can be queried,
 * and that KxPlatform supplies it by default. Queries return success separately from their answer,
 * which arrives through pointers.
 */
#include "platform/CFirewallRecorder.h"
#include "platform/KxPlatform.h"

#include <gtest/gtest.h>

TEST(FirewallRecorder, RecordsRequestsOnly)
{
    CFirewallRecorder recorder;
    // Starts at the opposite of the expected answer, so a call that leaves it untouched fails the
    // test.
    bool on = true;
    ASSERT_TRUE(recorder.isEnabled(&on));
    EXPECT_FALSE(on);
    ASSERT_TRUE(recorder.setEnabled(true));
    ASSERT_TRUE(recorder.isEnabled(&on));
    EXPECT_TRUE(on);

    bool found = true;
    bool enabled = true;
    ASSERT_TRUE(recorder.findApplication(QStringLiteral("/p"), &found, &enabled));
    EXPECT_FALSE(found);
    ASSERT_TRUE(recorder.addApplication(QStringLiteral("/p"), QStringLiteral("first")));
    ASSERT_TRUE(recorder.addPort(256, 6, QStringLiteral("vnc")));
    // Comes after the port rule on purpose: the repeat must update the first rule in place, not
    // append a third or move it.
    ASSERT_TRUE(recorder.addApplication(QStringLiteral("/p"), QStringLiteral("second")));
    ASSERT_TRUE(recorder.findApplication(QStringLiteral("/p"), &found, &enabled));
    EXPECT_TRUE(found);
    EXPECT_TRUE(enabled);
    // The port matches but the protocol does not, so a port rule is found only by both.
    ASSERT_TRUE(recorder.findPort(256, 17, &found, &enabled));
    EXPECT_FALSE(found);

    const QList<FirewallRule> rules = recorder.rules();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.at(0).kind, FirewallRule::Application);
    EXPECT_EQ(rules.at(0).name, QStringLiteral("second")); // the same program is one rule
    EXPECT_EQ(rules.at(1).kind, FirewallRule::Port);
    EXPECT_EQ(rules.at(1).port, 256);
    EXPECT_EQ(rules.at(1).protocol, 6);
}

TEST(FirewallRecorder, IsTheLinuxDefault)
{
    KxPlatform::setFirewall(nullptr);
    EXPECT_TRUE(dynamic_cast<CFirewallRecorder *>(KxPlatform::firewall().get()));
}
