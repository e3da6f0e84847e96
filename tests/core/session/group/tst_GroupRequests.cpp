// Each team request as the server receives it: method, keys, accounts split with their app
// keys, and the command id the request returned.
#include "GroupFixture.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace grouptest;

namespace {

// A team that does not exist: the server refuses, but records what came.
const QString NOWHERE = QStringLiteral("1999999999999999");

// Order counts when JSON arrays are compared, so an expectation built here fixes the sequence of
// the accounts as well as their values.
QJsonArray arr(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *i : items)
        out.append(QString::fromUtf8(i));
    return out;
}

} // namespace

// Each case calls one method of the handler and looks at the request that the server recorded. The
// team does not exist, so the refusals leave the server's teams as they are and the cases do not
// build on each other.
TEST_F(AliceGroupTest, RequestsCarryTheirKeys)
{
    struct Case
    {
        const char *name;
        // The handler is passed in, so the lambdas capture nothing and the table can be built
        // apart from it. The result is the command id.
        std::function<int(CIMGroupHandler *)> call;
        const char *cid;
        QJsonObject expected; // members the data must hold (nested objects compared whole)
    };
    // The sender's account and app key, which most of the requests carry. The cases that do not
    // use it list their keys in full.
    const QJsonObject me { { "from", "alice" }, { "fApp", "velka-test" } };
    // Adds the sender's pair to the keys of a case. The object is taken by value, so the additions
    // stay within that one expectation.
    const auto with = [&](QJsonObject o) {
        for (auto it = me.begin(); it != me.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    };
    // Accounts are split at the last @: "eve@x@partner" is the account "eve@x" of the app
    // "partner". One without an app key, such as "dave", gets the user's own, "velka-test".
    const std::vector<Case> cases = {
        { "apply", [](CIMGroupHandler *h) { return h->applyAddGoup(NOWHERE); }, "apply_team",
            with({ { "id", NOWHERE } }) },
        { "pass an applicant of this app",
            [](CIMGroupHandler *h) { return h->acceptAddGroup(NOWHERE, "dave"); },
            "pass_team_apply",
            with({ { "id", NOWHERE }, { "to", "dave" }, { "toApp", "velka-test" } }) },
        { "refuse an applicant of another app",
            [](CIMGroupHandler *h) { return h->rejectAddGroup(NOWHERE, "eve@x@partner"); },
            "reject_team_apply",
            with({ { "id", NOWHERE }, { "to", "eve@x" }, { "toApp", "partner" } }) },
        { "invite splits each account",
            [](CIMGroupHandler *h) {
                // The two arrays run side by side: index 0 is dave with velka-test, index 1 is eve
                // with partner. An own-app account gets its key written out too, or the positions
                // would no longer match.
                return h->inviteGroupMembers(NOWHERE, { "dave", "eve@partner" });
            },
            "add_team_members",
            with({ { "id", NOWHERE }, { "accounts", arr({ "dave", "eve" }) },
                { "account_appkeys", arr({ "velka-test", "partner" }) } }) },
        { "remove keeps the order",
            [](CIMGroupHandler *h) {
                // The accounts are given out of alphabetical order, so that sorting either array,
                // or grouping by app, would show.
                return h->removeGroupMembers(NOWHERE, { "z@partner", "a" });
            },
            "remove_team_members",
            with({ { "accounts", arr({ "z", "a" }) },
                { "account_appkeys", arr({ "partner", "velka-test" }) } }) },
        { "accept names the user twice",
            [](CIMGroupHandler *h) { return h->acceptGroupInvite(NOWHERE); }, "accept_team_invite",
            with({ { "id", NOWHERE }, { "to", "alice" }, { "toApp", "velka-test" } }) },
        { "reject leaves the target empty",
            [](CIMGroupHandler *h) { return h->rejectGroupInvite(NOWHERE); }, "reject_team_invite",
            with({ { "id", NOWHERE }, { "to", "" }, { "toApp", "" } }) },
        { "leave", [](CIMGroupHandler *h) { return h->leaveGroup(NOWHERE); }, "leave_team",
            with({ { "id", NOWHERE } }) },
        { "team info has no app key", [](CIMGroupHandler *h) { return h->getGroupInfo(NOWHERE); },
            "get_team", QJsonObject { { "id", NOWHERE }, { "from", "alice" } } },
        { "members without a time tag",
            [](CIMGroupHandler *h) { return h->getGroupMembers(NOWHERE); }, "get_team_members",
            with({ { "id", NOWHERE }, { "timetag", "" } }) },
        { "dismiss", [](CIMGroupHandler *h) { return h->dismissGroup(NOWHERE); }, "dismiss_team",
            with({ { "id", NOWHERE } }) },
        { "add managers", [](CIMGroupHandler *h) { return h->addGroupManager(NOWHERE, { "bob" }); },
            "add_team_managers",
            with(
                { { "accounts", arr({ "bob" }) }, { "account_appkeys", arr({ "velka-test" }) } }) },
        { "remove managers",
            [](CIMGroupHandler *h) { return h->removeGroupManager(NOWHERE, { "bob@partner" }); },
            "remove_team_managers",
            with({ { "accounts", arr({ "bob" }) }, { "account_appkeys", arr({ "partner" }) } }) },
        { "portrait",
            [](CIMGroupHandler *h) { return h->updateGroupHead(NOWHERE, "group_head_03"); },
            "update_team_head", with({ { "id", NOWHERE }, { "headinfo", "group_head_03" } }) },
        { "task link", [](CIMGroupHandler *h) { return h->updateGroupTaskmng(NOWHERE, "task-9"); },
            "update_team_taskmng", with({ { "id", NOWHERE }, { "taskmng_id", "task-9" } }) },
        { "search teams: page 1 of 100",
            [](CIMGroupHandler *h) {
                // The numbers are two ranges, 2 to 9 members and level 1 to 3. The page and its
                // size are no arguments: the handler itself sends page 1 with 100 entries.
                return h->searchGroup(
                    "", "Op", "d", "nobody", 2, 9, 1, 3, CIMGroupHandler::SEARCH_GROUP_TYPE_GROUP);
            },
            "search_teams",
            QJsonObject { { "name", "Op" }, { "desc", "d" }, { "owner", "" }, { "type", "group" },
                { "membercount_from", 2 }, { "membercount_to", 9 }, { "level_from", 1 },
                { "level_to", 3 }, { "pageno", 1 }, { "pagesize", 100 } } },
        { "search discussions",
            [](CIMGroupHandler *h) {
                // Only the kind of team differs from a plain group search, and it reaches the
                // server as a text and not as the number of the enumeration.
                return h->searchGroup(
                    "", "", "", "", 0, 0, 0, 0, CIMGroupHandler::SEARCH_GROUP_TYPE_DISCUSSION);
            },
            "search_teams", QJsonObject { { "type", "discussion" }, { "pageno", 1 } } },
        { "search of another type sends no type",
            [](CIMGroupHandler *h) {
                // The cast makes a value that the other two cases do not use; such a search is
                // still sent and returns an id like any other.
                return h->searchGroup(
                    "", "", "", "", 0, 0, 0, 0, static_cast<CIMGroupHandler::SEARCH_GROUP_TYPE>(5));
            },
            "search_teams", QJsonObject { { "type", "" } } },
        { "member info", [](CIMGroupHandler *h) { return h->updateMemberInfo(NOWHERE, "Al"); },
            "updatememberinfo",
            QJsonObject { { "id", NOWHERE },
                { "memberinfo",
                    QJsonObject { { "team_id", NOWHERE }, { "account", "alice" },
                        { "accountApp", "velka-test" }, { "nick_in_team", "Al" },
                        { "joined_at", 0 }, { "updated_at", 0 }, { "role", 3 },
                        { "status", 1 } } } } },
        { "team list", [](CIMGroupHandler *h) { return h->getMyGroupList(true); }, "get_teams",
            QJsonObject { { "from", "alice" }, { "app_key", "velka-test" } } },
    };
    // The cases run on one connection and one server, so counts and records have to be told apart
    // from those of the case before.
    for (const Case &c : cases) {
        // search_teams stands in the table three times; the wait must be for this call and not be
        // met by an earlier one.
        const int before = teamServer().receivedOf(c.cid).size();
        const int id = c.call(teams());
        ASSERT_TRUE(waitForCommand(c.cid, before + 1)) << c.name;
        // Only this method: answers may bring follow-ups (the team list asks for members).
        QList<CLocalTeamServer::Request> got;
        // Taking the requests also empties the record, which is why the next case with the same
        // method again finds just one.
        for (const CLocalTeamServer::Request &r : takeRequests())
            if (r.cid == QLatin1String(c.cid))
                got << r;
        // One call must give one request; this also guards the access to the first entry below.
        ASSERT_EQ(got.size(), 1) << c.name;
        EXPECT_EQ(got.first().cid, QString::fromLatin1(c.cid)) << c.name;
        // The id returned to the caller travels with the request, and that is how an answer finds
        // its command again.
        EXPECT_EQ(got.first().sq, id) << c.name;
        EXPECT_EQ(got.first().user, QStringLiteral("alice")) << c.name;
        // Keys beyond the expected ones are let through, but a key that is absent fails, since an
        // undefined value equals no text. The nested memberinfo is compared as a whole, so there
        // an additional field fails too.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(got.first().data.value(it.key()), it.value())
                << c.name << " key " << it.key().toStdString();
    }
}

// Creation and update put the team into a nested object, while the sender and the member lists
// stand beside it at the top level.
TEST_F(AliceGroupTest, CreateAndUpdateCarryTheTeam)
{
    // Stop here: the answers are not under test.
    teamServer().setAnswer("create_team", QJsonObject());
    // An empty object keeps the server silent, so no answer sets off a follow-up request that
    // would then be the last one taken.
    teamServer().setAnswer("update_team", QJsonObject());
    struct Case
    {
        const char *name;
        QString teamName;
        CTeamParam::GROUP_JOIN_MODE mode;
        bool discussion;
        QString sentName;
        const char *joinMode;
    };
    // One account of the user's app and one of another, so that both ways of splitting show in the
    // request.
    const QList<QString> members { "bob", "dora@partner" };
    // Taken from the model's own function before the calls, so the test does not depend on how
    // such a name is put together.
    const QString generated = model()->genGroupName(members);
    // If nothing were generated, the first case could not tell a made name from a missing one.
    ASSERT_FALSE(generated.isEmpty());
    // The third case of the enumeration is followed by 3, the first number outside it; creation
    // sends no join text for that, unlike joinModeToString, which falls back to "needVerify" as
    // tested further down.
    const std::vector<Case> cases = {
        { "an empty name is made from the members", "", CTeamParam::JOIN_NEED_VERIFY, false,
            generated, "needVerify" },
        { "a name stays", "Named", CTeamParam::JOIN_NO_VERIFY, true, "Named", "noVerify" },
        { "reject all", "R", CTeamParam::JOIN_REJECT_ALL, false, "R", "rejectAll" },
        { "a mode outside the enumeration goes empty", "X",
            static_cast<CTeamParam::GROUP_JOIN_MODE>(3), false, "X", "" },
    };
    // waitForCommand counts all creations so far, so the cases wait for 1, 2, 3 and 4 in turn.
    int n = 0;
    for (const Case &c : cases) {
        const int id = teams()->createGroup(
            "", c.teamName, "intro", "tag", c.mode, 4, members, c.discussion, true);
        ASSERT_TRUE(waitForCommand("create_team", ++n)) << c.name;
        // Copied, because the list it comes from is a temporary that is gone after this statement.
        const CLocalTeamServer::Request r = takeRequests().last();
        EXPECT_EQ(r.sq, id);
        const QJsonObject team = r.data.value("team").toObject();
        EXPECT_EQ(team.value("name").toString(), c.sentName) << c.name;
        EXPECT_EQ(team.value("join_mode").toString(), QString::fromLatin1(c.joinMode)) << c.name;
        EXPECT_EQ(team.value("type").toString(), c.discussion ? "discussion" : "group") << c.name;
        // The owner is not an argument of createGroup; it is the user who is logged in, with the
        // app key kept apart.
        EXPECT_EQ(team.value("owner").toString(), "alice");
        EXPECT_EQ(team.value("ownerApp").toString(), "velka-test");
        EXPECT_EQ(team.value("intro").toString(), "intro");
        EXPECT_EQ(team.value("tag").toString(), "tag");
        EXPECT_EQ(team.value("level").toInt(), 4);
        EXPECT_TRUE(team.value("enable_member_invite").toBool());
        // The portrait is not asked for by the caller. The pattern admits group_head_01 to
        // group_head_04, so the test does not depend on which of them is chosen.
        EXPECT_TRUE(QRegularExpression("^group_head_0[1-4]$")
                        .match(team.value("headinfo").toString())
                        .hasMatch())
            << team.value("headinfo").toString().toStdString();
        EXPECT_EQ(r.data.value("accounts"), arr({ "bob", "dora" })) << c.name;
        EXPECT_EQ(r.data.value("account_appkeys"), arr({ "velka-test", "partner" })) << c.name;
    }

    // Here the owner is an argument and may be somebody other than the sender: the team names bob
    // while "from" remains alice.
    teams()->updateGroup(OPS, "Ops 2", "bob", "i", "t", CTeamParam::JOIN_REJECT_ALL, 2, false);
    ASSERT_TRUE(waitForCommand("update_team"));
    const CLocalTeamServer::Request u = takeRequests().last();
    EXPECT_EQ(u.data.value("from").toString(), "alice");
    EXPECT_EQ(u.data.value("fApp").toString(), "velka-test");
    const QJsonObject team = u.data.value("team").toObject();
    EXPECT_EQ(team.value("team_id").toString(), OPS);
    EXPECT_EQ(team.value("name").toString(), "Ops 2");
    EXPECT_EQ(team.value("owner").toString(), "bob");
    // "bob" came without an app key, so the user's own was filled in.
    EXPECT_EQ(team.value("ownerApp").toString(), "velka-test");
    EXPECT_EQ(team.value("join_mode").toString(), "rejectAll");
    EXPECT_EQ(team.value("level").toInt(), 2);
}

// The right is checked against the model before anything is sent. A refusal shows as the return
// value 0, which no sent command has here.
TEST_F(AliceGroupTest, OnlyTheOwnerPassesATeamOn)
{
    // bob owns Other; the model holds it, but alice may not give it away.
    CTeamParam other;
    // The owner is set as account and app key separately, so bob is a plain user of the same app
    // and differs from alice by the account alone.
    other.setTeamId(OTHER);
    other.setOwner("bob");
    other.setOwnerApp("velka-test");
    model()->addGroup(other);
    EXPECT_EQ(teams()->transferGroup(OTHER, "carol"), 0);
    // A team the model does not hold is turned down in the same way, since its owner is not known.
    EXPECT_EQ(teams()->transferGroup(NOWHERE, "carol"), 0);
    // No answer, so the team stays with alice and no follow-up joins the requests counted below.
    teamServer().setAnswer("transfer_managers", QJsonObject());
    const int id = teams()->transferGroup(OPS, "dora@partner");
    EXPECT_NE(id, 0);
    ASSERT_TRUE(waitForCommand("transfer_managers"));
    const QList<CLocalTeamServer::Request> got = takeRequests();
    // All requests are counted here, not just transfers, so the two calls that returned 0 have
    // sent nothing.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.first().sq, id);
    EXPECT_EQ(got.first().data.value("from").toString(), "alice");
    EXPECT_EQ(got.first().data.value("to").toString(), "dora");
    EXPECT_EQ(got.first().data.value("toApp").toString(), "partner");
    // The default of true makes a missing key fail: "leave" has to be there and be false, so alice
    // stays in the team.
    EXPECT_FALSE(got.first().data.value("leave").toBool(true));
}

// Both directions are static and need neither a login nor a server.
TEST(GroupJoinModes, TextsAndNumbers)
{
    struct Case
    {
        std::string text;
        CTeamParam::GROUP_JOIN_MODE mode;
    };
    // The comparison is case-sensitive: "NOVERIFY" is not "noVerify" and falls back to
    // JOIN_NEED_VERIFY, so an unreadable text ends in the mode that asks for approval.
    for (const Case &c : std::vector<Case> { { "needVerify", CTeamParam::JOIN_NEED_VERIFY },
             { "noVerify", CTeamParam::JOIN_NO_VERIFY },
             { "rejectAll", CTeamParam::JOIN_REJECT_ALL },
             { "NOVERIFY", CTeamParam::JOIN_NEED_VERIFY }, { "", CTeamParam::JOIN_NEED_VERIFY } })
        EXPECT_EQ(CIMGroupHandler::joinModeFromString(c.text), c.mode) << c.text;
    EXPECT_EQ(CIMGroupHandler::joinModeToString(CTeamParam::JOIN_NO_VERIFY), "noVerify");
    EXPECT_EQ(CIMGroupHandler::joinModeToString(CTeamParam::JOIN_REJECT_ALL), "rejectAll");
    // 9 is no value of the enumeration and gets the same fallback as an unknown text does in the
    // other direction.
    EXPECT_EQ(CIMGroupHandler::joinModeToString(static_cast<CTeamParam::GROUP_JOIN_MODE>(9)),
        "needVerify");
}

// The call may send several commands, one for a team, so it returns 0 and not the id of one of
// them.
TEST_F(AliceGroupTest, AllMembersAreAskedForOncePerTeamThatIsNoDiscussion)
{
    EXPECT_EQ(teams()->getAllGroupMembers(), 0);
    // A marker after them: the server has everything sent before it.
    teams()->getGroupInfo(CHAT);
    // Without this wait the record might be read before the member requests are in, and a
    // discussion asked for by mistake could be missed.
    ASSERT_TRUE(waitForCommand("get_team"));
    QStringList asked;
    for (const CLocalTeamServer::Request &r : takeRequests())
        if (r.cid == QLatin1String("get_team_members"))
            asked << r.data.value("id").toString();
    // The exact list shows two things: the members of Ops are asked for once, and the discussion
    // is left out.
    EXPECT_EQ(asked, QStringList({ OPS }));
}
