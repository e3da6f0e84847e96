// Teams end to end: signed-in cores, each in its own process (kx-testpeer), through the local
// server in this process and its team module.
#include "KxPeerServer.h"
#include "KxTestJson.h"
#include "LocalMessageRouter.h"
#include "LocalTeamServer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using kxtest::peerCommand;
using kxtest::TestPeer;

namespace {

// dave, who belongs to no team, beside the shared three.
const char kDave[] = R"({
  "users": [{"username": "dave", "password": "dave-pass", "accessToken": "dave-token"}]
})";

QJsonArray list(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *i : items)
        out.append(QString::fromUtf8(i));
    return out;
}

// Fixture that starts the local server in the test process and gives each signed-in user a
// separate peer process. Tests drive a peer with call() and then look in three places: the events
// the peer reports, its own team model, and the server's state reached directly through teams()
// and m_servers. Because these run in different processes, a change is waited for before it is
// checked.
class TeamsEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_peerServer.start(kxtest::peerFixtureWith(kDave).constData(), &error))
            << error.toStdString();
    }

    // A peer signed in as the user with its team list in, or null (with the test failed).
    TestPeer *signIn(const char *user, const char *password)
    {
        // A null result has to be asserted by the caller before the peer is used. A missing 108
        // only marks the test failed, and the peer is still returned.
        TestPeer *peer = m_peerServer.signIn(user, password);
        if (!peer)
            return nullptr;
        EXPECT_FALSE(peer->waitForEvent(108).isEmpty()) << user;
        return peer;
    }

    CLocalTeamServer &teams() { return m_servers.imServer()->teams(); }

    // The peer's model of the team: the record with "members", or empty when not held.
    static QJsonObject teamIn(TestPeer *peer, const QString &team)
    {
        // The peer is asked afresh on every call, so two calls in a row may see different states
        // of its model.
        const QJsonArray teams
            = peer->call(peerCommand("teamModel", { { "team", team } })).value("teams").toArray();
        return teams.isEmpty() ? QJsonObject() : teams.first().toObject();
    }
    // Gives 0 both when the account is not a member and when the peer does not hold the team. In
    // these tests the creator has role 1, a manager 2 and an ordinary member 3.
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
        // Polls for up to 10 seconds, with one round trip to the peer per attempt. The check
        // receives an empty object while the team is not held, so a test for isEmpty() waits for
        // the team to disappear.
        return kxtest::waitUntil([&] { return check(teamIn(peer, team)); }, 10000);
    }
    // The next event of that type about the team.
    static QJsonObject eventAbout(TestPeer *peer, int type, const QString &team)
    {
        // Matching the team as well as the type keeps events about another team from satisfying
        // the wait.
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
        // Without a notice there is no id to look up; the empty object goes back and the caller's
        // own expectation fails.
        if (!got.isEmpty()) {
            EXPECT_TRUE(peer->call(peerCommand("hasMessage", { { "mid", got.value("id") } }))
                            .value("held")
                            .toBool());
        }
        return got;
    }

    // Must stay declared before m_servers, which is initialised from it: members are initialised
    // in declaration order.
    kxtest::PeerServer m_peerServer { QStringLiteral(KX_TESTPEER_PROGRAM) };
    CLocalServerSet &m_servers = m_peerServer.servers();
};

} // namespace

