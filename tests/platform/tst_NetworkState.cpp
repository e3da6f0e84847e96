/*
 * Settles when the machine counts as online. The rule is tried on made-up interface facts through
 * a static function, so its outcome does not depend on the network of the machine running the
 * test. The real interfaces are only queried to see that the call returns, and a fake then answers
 * through the KxPlatform accessor.
 */
#include "platform/CNetworkState.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeNetworkState.h"

#include <gtest/gtest.h>

TEST(NetworkState, OnlineNeedsAnUpInterfaceWithARealAddress)
{
    using F = QNetworkInterface;
    // Most rows use both flags; the last one drops IsRunning to show that IsUp is enough.
    const QNetworkInterface::InterfaceFlags up = F::IsUp | F::IsRunning;
    const struct
    {
        const char *name;
        QNetworkInterface::InterfaceFlags flags;
        QList<QHostAddress> addresses;
        bool alive;
    } cases[] = {
        { "loopback only", up | F::IsLoopBack, { QHostAddress(QStringLiteral("127.0.0.1")) },
            false },
        { "down", F::CanBroadcast, { QHostAddress(QStringLiteral("192.168.1.2")) }, false },
        { "up without address", up, {}, false },
        { "link-local only", up,
            { QHostAddress(QStringLiteral("fe80::1")),
                QHostAddress(QStringLiteral("169.254.3.4")) },
            false },
        { "private IPv4", up, { QHostAddress(QStringLiteral("192.168.1.2")) }, true },
        { "global IPv6", up, { QHostAddress(QStringLiteral("2001:db8::5")) }, true },
        { "up but not running still counts", F::IsUp, { QHostAddress(QStringLiteral("10.1.2.3")) },
            true },
    };
    for (const auto &c : cases) {
        CNetworkState::InterfaceFacts facts;
        facts.flags = c.flags;
        facts.addresses = c.addresses;
        // Each row is judged as a list of one interface, so no other interface can decide the
        // result.
        EXPECT_EQ(CNetworkState::anyUsable({ facts }), c.alive) << c.name;
    }
    EXPECT_FALSE(CNetworkState::anyUsable({}));
}

TEST(NetworkState, RealInterfacesAndTheFake)
{
    CNetworkState state;
    (void)state.isNetworkAlive(); // asks the real interfaces without failing

    auto fake = std::make_shared<FakeNetworkState>(false);
    KxPlatform::ScopedOverride<INetworkState> scope(&KxPlatform::setNetworkState, fake);
    EXPECT_FALSE(KxPlatform::networkState()->isNetworkAlive());
    fake->setAlive(true);
    EXPECT_TRUE(KxPlatform::networkState()->isNetworkAlive());
    // Only the two calls through the accessor count; the earlier one went to the real object.
    EXPECT_EQ(fake->timesAsked(), 2);
}
