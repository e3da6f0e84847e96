// The local server's team module by itself: the rights it enforces and the notices of its
// README table, each to its recipients with a "mid" of its own.
#include "GroupFixture.h"

#include <QJsonArray>
#include <QSet>

using namespace grouptest;

namespace {

using Request = CLocalTeamServer::Request;
using Notice = QPair<QString, int>; // recipient, subType

// Drives the team module by direct calls, with no client and no connection, so a command and its
// notices are complete when run returns.
class TeamServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ends the set-up if the data cannot be loaded, so the server is not built on an empty
        // fixture.
        ASSERT_TRUE(fixture.loadJson(kFixture));
        server = std::make_unique<CLocalImServer>(fixture);
    }

    CLocalTeamServer &teams() { return server->teams(); }

    // The notices pushed by the command.
    QList<Notice> run(const Request &r, QJsonObject *reply = nullptr)
    {
        // The message log grows through the whole test. With 3 entries before a command and 5
        // after it, the notices of that command are entries 3 and 4.
        const int before = server->messages().log().size();
        const QJsonObject answer = teams().run(r);
        if (reply)
            *reply = answer;
        QList<Notice> out;
        const QList<QJsonObject> &log = server->messages().log();
        for (int i = before; i < log.size(); ++i) {
            // Checked here for all commands that go through run: a notice has type 2 and names the
            // user who gave the command as its sender.
            EXPECT_EQ(log.at(i).value("type").toInt(), 2);
            EXPECT_EQ(log.at(i).value("fId").toString(), r.user);
            out << Notice(log.at(i).value("toId").toString(), log.at(i).value("subType").toInt());
        }
        return out;
    }

    // The members in their stored order as "account:role", where 1 is the owner, 2 a manager and 3
    // a member; an account of another app keeps its key, as in "dora@partner:3". The team must
    // exist, because the pointer is used unchecked.
    QString membersOf(const char *team)
    {
        QStringList out;
        for (const CLocalTeamServer::Member &m : teams().team(team)->members)
            out << QStringLiteral("%1:%2").arg(teams().memberId(m)).arg(m.role);
        return out.join(',');
    }

    // Declared before the server, which is built from it; members are destroyed in reverse order,
    // so the fixture outlives the server.
    CLocalFixture fixture;
    std::unique_ptr<CLocalImServer> server;
};

// The arrays belong together by position and must be of the same length: the key at an index is
// that of the account at the same index.
QJsonObject accounts(const char *team, QJsonArray ids, QJsonArray keys)
{
    return QJsonObject { { "id", team }, { "accounts", ids }, { "account_appkeys", keys } };
}

} // namespace

// The cases share one server, and this works only because a refused command changes nothing; the
// checks at the end confirm that.
TEST_F(TeamServerTest, UsersWithoutTheRightAreRefused)
{
    const QString before = membersOf(OPS);
    const QJsonObject ops { { "id", OPS } };
    struct Case
    {
        const char *name;
        Request request;
        int code;
    };
    // carol is a member, bob a manager, alice the owner and dave a stranger. Missing rights give
    // 403, also for an owner who wants to leave; a team or method that is not there gives 404.
    const std::vector<Case> cases = {
        { "a member renames",
            { "carol", "update_team",
                { { "team", QJsonObject { { "team_id", OPS }, { "name", "x" } } } } },
            403 },
        { "a member invites", { "carol", "add_team_members", accounts(OPS, { "dave" }, { "" }) },
            403 },
        { "a member removes", { "carol", "remove_team_members", accounts(OPS, { "bob" }, { "" }) },
            403 },
        { "a member makes managers",
            { "carol", "add_team_managers", accounts(OPS, { "carol" }, { "" }) }, 403 },
        { "a manager passes it on",
            { "bob", "transfer_managers", { { "id", OPS }, { "to", "carol" } } }, 403 },
        { "a manager dismisses", { "bob", "dismiss_team", ops }, 403 },
        { "a manager removes the owner",
            { "bob", "remove_team_members", accounts(OPS, { "alice" }, { "" }) }, 403 },
        { "the owner leaves", { "alice", "leave_team", ops }, 403 },
        { "a stranger reads the members", { "dave", "get_team_members", ops }, 403 },
        { "accepting without an invitation", { "dave", "accept_team_invite", ops }, 403 },
        { "an unknown team", { "alice", "dismiss_team", { { "id", "1999999999999999" } } }, 404 },
        { "an unknown method", { "alice", "no_such_method", ops }, 404 },
    };
    for (const Case &c : cases) {
        QJsonObject reply;
        // A refusal must not be heard by anybody, so no notice may have been pushed.
        EXPECT_TRUE(run(c.request, &reply).isEmpty()) << c.name;
        EXPECT_EQ(reply.value("err").toObject().value("code").toInt(), c.code) << c.name;
    }
    EXPECT_EQ(membersOf(OPS), before);
    // The team must have outlived the attempts to dismiss it, and the pointer is used in the next
    // line.
    ASSERT_NE(teams().team(OPS), nullptr);
    EXPECT_EQ(teams().team(OPS)->info.value("name").toString(), "Ops");
}

