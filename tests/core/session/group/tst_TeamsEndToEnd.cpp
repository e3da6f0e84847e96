// Teams end to end: signed-in cores, each in its own process (kx-testpeer), through the local
// server in this process and its team module.
#include "KxTestJson.h"
#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalTeamServer.h"
#include "TestCertificateAuthority.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

using kxtest::TestPeer;

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"},
    {"username": "dave", "password": "dave-pass", "accessToken": "dave-token"}
  ]
})";

QJsonObject command(const char *name, QJsonObject members = QJsonObject())
{
    members.insert("cmd", QString::fromLatin1(name));
    return members;
}

QJsonArray list(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *i : items)
        out.append(QString::fromUtf8(i));
    return out;
}

class TeamsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_ca.create(&error)) << error.toStdString();
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        CLocalServerOptions options;
        options.tlsCertPath = m_ca.serverCertPath();
        options.tlsKeyPath = m_ca.serverKeyPath();
        ASSERT_TRUE(m_servers.start(fixture, options, &error)) << error.toStdString();
    }

    // A peer signed in as the user with its team list in, or null (with the test failed).
    TestPeer *signIn(const char *user, const char *password)
    {
        m_roots.push_back(std::make_unique<kxtest::TempDataRoot>());
        auto peer = std::make_unique<TestPeer>();
        TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = m_servers.imServer()->port();
        o.httpsPort = m_servers.httpServer()->httpsPort();
        o.user = user;
        o.password = password;
        o.root = m_roots.back()->path();
        o.caFile = m_ca.caPath();
        EXPECT_TRUE(peer->start(o));
        const QJsonObject login = peer->waitForEvent(50);
        EXPECT_EQ(login.value("code").toInt(-1), 0) << peer->errors().toStdString();
        if (login.value("code").toInt(-1) != 0)
            return nullptr;
        EXPECT_FALSE(peer->waitForEvent(108).isEmpty()) << user;
        m_peers.push_back(std::move(peer));
        return m_peers.back().get();
    }

    CLocalTeamServer &teams() { return m_servers.imServer()->teams(); }

    // The peer's model of the team: the record with "members", or empty when not held.
    static QJsonObject teamIn(TestPeer *peer, const QString &team)
    {
        const QJsonArray teams
            = peer->call(command("teamModel", { { "team", team } })).value("teams").toArray();
        return teams.isEmpty() ? QJsonObject() : teams.first().toObject();
    }
    static int roleIn(TestPeer *peer, const QString &team, const char *account)
    {
        for (const QJsonValue &m : teamIn(peer, team).value("members").toArray())
            if (m.toObject().value("account").toString() == QLatin1String(account))
                return m.toObject().value("role").toInt();
        return 0;
    }
    // Waits until the peer's model of the team satisfies the check.
    static bool modelOf(
        TestPeer *peer, const QString &team, const std::function<bool(const QJsonObject &)> &check)
    {
        return kxtest::waitUntil([&] { return check(teamIn(peer, team)); }, 10000);
    }
    // The next event of that type about the team.
    static QJsonObject eventAbout(TestPeer *peer, int type, const QString &team)
    {
        return peer->waitFor([&](const QJsonObject &line) {
            return line.value("event").toInt() == type && line.value("team").toString() == team;
        });
    }
    // The next stored team notice of that subtype; its message is in the history.
    static QJsonObject noticeOf(TestPeer *peer, int subType)
    {
        const QJsonObject got = peer->waitFor([&](const QJsonObject &line) {
            return line.value("event").toInt() == 700 && line.value("type").toInt() == 2
                && line.value("subType").toInt() == subType;
        });
        if (!got.isEmpty()) {
            EXPECT_TRUE(peer->call(command("hasMessage", { { "mid", got.value("mid") } }))
                            .value("held")
                            .toBool());
        }
        return got;
    }

    TestCertificateAuthority m_ca;
    CLocalServerSet m_servers;
    std::vector<std::unique_ptr<kxtest::TempDataRoot>> m_roots;
    std::vector<std::unique_ptr<TestPeer>> m_peers;
};

} // namespace