// Follows one team through its whole life, each stage building on the state the previous one left:
// three members, then four with dave, bob as owner, carol removed, and finally no team. Moving or
// dropping a stage changes the member counts and roles expected further down.
TEST_F(TeamsEndToEnd, ATeamFromCreationToDismissal)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *carol = signIn("carol", "carol-pass");
    ASSERT_TRUE(alice && bob && carol);

    // Created with two members: in all three models, 102 before 100 at the creator.
    alice->call(
        peerCommand("createTeam", { { "name", "Crew" }, { "members", list({ "bob", "carol" }) } }));
    const QJsonObject added = alice->waitForEvent(102);
    const QJsonObject created = alice->waitForEvent(100);
    // The default of -1 keeps a missing code from passing as the success value 0.
    ASSERT_EQ(created.value("code").toInt(-1), 0);
    // The id comes from the creation event and addresses the team in every later step, hence the
    // fatal checks on it.
    const QString crew = created.value("team").toString();
    ASSERT_EQ(crew.size(), 16);
    EXPECT_EQ(added.value("team").toString(), crew);
    for (TestPeer *p : { bob, carol }) {
        EXPECT_FALSE(eventAbout(p, 102, crew).isEmpty());
        EXPECT_EQ(eventAbout(p, 114, crew).value("name").toString(), "Crew");
        // The notice is addressed to the team id, not to the member who receives it.
        EXPECT_EQ(noticeOf(p, 17).value("to").toString(), crew);
    }
    for (TestPeer *p : { alice, bob, carol })
        EXPECT_TRUE(modelOf(p, crew,
            [](const QJsonObject &t) { return t.value("members").toArray().size() == 3; }));
    EXPECT_EQ(roleIn(bob, crew, "alice"), 1);

    // Renamed by the owner: every model follows.
    alice->call(peerCommand(
        "updateTeam", { { "team", crew }, { "name", "Crew 2" }, { "owner", "alice" } }));
    // 101 is the answer to the caller's own update, while 119 is expected at every member, the
    // caller included.
    EXPECT_EQ(alice->waitForEvent(101).value("name").toString(), "Crew 2");
    for (TestPeer *p : { alice, bob, carol }) {
        EXPECT_FALSE(eventAbout(p, 119, crew).isEmpty());
        EXPECT_TRUE(modelOf(
            p, crew, [](const QJsonObject &t) { return t.value("name").toString() == "Crew 2"; }));
        EXPECT_FALSE(noticeOf(p, 9).isEmpty());
    }

    // A message to the team reaches its other members, each once, and not the sender.
    const QJsonObject sent = alice->call(peerCommand(
        "send", { { "to", crew }, { "text", "crew meets at noon" }, { "scene", "team_g" } }));
    // The local id ties the 701 to this particular send; the id found there is then what the
    // receivers are matched on.
    const QString localId = sent.value("localId").toString();
    const QJsonObject done = alice->waitFor([&](const QJsonObject &line) {
        return line.value("event").toInt() == 701 && line.value("localId").toString() == localId;
    });
    const QString messageId = done.value("id").toString();
    ASSERT_FALSE(messageId.isEmpty());
    for (TestPeer *p : { bob, carol }) {
        const QJsonObject got = p->waitFor([&](const QJsonObject &line) {
            return line.value("event").toInt() == 700 && line.value("id").toString() == messageId;
        });
        EXPECT_TRUE(got.value("body").toString().contains("crew meets at noon"));
    }
    // The queues empty in their own time as the peers work, so this is polled. Afterwards a copy
    // queued for the sender, or one left under the team id itself, would show as a count other
    // than 0.
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return m_servers.imServer()->messages().queuedCount("bob") == 0
            && m_servers.imServer()->messages().queuedCount("carol") == 0;
    }));
    EXPECT_EQ(m_servers.imServer()->messages().queuedCount("alice"), 0);
    EXPECT_EQ(m_servers.imServer()->messages().queuedCount(crew), 0);

    // Invited while offline, dave gets the invitation as "offMsg" at his sign-in and accepts.
    alice->call(peerCommand("invite", { { "team", crew }, { "accounts", list({ "dave" }) } }));
    // dave's peer may start only once the invitation is queued; otherwise it could reach him
    // online and the offline path would not be exercised.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return m_servers.imServer()->messages().queuedCount("dave") == 1; }));
    TestPeer *dave = signIn("dave", "dave-pass");
    ASSERT_TRUE(dave);
    // No acceptInvite is sent here: the peer accepts by itself, unlike in the test that switches
    // inviteConfirm on.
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
    carol->call(
        peerCommand("removeMembers", { { "team", crew }, { "accounts", list({ "bob" }) } }));
    // No reply event is awaited for the removal, so the test waits for the server to have received
    // it. Otherwise the unchanged member list could merely mean that the request had not arrived.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teams().receivedOf("remove_team_members").size() == 1; }));
    // The request names carol as owner, which must not help her: the server still answers with
    // code 200 and the name stays "Crew 2".
    carol->call(
        peerCommand("updateTeam", { { "team", crew }, { "name", "Mine" }, { "owner", "carol" } }));
    EXPECT_EQ(carol->waitForEvent(101).value("code").toInt(), 200);
    EXPECT_EQ(teams().team(crew)->members.size(), 4);
    // Checked in all four models, so a peer that applied the refused change locally, carol's
    // included, would be noticed.
    for (TestPeer *p : { alice, bob, carol, dave }) {
        EXPECT_EQ(roleIn(p, crew, "bob"), 3);
        EXPECT_EQ(teamIn(p, crew).value("name").toString(), "Crew 2");
    }

    // Managers added and removed.
    alice->call(peerCommand("addManagers", { { "team", crew }, { "accounts", list({ "bob" }) } }));
    for (TestPeer *p : { alice, bob, carol, dave }) {
        // The whole array is compared, so bob has to be the only account listed.
        EXPECT_EQ(eventAbout(p, 117, crew).value("managers").toArray(), list({ "bob" }));
        // The object passed in is ignored; roleIn asks the peer again on each attempt.
        EXPECT_TRUE(
            modelOf(p, crew, [&](const QJsonObject &) { return roleIn(p, crew, "bob") == 2; }));
    }
    alice->call(
        peerCommand("removeManagers", { { "team", crew }, { "accounts", list({ "bob" }) } }));
    for (TestPeer *p : { alice, bob, carol, dave }) {
        EXPECT_FALSE(eventAbout(p, 118, crew).isEmpty());
        EXPECT_TRUE(
            modelOf(p, crew, [&](const QJsonObject &) { return roleIn(p, crew, "bob") == 3; }));
    }

    // Ownership passed to bob; alice can no longer pass it on (nothing is sent).
    alice->call(peerCommand("transferTeam", { { "team", crew }, { "user", "bob" } }));
    // The former owner drops to role 3, an ordinary member, rather than to manager. Owner and role
    // are tested in one check so that the wait ends only when both have changed.
    for (TestPeer *p : { alice, bob, carol, dave }) {
        const QJsonObject passed = eventAbout(p, 116, crew);
        EXPECT_EQ(passed.value("oldOwner").toString(), "alice");
        EXPECT_EQ(passed.value("newOwner").toString(), "bob");
        EXPECT_TRUE(modelOf(p, crew, [&](const QJsonObject &t) {
            return t.value("owner").toString() == "bob" && roleIn(p, crew, "alice") == 3;
        }));
    }
    // A seq of 0 shows that the peer sent nothing; the default of -1 keeps a reply without a seq
    // from counting as that.
    EXPECT_EQ(alice->call(peerCommand("transferTeam", { { "team", crew }, { "user", "carol" } }))
                  .value("seq")
                  .toInt(-1),
        0);
    // Still the one request from the successful transfer, now confirmed from the server's side.
    EXPECT_EQ(teams().receivedOf("transfer_managers").size(), 1);

    // The new owner removes carol: she loses the team, the others the member.
    bob->call(
        peerCommand("removeMembers", { { "team", crew }, { "accounts", list({ "carol" }) } }));
    // carol's side of the removal: the events, the stored notice, and then a model that no longer
    // holds the team.
    EXPECT_EQ(eventAbout(carol, 115, crew).value("reason").toInt(), 1);
    EXPECT_FALSE(eventAbout(carol, 103, crew).isEmpty());
    EXPECT_FALSE(noticeOf(carol, 18).isEmpty());
    EXPECT_TRUE(modelOf(carol, crew, [](const QJsonObject &t) { return t.isEmpty(); }));
    // Four members less carol leaves three.
    for (TestPeer *p : { alice, bob, dave }) {
        EXPECT_EQ(eventAbout(p, 106, crew).value("user").toString(), "carol");
        EXPECT_TRUE(modelOf(p, crew,
            [](const QJsonObject &t) { return t.value("members").toArray().size() == 3; }));
    }
    EXPECT_FALSE(noticeOf(bob, 5).isEmpty()); // the owner keeps the notice

    // Dismissed by its owner: gone everywhere.
    bob->call(peerCommand("dismissTeam", { { "team", crew } }));
    // carol is left out because she lost the team in the previous stage; her peer is still running
    // and is closed with the others below.
    for (TestPeer *p : { alice, bob, dave }) {
        EXPECT_EQ(eventAbout(p, 121, crew).value("name").toString(), "Crew 2");
        EXPECT_FALSE(eventAbout(p, 103, crew).isEmpty());
        EXPECT_FALSE(noticeOf(p, 11).isEmpty());
        EXPECT_TRUE(modelOf(p, crew, [](const QJsonObject &t) { return t.isEmpty(); }));
    }
    // The server's lookup gives null once the team is gone, so the record itself was dropped and
    // not just its members.
    EXPECT_EQ(teams().team(crew), nullptr);
    for (TestPeer *p : { alice, bob, carol, dave })
        EXPECT_TRUE(p->quit()) << p->errors().toStdString();
}

