/*
 * Runs the firewall controller against a fake firewall installed through the platform layer, so no
 * real rule is touched. A profile is obtained first, passed to each operation and cleaned up at
 * the end. The tests follow the start-up sequence of switching on, adding the program and opening
 * a port, and check the result codes, the console messages and the rules and call counts kept by
 * the fake. They also cover repeated starts, preset state, empty names, failing steps and a null
 * profile.
 */
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeFirewall.h"
#include "runtime/CFirewallController.h"

#include <gtest/gtest.h>

namespace {

using FW = CFirewallController;

// Gives each test its own fake and a profile made from it. The fake has to be installed before the
// profile is initialised, so the override sits in the initialiser list and the call in the
// constructor body.
class FirewallTest : public ::testing::Test
{
protected:
    FirewallTest()
        : m_firewall(std::make_shared<FakeFirewall>())
        , m_scope(&KxPlatform::setFirewall, m_firewall)
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(FW::WindowsFirewallInitialize(&m_profile), FW::kS_OK);
    }
    // Runs before the members are destroyed, so the profile is cleaned up while the override and
    // the fake still exist.
    ~FirewallTest() override { FW::WindowsFirewallCleanup(m_profile); }

    // The client's start-up sequence: each step only after the previous one succeeded.
    FW::HRESULT startUp()
    {
        // The first failing code is carried through to the end, and the remaining steps are
        // skipped.
        FW::HRESULT hr = FW::WindowsFirewallTurnOn(m_profile);
        if (FW::succeeded(hr))
            hr = FW::WindowsFirewallAddApp(m_profile, QStringLiteral("/opt/velka/VelkaConnect"),
                QStringLiteral("VeklaConnect"));
        if (FW::succeeded(hr))
            hr = FW::WindowsFirewallPortAdd(
                m_profile, 256, FW::NET_FW_IP_PROTOCOL_TCP, QStringLiteral("vnc"));
        return hr;
    }

    // Declared before m_scope, which is initialised from it; members are built in declaration
    // order.
    std::shared_ptr<FakeFirewall> m_firewall;
    KxPlatform::ScopedOverride<IFirewall> m_scope;
    // Filled by WindowsFirewallInitialize and owned by the fixture until its destructor.
    CFirewallProfile *m_profile = nullptr;
};

} // namespace

TEST_F(FirewallTest, StartUpRecordsTheRulesOnce)
{
    // Only one stdout capture can be active at a time, so each is ended before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(startUp(), FW::kS_OK);
    const std::string first = testing::internal::GetCapturedStdout();
    EXPECT_NE(first.find("The firewall is now on.\n"), std::string::npos);
    EXPECT_NE(
        first.find(
            "Authorized application /opt/velka/VelkaConnect is now enabled in the firewall.\n"),
        std::string::npos);
    EXPECT_NE(first.find("Port 256 is now open in the firewall.\n"), std::string::npos);
    // Protocol 6 is TCP, the value behind the constant that startUp passes.
    EXPECT_EQ(m_firewall->rules(),
        (QList<FirewallRule> {
            FirewallRule::forApplication(QStringLiteral("/opt/velka/VelkaConnect"), QStringLiteral("VeklaConnect")),
            FirewallRule::forPort(256, 6, QStringLiteral("vnc")) }));

    // Everything is in place: a second start changes nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(startUp(), FW::kS_OK);
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE(second.find("The firewall is on.\n"), std::string::npos);
    // Messages about a change say "now", as in "is now on"; none may appear when nothing was
    // changed.
    EXPECT_EQ(second.find("now"), std::string::npos);
    // The counters run over both starts, so 1 means the second one made no call.
    EXPECT_EQ(m_firewall->setEnabledCalls, 1);
    EXPECT_EQ(m_firewall->addApplicationCalls, 1);
    EXPECT_EQ(m_firewall->addPortCalls, 1);
    EXPECT_EQ(m_firewall->rules().size(), 2);
}

TEST_F(FirewallTest, StateIsCheckedBeforeItIsChanged)
{
    // Presets put state into the fake without counting as calls, so the counters below still start
    // at zero.
    m_firewall->presetEnabled(true);
    m_firewall->presetApplication(QStringLiteral("/p"), QStringLiteral("old"), false);
    m_firewall->presetPort(256, 6, QStringLiteral("vnc"), true);

    int on = 0;
    EXPECT_EQ(FW::WindowsFirewallIsOn(m_profile, &on), FW::kS_OK);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(FW::WindowsFirewallTurnOn(m_profile), FW::kS_OK);
    EXPECT_EQ(m_firewall->setEnabledCalls, 0);

    // Listed but disabled: added again.
    int enabled = 1;
    EXPECT_EQ(
        FW::WindowsFirewallAppIsEnabled(m_profile, QStringLiteral("/p"), &enabled), FW::kS_OK);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(FW::WindowsFirewallAddApp(m_profile, QStringLiteral("/p"), QStringLiteral("new")),
        FW::kS_OK);
    EXPECT_EQ(m_firewall->addApplicationCalls, 1);
    EXPECT_EQ(
        FW::WindowsFirewallAppIsEnabled(m_profile, QStringLiteral("/p"), &enabled), FW::kS_OK);
    EXPECT_EQ(enabled, 1);

    EXPECT_EQ(FW::WindowsFirewallPortAdd(m_profile, 256, 6, QStringLiteral("vnc")), FW::kS_OK);
    EXPECT_EQ(m_firewall->addPortCalls, 0);
    // `enabled` still holds 1 from the program check, so the 0 must have been written by this
    // call.
    EXPECT_EQ(FW::WindowsFirewallPortIsEnabled(m_profile, 256, 17, &enabled), FW::kS_OK);
    EXPECT_EQ(enabled, 0); // UDP is another rule

    EXPECT_EQ(FW::WindowsFirewallTurnOff(m_profile), FW::kS_OK);
    EXPECT_EQ(FW::WindowsFirewallIsOn(m_profile, &on), FW::kS_OK);
    EXPECT_EQ(on, 0);
}