TEST_F(TeamsEndToEnd, ATeamFromCreationToDismissal)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *carol = signIn("carol", "carol-pass");
    ASSERT_TRUE(alice && bob && carol);

    // Created with two members: in all three models, 102 before 100 at the creator.
    alice->call(
        command("createTeam", { { "name", "Crew" }, { "members", list({ "bob", "carol" }) } }));
    const QJsonObject added = alice->waitForEvent(102);
    const QJsonObject created = alice->waitForEvent(100);
    ASSERT_EQ(created.value("code").toInt(-1), 0);
    const QString crew = created.value("team").toString();
    ASSERT_EQ(crew.size(), 16);
    EXPECT_EQ(added.value("team").toString(), crew);
    for (TestPeer *p : { bob, carol }) {
        EXPECT_FALSE(eventAbout(p, 102, crew).isEmpty());
        EXPECT_EQ(eventAbout(p, 114, crew).value("name").toString(), "Crew");
        EXPECT_EQ(noticeOf(p, 17).value("to").toString(), crew);
    }
    for (TestPeer *p : { alice, bob, carol })
        EXPECT_TRUE(modelOf(p, crew,
            [](const QJsonObject &t) { return t.value("members").toArray().size() == 3; }));
    EXPECT_EQ(roleIn(bob, crew, "alice"), 1);

    // Renamed by the owner: every model follows.
    alice->call(
        command("updateTeam", { { "team", crew }, { "name", "Crew 2" }, { "owner", "alice" } }));
    EXPECT_EQ(alice->waitForEvent(101).value("name").toString(), "Crew 2");
    for (TestPeer *p : { alice, bob, carol }) {
        EXPECT_FALSE(eventAbout(p, 119, crew).isEmpty());
        EXPECT_TRUE(modelOf(
            p, crew, [](const QJsonObject &t) { return t.value("name").toString() == "Crew 2"; }));
        EXPECT_FALSE(noticeOf(p, 9).isEmpty());
    }

    // Invited while offline, dave gets the invitation as "offMsg" at his sign-in and accepts.
    alice->call(command("invite", { { "team", crew }, { "accounts", list({ "dave" }) } }));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return m_servers.imServer()->messages().queuedCount("dave") == 1; }));
    TestPeer *dave = signIn("dave", "dave-pass");
    ASSERT_TRUE(dave);
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teams().receivedOf("accept_team_invite").size() == 1; }));
    EXPECT_EQ(teams().receivedOf("accept_team_invite").first().user, "dave");
    EXPECT_FALSE(eventAbout(dave, 114, crew).isEmpty());
    EXPECT_TRUE(modelOf(
        dave, crew, [](const QJsonObject &t) { return t.value("members").toArray().size() == 4; }));
    EXPECT_EQ(eventAbout(bob, 105, crew).value("user").toString(), "dave");
    EXPECT_FALSE(noticeOf(alice, 19).isEmpty()); // the inviter hears of it
    for (TestPeer *p : { alice, bob, carol })
        EXPECT_TRUE(modelOf(p, crew,
            [](const QJsonObject &t) { return t.value("members").toArray().size() == 4; }));

    // A member without rights is refused by the server; nothing changes.
    carol->call(command("removeMembers", { { "team", crew }, { "accounts", list({ "bob" }) } }));
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teams().receivedOf("remove_team_members").size() == 1; }));
    carol->call(
        command("updateTeam", { { "team", crew }, { "name", "Mine" }, { "owner", "carol" } }));
    EXPECT_EQ(carol->waitForEvent(101).value("code").toInt(), 200);
    EXPECT_EQ(teams().team(crew)->members.size(), 4);
    for (TestPeer *p : { alice, bob, carol, dave }) {
        EXPECT_EQ(roleIn(p, crew, "bob"), 3);
        EXPECT_EQ(teamIn(p, crew).value("name").toString(), "Crew 2");
    }

    // Managers added and removed.
    alice->call(command("addManagers", { { "team", crew }, { "accounts", list({ "bob" }) } }));
    for (TestPeer *p : { alice, bob, carol, dave }) {
        EXPECT_EQ(eventAbout(p, 117, crew).value("managers").toArray(), list({ "bob" }));
        EXPECT_TRUE(
            modelOf(p, crew, [&](const QJsonObject &) { return roleIn(p, crew, "bob") == 2; }));
    }
    alice->call(command("removeManagers", { { "team", crew }, { "accounts", list({ "bob" }) } }));
    for (TestPeer *p : { alice, bob, carol, dave }) {
        EXPECT_FALSE(eventAbout(p, 118, crew).isEmpty());
        EXPECT_TRUE(
            modelOf(p, crew, [&](const QJsonObject &) { return roleIn(p, crew, "bob") == 3; }));
    }

    // Ownership passed to bob; alice can no longer pass it on (nothing is sent).
    alice->call(command("transferTeam", { { "team", crew }, { "user", "bob" } }));
    for (TestPeer *p : { alice, bob, carol, dave }) {
        const QJsonObject passed = eventAbout(p, 116, crew);
        EXPECT_EQ(passed.value("oldOwner").toString(), "alice");
        EXPECT_EQ(passed.value("newOwner").toString(), "bob");
        EXPECT_TRUE(modelOf(p, crew, [&](const QJsonObject &t) {
            return t.value("owner").toString() == "bob" && roleIn(p, crew, "alice") == 3;
        }));
    }
    EXPECT_EQ(alice->call(command("transferTeam", { { "team", crew }, { "user", "carol" } }))
                  .value("seq")
                  .toInt(-1),
        0);
    EXPECT_EQ(teams().receivedOf("transfer_managers").size(), 1);

    // The new owner removes carol: she loses the team, the others the member.
    bob->call(command("removeMembers", { { "team", crew }, { "accounts", list({ "carol" }) } }));
    EXPECT_EQ(eventAbout(carol, 115, crew).value("reason").toInt(), 1);
    EXPECT_FALSE(eventAbout(carol, 103, crew).isEmpty());
    EXPECT_FALSE(noticeOf(carol, 18).isEmpty());
    EXPECT_TRUE(modelOf(carol, crew, [](const QJsonObject &t) { return t.isEmpty(); }));
    for (TestPeer *p : { alice, bob, dave }) {
        EXPECT_EQ(eventAbout(p, 106, crew).value("user").toString(), "carol");
        EXPECT_TRUE(modelOf(p, crew,
            [](const QJsonObject &t) { return t.value("members").toArray().size() == 3; }));
    }
    EXPECT_FALSE(noticeOf(bob, 5).isEmpty()); // the owner keeps the notice

    // Dismissed by its owner: gone everywhere.
    bob->call(command("dismissTeam", { { "team", crew } }));
    for (TestPeer *p : { alice, bob, dave }) {
        EXPECT_EQ(eventAbout(p, 121, crew).value("name").toString(), "Crew 2");
        EXPECT_FALSE(eventAbout(p, 103, crew).isEmpty());
        EXPECT_FALSE(noticeOf(p, 11).isEmpty());
        EXPECT_TRUE(modelOf(p, crew, [](const QJsonObject &t) { return t.isEmpty(); }));
    }
    EXPECT_EQ(teams().team(crew), nullptr);
    for (TestPeer *p : { alice, bob, carol, dave })
        EXPECT_TRUE(p->quit()) << p->errors().toStdString();
}