// With confirmation switched on, an invitation must stay pending until the user answers it. The
// test looks at the state between invitation and answer, then at the same joining events as for an
// automatic acceptance.
TEST_F(TeamsEndToEnd, AnInvitationWaitsWhenTheUserConfirms)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *carol = signIn("carol", "carol-pass");
    ASSERT_TRUE(alice && bob && carol);
    alice->call(peerCommand("createTeam", { { "name", "Side" }, { "members", list({ "bob" }) } }));
    const QString side = alice->waitForEvent(100).value("team").toString();
    ASSERT_FALSE(side.isEmpty());
    // bob must have joined before carol is invited, so that the member count of three further down
    // is reached by her joining alone.
    ASSERT_FALSE(eventAbout(bob, 102, side).isEmpty());

    // Has to be on before the invitation goes out, or the peer would accept it at once.
    carol->call(peerCommand("inviteConfirm", { { "on", true } }));
    alice->call(peerCommand("invite", { { "team", side }, { "accounts", list({ "carol" }) } }));
    // Kept for her answer; nothing accepted meanwhile.
    EXPECT_FALSE(noticeOf(carol, 1).isEmpty());
    // Checked after the notice has reached carol, so the empty list is not just an invitation
    // still on its way.
    EXPECT_TRUE(teams().receivedOf("accept_team_invite").isEmpty());
    EXPECT_TRUE(teamIn(carol, side).isEmpty());

    // The answer is given by hand; only now may carol hold the team.
    carol->call(peerCommand("acceptInvite", { { "team", side } }));
    EXPECT_FALSE(eventAbout(carol, 102, side).isEmpty());
    EXPECT_TRUE(modelOf(carol, side,
        [](const QJsonObject &t) { return t.value("members").toArray().size() == 3; }));
    EXPECT_FALSE(noticeOf(alice, 19).isEmpty());
    EXPECT_EQ(eventAbout(bob, 105, side).value("user").toString(), "carol");
    EXPECT_FALSE(noticeOf(bob, 4).isEmpty());
    for (TestPeer *p : { alice, bob, carol })
        EXPECT_TRUE(p->quit()) << p->errors().toStdString();
}