// The cases are steps of one story and depend on their order: dave can accept only because he was
// invited, and alice can leave only because she has passed the team on, since an owner is refused.
TEST_F(TeamServerTest, EachChangeNotifiesItsRecipients)
{
    struct Case
    {
        const char *name;
        Request request;
        QList<Notice> notices;
        QString membersAfter;
    };
    // An invitation alone does not change the members. On acceptance dave gets 17, the four who
    // were there get 4, and alice as the inviter gets 19 in addition. Those who are removed or
    // leave get 18, and the ones who remain get 5.
    const std::vector<Case> cases = {
        { "invitation",
            { "alice", "add_team_members", accounts(OPS, { "dave" }, { "velka-test" }) },
            { { "dave", 1 } }, "alice:1,bob:2,carol:3,dora@partner:3" },
        { "accepted invitation", { "dave", "accept_team_invite", { { "id", OPS } } },
            { { "dave", 17 }, { "alice", 4 }, { "bob", 4 }, { "carol", 4 }, { "dora@partner", 4 },
                { "alice", 19 } },
            "alice:1,bob:2,carol:3,dora@partner:3,dave:3" },
        { "removal", { "bob", "remove_team_members", accounts(OPS, { "carol" }, { "" }) },
            { { "carol", 18 }, { "alice", 5 }, { "bob", 5 }, { "dora@partner", 5 }, { "dave", 5 } },
            "alice:1,bob:2,dora@partner:3,dave:3" },
        { "managers", { "bob", "add_team_managers", accounts(OPS, { "dora" }, { "partner" }) },
            { { "alice", 7 }, { "bob", 7 }, { "dora@partner", 7 }, { "dave", 7 } },
            "alice:1,bob:2,dora@partner:2,dave:3" },
        { "transfer", { "alice", "transfer_managers", { { "id", OPS }, { "to", "dave" } } },
            { { "alice", 6 }, { "bob", 6 }, { "dora@partner", 6 }, { "dave", 6 } },
            "alice:3,bob:2,dora@partner:2,dave:1" },
        { "leaving", { "alice", "leave_team", { { "id", OPS } } },
            { { "alice", 18 }, { "bob", 5 }, { "dora@partner", 5 }, { "dave", 5 } },
            "bob:2,dora@partner:2,dave:1" },
        { "rename",
            { "bob", "update_team",
                { { "team", QJsonObject { { "team_id", OPS }, { "name", "Ops 2" } } } } },
            { { "bob", 9 }, { "dora@partner", 9 }, { "dave", 9 } }, "bob:2,dora@partner:2,dave:1" },
    };
    for (const Case &c : cases) {
        QJsonObject reply;
        // Lists are compared in order, so the sequence of the notices is fixed along with their
        // recipients.
        EXPECT_EQ(run(c.request, &reply), c.notices) << c.name;
        EXPECT_TRUE(reply.contains("data")) << c.name;
        EXPECT_EQ(membersOf(OPS), c.membersAfter) << c.name;
    }
    // Kept out of the table because the team is gone afterwards and membersOf would have nothing
    // to read. The dismissing owner gets the notice as well.
    EXPECT_EQ(run({ "dave", "dismiss_team", { { "id", OPS } } }),
        QList<Notice>({ { "bob", 11 }, { "dora@partner", 11 }, { "dave", 11 } }));
    EXPECT_EQ(teams().team(OPS), nullptr);
    // Every notice has a message id of its own.
    QSet<QString> mids;
    for (const QJsonObject &m : server->messages().log())
        mids.insert(m.value("mid").toString());
    // A set drops duplicates, so the sizes agree only if no id occurs twice among the 30 notices
    // pushed by the commands above.
    EXPECT_EQ(mids.size(), server->messages().log().size());
}

// The accounts named at creation are members at once and get 17, the notice that follows an
// acceptance elsewhere; carol, who creates the team, gets none.
TEST_F(TeamServerTest, NewTeamsGetSixteenDigitsAndTheirMembersHearOfIt)
{
    QJsonObject reply;
    const QList<Notice> notices
        = run({ "carol", "create_team",
                  { { "team", QJsonObject { { "name", "New" }, { "type", "discussion" } } },
                      { "accounts", QJsonArray { "dave", "erin" } },
                      { "account_appkeys", QJsonArray { "velka-test", "partner" } } } },
            &reply);
    EXPECT_EQ(notices, QList<Notice>({ { "dave", 17 }, { "erin@partner", 17 } }));
    const QJsonObject team = reply.value("data").toObject().value("team").toObject();
    const QString id = team.value("team_id").toString();
    EXPECT_EQ(id.size(), 16);
    EXPECT_EQ(team.value("owner").toString(), "carol");
    // carol herself and the two accounts from the request.
    EXPECT_EQ(team.value("member_num").toInt(), 3);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    EXPECT_EQ(membersOf(id.toLatin1().constData()), "carol:1,dave:3,erin@partner:3");
}
