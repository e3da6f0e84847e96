// Presence, typing notices and the settings cache between signed-in cores, each in its own
// process (kx-testpeer), through the local server in this process.
#include "KxTestJson.h"
#include "KxPeerServer.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

using kxtest::TestPeer;
using kxtest::peerCommand;

namespace {

class PeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start(kxtest::kPeerFixture, &error)) << error.toStdString();
    }

    // A peer signed in as the user, or null (with the test failed).
    TestPeer *signIn(const char *user, const char *password)
    {
        return m_server.signIn(user, password);
    }

    // Before a check that the peer did NOT send something: a presence query after it, answered.
    // Its request went after whatever the peer sent before on the same connection; it asks for
    // nobody the test watches.
    static bool roundTrip(TestPeer *peer)
    {
        peer->call(peerCommand("presence", { { "users", QJsonArray { "nobody" } } }));
        return !peer->waitForEvent(405).isEmpty();
    }

    int textsFrom(const QString &user, const QString &cid) const
    {
        int n = 0;
        for (CLocalImConnection *c : m_server.im()->connections())
            if (c->user() == user)
                for (const QByteArray &t : c->texts())
                    n += kxtest::jsonObject(t).value("cid").toString() == cid;
        return n;
    }

    kxtest::PeerServer m_server { QStringLiteral(KX_TESTPEER_PROGRAM) };
};

QJsonObject statusOf(const QJsonObject &event, const char *user)
{
    for (const QJsonValue &s : event.value("statuses").toArray())
        if (s.toObject().value("user").toString() == QLatin1String(user))
            return s.toObject();
    return QJsonObject();
}

} // namespace

TEST_F(PeerTest, PresenceFollowsTheOtherPeersSession)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    ASSERT_TRUE(alice && bob);
    alice->call(peerCommand("presence", { { "users", QJsonArray{ "bob", "nobody" } } }));
    QJsonObject fetched = alice->waitForEvent(405);
    EXPECT_EQ(fetched.value("code").toInt(), 0);
    EXPECT_EQ(statusOf(fetched, "bob").value("pc").toInt(), 1);
    EXPECT_EQ(statusOf(fetched, "nobody").value("pc").toInt(-1), 0);

    ASSERT_TRUE(bob->quit()) << bob->errors().toStdString();
    ASSERT_TRUE(kxtest::waitUntil([&] { return !m_server.im()->isOnline("bob"); }));
    alice->call(peerCommand("presence", { { "users", QJsonArray{ "bob", "nobody" } },
                                          { "onlyChanged", true } }));
    fetched = alice->waitForEvent(405);
    const QJsonArray changed = fetched.value("statuses").toArray();
    ASSERT_EQ(changed.size(), 1); // only bob changed
    EXPECT_EQ(statusOf(fetched, "bob").value("pc").toInt(-1), 0);
    const QJsonObject held = alice->call(peerCommand("presenceOf", { { "user", "bob" } }));
    EXPECT_TRUE(held.value("held").toBool());
    EXPECT_EQ(held.value("pc").toInt(-1), 0);
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
}

TEST_F(PeerTest, TypingNoticeReachesThePeerOnceAndEnds)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    ASSERT_TRUE(alice && bob);
    // Nobody is told who is not known to be online.
    alice->call(peerCommand("typing", { { "to", "bob" } }));
    ASSERT_TRUE(roundTrip(alice));
    EXPECT_EQ(textsFrom("alice", "sendMsg"), 0);

    alice->call(peerCommand("watchPresence", { { "users", QJsonArray{ "bob" } } }));
    ASSERT_EQ(statusOf(alice->waitForEvent(405), "bob").value("pc").toInt(), 1);
    alice->call(peerCommand("typing", { { "to", "bob" } }));
    alice->call(peerCommand("typing", { { "to", "bob" } })); // within the window: not sent again
    const QJsonObject typing = bob->waitForEvent(408);
    EXPECT_EQ(typing.value("chat").toString(), "alice");
    EXPECT_EQ(typing.value("inputer").toString(), "alice");
    EXPECT_TRUE(typing.value("typing").toBool());
    ASSERT_TRUE(roundTrip(alice));
    EXPECT_EQ(textsFrom("alice", "sendMsg"), 1);

    // Without a further notice the typing ends at the next tick past the window. The notice
    // may have come twice (live, then again with the offline messages of bob's sync when it
    // was not yet acknowledged), so the end is the first event that says so.
    bob->call(peerCommand("typingTick", { { "windowMs", 0 } }));
    const QJsonObject ended = bob->waitFor([](const QJsonObject &line) {
        return line.value("event").toInt() == 408 && !line.value("typing").toBool(true);
    });
    EXPECT_EQ(ended.value("inputer").toString(), "alice");
    EXPECT_FALSE(ended.value("typing").toBool(true));
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
    EXPECT_TRUE(bob->quit()) << bob->errors().toStdString();
}

TEST_F(PeerTest, CacheChangedOnOneConnectionReachesTheOther)
{
    TestPeer *desk = signIn("alice", "alice-pass");
    TestPeer *laptop = signIn("alice", "alice-pass");
    ASSERT_TRUE(desk && laptop);
    desk->call(peerCommand("muteGroup", { { "group", "1000000000000001" }, { "type", 1 } }));
    EXPECT_EQ(desk->waitForEvent(124).value("groups").toArray(), QJsonArray{ "1000000000000001" });
    const QJsonObject pushed = laptop->waitForEvent(124);
    EXPECT_EQ(pushed.value("groups").toArray(), QJsonArray{ "1000000000000001" });
    const QJsonObject cache = laptop->call(peerCommand("cache"));
    EXPECT_EQ(cache.value("groups").toObject().value("1000000000000001").toString(), "m");
    EXPECT_TRUE(desk->quit()) << desk->errors().toStdString();
    EXPECT_TRUE(laptop->quit()) << laptop->errors().toStdString();
}