TEST_F(FirewallTest, EmptyNamesAreRefused)
{
    testing::internal::CaptureStdout();
    // A null QString and an empty one are refused alike, for the display name as well as for the
    // path.
    EXPECT_EQ(
        FW::WindowsFirewallAddApp(m_profile, QStringLiteral("/p"), QString()), FW::kE_OUTOFMEMORY);
    EXPECT_EQ(FW::WindowsFirewallAddApp(m_profile, QStringLiteral("/p"), QStringLiteral("")),
        FW::kE_OUTOFMEMORY);
    EXPECT_EQ(FW::WindowsFirewallPortAdd(m_profile, 256, 6, QString()), FW::kE_OUTOFMEMORY);
    EXPECT_EQ(
        FW::WindowsFirewallAddApp(m_profile, QString(), QStringLiteral("x")), FW::kE_OUTOFMEMORY);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SysAllocString failed: 0x8007000e\n"), std::string::npos);
    EXPECT_TRUE(m_firewall->rules().isEmpty());
}

TEST_F(FirewallTest, FailuresEndTheStepWithTheirCode)
{
    const struct
    {
        const char *name;
        // Pointer to a flag of the fake, so one loop can make a different operation fail in each
        // case.
        bool FakeFirewall::*knob;
        const char *message;
    } cases[] = {
        { "state unreadable", &FakeFirewall::failIsEnabled,
            "get_FirewallEnabled failed: 0x80004005\n" },
        { "cannot switch on", &FakeFirewall::failSetEnabled,
            "put_FirewallEnabled failed: 0x80004005\n" },
        { "programs unreadable", &FakeFirewall::failFindApplication,
            "get_AuthorizedApplications failed: 0x80004005\n" },
        { "program not added", &FakeFirewall::failAddApplication, "Add failed: 0x80004005\n" },
        { "ports unreadable", &FakeFirewall::failFindPort,
            "get_GloballyOpenPorts failed: 0x80004005\n" },
        { "port not added", &FakeFirewall::failAddPort, "Add failed: 0x80004005\n" },
    };
    for (const auto &c : cases) {
        // A new fake for each case keeps rules and failure flags from reaching the next one.
        auto firewall = std::make_shared<FakeFirewall>();
        (*firewall).*(c.knob) = true;
        KxPlatform::ScopedOverride<IFirewall> scope(&KxPlatform::setFirewall, firewall);
        CFirewallProfile *profile = nullptr;
        ASSERT_EQ(FW::WindowsFirewallInitialize(&profile), FW::kS_OK);
        // startUp works on m_profile, so this case's profile takes its place for the call. It is
        // swapped back afterwards, so that the fixture's destructor cleans up the profile it
        // created and this one is cleaned up here.
        std::swap(profile, m_profile);
        testing::internal::CaptureStdout();
        const FW::HRESULT hr = startUp();
        const std::string out = testing::internal::GetCapturedStdout();
        std::swap(profile, m_profile);
        FW::WindowsFirewallCleanup(profile);
        // 0x80004005 in the messages is the same E_FAIL code that startUp hands back.
        EXPECT_EQ(hr, FW::kE_FAIL) << c.name;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
        // Later steps do not run once one failed.
        if (c.knob == &FakeFirewall::failSetEnabled) {
            // Switching on is the first step, so neither the program nor the port may have been
            // recorded.
            EXPECT_TRUE(firewall->rules().isEmpty());
        }
    }
}

TEST_F(FirewallTest, AMissingProfileIsReportedNotFollowed)
{
    // Starts at 1 to prove that the output is reset even when the call fails.
    int on = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(FW::WindowsFirewallIsOn(nullptr, &on), FW::kE_POINTER);
    EXPECT_EQ(on, 0);
    EXPECT_FALSE(FW::succeeded(FW::WindowsFirewallTurnOn(nullptr)));
    EXPECT_FALSE(FW::succeeded(
        FW::WindowsFirewallAddApp(nullptr, QStringLiteral("/p"), QStringLiteral("n"))));
    EXPECT_FALSE(FW::succeeded(FW::WindowsFirewallPortAdd(nullptr, 1, 6, QStringLiteral("n"))));
    EXPECT_EQ(FW::WindowsFirewallInitialize(nullptr), FW::kE_POINTER);
    // Ends the capture; the text itself is not checked here.
    testing::internal::GetCapturedStdout();
    // Cleanup must accept null, since a failed initialisation can leave no profile.
    FW::WindowsFirewallCleanup(nullptr);
}