TEST_F(TeamsEndToEnd, AnInvitationWaitsWhenTheUserConfirms)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *carol = signIn("carol", "carol-pass");
    ASSERT_TRUE(alice && bob && carol);
    alice->call(command("createTeam", { { "name", "Side" }, { "members", list({ "bob" }) } }));
    const QString side = alice->waitForEvent(100).value("team").toString();
    ASSERT_FALSE(side.isEmpty());
    ASSERT_FALSE(eventAbout(bob, 102, side).isEmpty());

    carol->call(command("inviteConfirm", { { "on", true } }));
    alice->call(command("invite", { { "team", side }, { "accounts", list({ "carol" }) } }));
    // Kept for her answer; nothing accepted meanwhile.
    EXPECT_FALSE(noticeOf(carol, 1).isEmpty());
    EXPECT_TRUE(teams().receivedOf("accept_team_invite").isEmpty());
    EXPECT_TRUE(teamIn(carol, side).isEmpty());

    carol->call(command("acceptInvite", { { "team", side } }));
    EXPECT_FALSE(eventAbout(carol, 102, side).isEmpty());
    EXPECT_TRUE(modelOf(carol, side,
        [](const QJsonObject &t) { return t.value("members").toArray().size() == 3; }));
    EXPECT_FALSE(noticeOf(alice, 19).isEmpty());
    EXPECT_EQ(eventAbout(bob, 105, side).value("user").toString(), "carol");
    EXPECT_FALSE(noticeOf(bob, 4).isEmpty());
    for (TestPeer *p : { alice, bob, carol })
        EXPECT_TRUE(p->quit()) << p->errors().toStdString();
}