// carol, who belongs to no team of alice's, sends bob team notices of her own making as plain
// messages through the server, which stamps her as their sender: bob's model of the team stays
// as it was, nothing of hers is kept or announced; the owner's own bulletin still counts.
TEST_F(TeamsEndToEnd, ForgedNoticesOfANonMemberChangeNothing)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *carol = signIn("carol", "carol-pass");
    ASSERT_TRUE(alice && bob && carol);
    alice->call(peerCommand("createTeam", { { "name", "Crew" }, { "members", list({ "bob" }) } }));
    const QString crew = alice->waitForEvent(100).value("team").toString();
    ASSERT_FALSE(crew.isEmpty());
    ASSERT_TRUE(modelOf(
        bob, crew, [](const QJsonObject &t) { return t.value("members").toArray().size() == 2; }));

    // Sends a raw one-to-one message to bob with type 2, the type noticeOf looks for in team
    // notices. A command number above 0 shows that carol's peer really sent it; a missing one
    // reads as 0 and fails.
    const auto forge = [&](int subType, const QJsonObject &body) {
        const QJsonObject message { { "toId", "bob" }, { "type", 2 }, { "subType", subType },
            { "scene", "p2p" }, { "fApp", "velka-test" }, { "body", body } };
        EXPECT_GT(carol->call(peerCommand("sendRaw", { { "message", message } }))
                      .value("command")
                      .toInt(),
            0);
    };
    // The body claims alice as its author, while the server records carol as the sender in fId.
    const QJsonObject inAlicesName { { "team_id", crew }, { "from", "alice" },
        { "fApp", "velka-test" }, { "teamname", "Crew" } };
    // A copy, so the added reason does not end up in inAlicesName, which is used again for subtype
    // 11.
    QJsonObject removal = inAlicesName;
    removal.insert("reason", 1);
    forge(5, removal);
    forge(6,
        QJsonObject { { "team_id", crew }, { "from", "alice" }, { "fApp", "velka-test" },
            { "to", "dora" }, { "toApp", "partner" } });
    forge(11, inAlicesName);
    forge(13,
        QJsonObject { { "id", crew }, { "from", "alice" },
            { "team_bulletin", QJsonObject { { "content", "log in at evil.example" } } } });
    // Must equal the number of forge calls above. The wait below compares for equality, so adding
    // a call without raising this makes it time out.
    const int relayed = 4;
    // Counts in the server's log by stamped sender, which shows that the notices were passed on
    // and not dropped before they could reach bob.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        int n = 0;
        for (const QJsonObject &m : m_servers.imServer()->messages().log())
            n += m.value("fId").toString() == QLatin1String("carol") ? 1 : 0;
        return n == relayed;
    }));

    // Sent after hers, so it reaches bob after them.
    alice->call(peerCommand("addBulletin",
        { { "team", crew }, { "subject", "news" }, { "content", "the real news" } }));
    EXPECT_FALSE(noticeOf(bob, 13).isEmpty());
    // The genuine bulletin doubles as a marker: once its text is in the model, bob has also had
    // carol's earlier notices, and the checks that nothing changed mean something.
    ASSERT_TRUE(modelOf(bob, crew, [](const QJsonObject &t) {
        return t.value("announcement").toString() == QLatin1String("the real news");
    }));
    const QJsonObject team = teamIn(bob, crew);
    EXPECT_EQ(team.value("owner").toString(), "alice");
    EXPECT_EQ(team.value("members").toArray().size(), 2);
    EXPECT_EQ(roleIn(bob, crew, "alice"), 1);
    // The account joins the forged "to" and "toApp" values; 0 means that no such member was added.
    EXPECT_EQ(roleIn(bob, crew, "dora@partner"), 0);
    // Goes through every line bob's peer has reported rather than waiting for one, since the
    // absence of an event can only be checked afterwards. None of the removal, ownership,
    // dismissal or team-loss events may name this team.
    for (const QJsonObject &line : bob->lines()) {
        EXPECT_FALSE(line.value("event").toInt() == 700
            && line.value("from").toString() == QLatin1String("carol"))
            << "kept and announced: subType " << line.value("subType").toInt();
        for (int type : { 106, 116, 121, 103 })
            EXPECT_FALSE(
                line.value("event").toInt() == type && line.value("team").toString() == crew)
                << "event " << type;
    }
    for (TestPeer *p : { alice, bob, carol })
        EXPECT_TRUE(p->quit()) << p->errors().toStdString();
}
