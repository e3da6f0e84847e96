// What each answer of the server does to the team model, which commands follow and which
// events come, in their order; errors and time-outs.
#include "GroupFixture.h"

#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "teams/TeamCommandParams.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace grouptest;

namespace {

// One team as the server's JSON has it. The name is derived from the id, so "2000000000000001"
// gives "T2000000000000001"; the defaults make it a group of alice under the app key of the test
// user.
QJsonObject teamJson(const char *id, int memberUpdatedAt, const char *type = "group",
    const char *appKey = "velka-test", const char *owner = "alice")
{
    return QJsonObject { { "team_id", id }, { "name", QStringLiteral("T%1").arg(id) },
        { "type", type }, { "owner", owner }, { "app_key", appKey },
        { "member_updated_at", memberUpdatedAt } };
}

// The record goes through JSON text and getFromJson instead of setters, so a held team and a
// received one come from the same teamJson and differ only in the values passed in.
CTeamParam teamRecord(const char *id, int memberUpdatedAt)
{
    CTeamParam team;
    team.getFromJson(kxtest::parseJson(
        QJsonDocument(teamJson(id, memberUpdatedAt)).toJson(QJsonDocument::Compact).toStdString()));
    return team;
}

// Only the two identifying fields are set; role, nick and times stay as the constructor leaves
// them.
CTeamMemberParam memberOf(const char *team, const char *account)
{
    CTeamMemberParam m;
    m.setTeamId(team);
    m.setAccount(account);
    return m;
}

} // namespace

class GroupReplyTest : public AliceGroupTest
{
protected:
    // The team list asked for without touching the model first, as a later refresh that
    // finds the model as it is.
    int askForTeams()
    {
        auto *param = new CGetMyTeamListParam();
        param->setFrom("alice");
        // The id returned here is what the error events carry as getCommandId, so callers can tell
        // which request failed.
        return dispatcher->DoCommand(new CIMTcpCommand(teams(), TCP_CMD_GET_TEAMS, param));
    }

    // Puts a team with a chosen member time and member count into the model. The first member is
    // alice and any further one is bob, so a count above 2 would list bob twice; 0 hands over an
    // empty list and gives a team that is held without members.
    void holdTeam(const char *id, int memberUpdatedAt, int members)
    {
        CTeamParam team = teamRecord(id, memberUpdatedAt);
        model()->addGroup(team);
        QList<CTeamMemberParam> list;
        for (int i = 0; i < members; ++i)
            list << memberOf(id, i == 0 ? "alice" : "bob");
        model()->refreshGroupMembers(id, list);
    }

    // The ids for which members were asked, in the order the server got them. It takes the
    // requests out of the record, so a later call sees only what came after this one.
    QStringList memberRequests()
    {
        QStringList ids;
        for (const CLocalTeamServer::Request &r : takeRequests())
            if (r.cid == QLatin1String("get_team_members"))
                ids << r.data.value("id").toString();
        return ids;
    }
};

// The model holds A and C while the answer names A and B. A must be updated, B added and C
// dropped, and members are asked for again only where the held ones cannot be relied on.
TEST_F(GroupReplyTest, TeamListReplacesTheModelAndEndsWith108)
{
    struct Case
    {
        const char *name;
        int heldA; // member_updated_at of the held A
        int heldMembers; // members of A held
        int receivedA; // member_updated_at of A in the answer
        QStringList fetched; // teams whose members are asked for again
    };
    // With A held at 5 and received at 5, its two members stay and only B is fetched. Received at
    // 6, A is fetched too. In the third case the times are equal, but no members are held, so the
    // equal time does not save the request.
    const std::vector<Case> cases = {
        { "unchanged A keeps its members", 5, 2, 5, { "2000000000000002" } },
        { "a newer member list is fetched", 5, 2, 6, { "2000000000000001", "2000000000000002" } },
        { "a team without members is fetched", 5, 0, 5,
            { "2000000000000001", "2000000000000002" } },
    };
    for (const Case &c : cases) {
        // B came into the model with the previous case. Left there, it would no longer be a new
        // team, and the expected member requests would not hold.
        model()->clearAllGroups();
        holdTeam("2000000000000001", c.heldA, c.heldMembers);
        holdTeam("2000000000000003", 1, 1); // C: not in the answer
        // The wait below looks for a count of exactly 1, so the 108 of the previous case must be
        // gone before the list is asked for.
        teamLog->clear();
        teamServer().setAnswer("get_teams",
            QJsonObject { { "data",
                QJsonObject { { "teamlist",
                                  QJsonArray { teamJson("2000000000000001", c.receivedA),
                                      teamJson("2000000000000002", 1) } },
                    { "timetag", "x" } } } });
        askForTeams();
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return teamLog->count(IMEVENT_GROUP_DB_GROUP_FETCHED) == 1;
        })) << c.name;
        drain();
        QStringList ids;
        model()->getAllTeamIDs(ids);
        // The whole list is compared, which covers the loss of C as well as the arrival of B.
        EXPECT_EQ(ids, QStringList({ "2000000000000001", "2000000000000002" })) << c.name;
        EXPECT_TRUE(model()->isGroupGot());
        CTeamParam a;
        ASSERT_TRUE(model()->findGroupByID("2000000000000001", a));
        // The record of A is replaced even where its members stay; in the second case the held 5
        // has become 6.
        EXPECT_EQ(int(a.getMemberUpdateAt()), c.receivedA) << c.name;
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return teamServer().receivedOf("get_team_members").size() >= 1; }));
        drain();
        // The exact list also catches a request too many, such as one for A in the first case.
        EXPECT_EQ(memberRequests(), c.fetched) << c.name;
        // 109 for the unchanged team before the 108 that ends the list.
        const QList<int> types = teamLog->types();
        const int fetchedAt = types.indexOf(IMEVENT_GROUP_DB_GROUP_FETCHED);
        // Only what came ahead of the 108 counts; a 109 brought later by an answer to a member
        // request is left out.
        const QList<int> before = types.mid(0, fetchedAt);
        // The answer names two teams, and one that is not fetched gets its 109 at once: 2 - 1 = 1
        // in the first case, 2 - 2 = 0 in the other two.
        EXPECT_EQ(before.count(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED), 2 - c.fetched.size())
            << c.name;
    }
}

// The three parts share one model and one log that is not cleared between them, so the error
// events add up: 1 after the refusal, 2 after the time-out.
TEST_F(GroupReplyTest, EmptyListErrorAndTimeOut)
{
    holdTeam("2000000000000001", 1, 1);
    teamServer().setAnswer(
        "get_teams", QJsonObject { { "data", QJsonObject { { "teamlist", QJsonArray() } } } });
    askForTeams();
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_DB_GROUP_FETCHED) == 1; }));
    QStringList ids;
    model()->getAllTeamIDs(ids);
    // An empty list is a valid answer and replaces the model like any other, so the held team
    // goes.
    EXPECT_TRUE(ids.isEmpty());

    // Refused: the flag is set all the same, the model stays, event 1 says 13.
    holdTeam("2000000000000001", 1, 1);
    // Set back by hand, because the empty list before may have left it true; only then does the
    // check below show that the refusal sets it.
    model()->setGroupGot(false);
    teamServer().setAnswer(
        "get_teams", QJsonObject { { "err", QJsonObject { { "code", 500 }, { "msg", "no" } } } });
    const int refused = askForTeams();
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(IMEVENT_CMD_ERROR) == 1; }));
    const CIMCmdErrorEvent *error = teamLog->all<CIMCmdErrorEvent>().last();
    EXPECT_EQ(error->getCommandId(), refused);
    EXPECT_EQ(error->getCommandType(), 13);
    // The event carries 200 and not the server's own 500. The refusals with 403 in the other tests
    // end as 200 too.
    EXPECT_EQ(error->getErrorCode(), 200);
    EXPECT_TRUE(model()->isGroupGot());
    ids.clear();
    model()->getAllTeamIDs(ids);
    EXPECT_EQ(ids, QStringList({ "2000000000000001" }));

    // No answer: after the dispatcher's time-out on the fake clock, the same.
    teamServer().setAnswer("get_teams", QJsonObject());
    model()->setGroupGot(false);
    const int silent = askForTeams();
    // The third get_teams of this test. The clock may move only after the command has gone out, or
    // its waiting time would not be the one that runs off.
    ASSERT_TRUE(waitForCommand("get_teams", 3));
    // One second beyond the limit keeps the test off the exact boundary. The tick then makes the
    // dispatcher look at the new time without any real waiting.
    clock.advanceMs(CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS + 1000);
    dispatcher->runTick();
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(IMEVENT_CMD_ERROR) == 2; }));
    EXPECT_EQ(teamLog->all<CIMCmdErrorEvent>().last()->getCommandId(), silent);
    EXPECT_EQ(teamLog->all<CIMCmdErrorEvent>().last()->getCommandType(), 13);
    EXPECT_TRUE(model()->isGroupGot());
}

// A refused creation comes first and must leave no trace in the model; then the same request is
// granted, this time as a discussion.
TEST_F(GroupReplyTest, CreatePosts102Before100)
{
    // The fixture brings teams of its own, so the model is compared with a snapshot and not with
    // an empty list.
    QStringList before;
    model()->getAllTeamIDs(before);
    teamServer().setAnswer(
        "create_team", QJsonObject { { "err", QJsonObject { { "code", 403 } } } });
    teams()->createGroup("", "New", "", "", CTeamParam::JOIN_NO_VERIFY, 0, { "bob" }, false, false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_CREATE) == 1; }));
    // That no team was added can be judged only once the events still on their way have arrived.
    drain();
    EXPECT_EQ(teamLog->all<CIMGroupCreateEvent>().last()->getErrorCode(), 200);
    EXPECT_EQ(teamLog->count(IMEVENT_GROUP_DB_GROUP_ADDED), 0);
    QStringList after;
    model()->getAllTeamIDs(after);
    EXPECT_EQ(after, before);

    // Without the canned refusal the local server carries out the creation itself and hands out a
    // real id.
    teamServer().clearAnswers();
    // The refused creation has left one such event in the log, and the wait below would be
    // satisfied by it at once.
    teamLog->clear();
    teams()->createGroup("", "New", "", "", CTeamParam::JOIN_NO_VERIFY, 0, { "bob" }, true, false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_CREATE) == 1; }));
    const CIMGroupCreateEvent *created = teamLog->all<CIMGroupCreateEvent>().last();
    EXPECT_EQ(created->getErrorCode(), 0);
    EXPECT_EQ(created->getGroupName(), "New");
    EXPECT_TRUE(created->getIsDisscussion());
    const QList<int> types = teamLog->types();
    // The team is announced before the result of its creation, so a receiver of the result has
    // already heard of the team.
    EXPECT_LT(types.indexOf(IMEVENT_GROUP_DB_GROUP_ADDED), types.indexOf(IMEVENT_GROUP_CREATE));
    const QString id = QString::fromStdString(created->getGroupId());
    EXPECT_EQ(id.size(), 16);
    CTeamParam held;
    EXPECT_TRUE(model()->findGroupByID(id, held));
    // alice as the creator and bob as the invited member. The count is waited for, since the
    // members may reach the model after the team itself.
    ASSERT_TRUE(kxtest::waitUntil([&] { return model()->getGroupMemberCount(id) == 2; }));
}

// Refusals are reported in three ways: in the event of the operation itself, as a general command
// error with a type number, or not at all.
TEST_F(GroupReplyTest, ErrorsOfTheOtherReplies)
{
    struct Case
    {
        const char *name;
        const char *cid;
        // Starts the request and returns its command id; the fixture's handler is looked up at the
        // time of the call.
        std::function<int()> call;
        int eventType; // the event that must come (0: none)
        int reportedType; // for event 1
    };
    const std::vector<Case> cases = {
        { "update refused", "update_team",
            [this] {
                return teams()->updateGroup(
                    OPS, "x", "alice", "", "", CTeamParam::JOIN_NEED_VERIFY, 0, false);
            },
            IMEVENT_GROUP_UPDATE, 0 },
        { "apply refused", "apply_team", [this] { return teams()->applyAddGoup(OTHER); },
            IMEVENT_GROUP_UPDATE, 0 },
        { "accept refused", "accept_team_invite",
            [this] { return teams()->acceptGroupInvite(OPS); }, IMEVENT_CMD_ERROR, 9 },
        { "leave refused", "leave_team", [this] { return teams()->leaveGroup(OPS); },
            IMEVENT_CMD_ERROR, 9 },
        { "team info refused", "get_team", [this] { return teams()->getGroupInfo(OPS); },
            IMEVENT_CMD_ERROR, 9 },
        { "search refused", "search_teams",
            [this] {
                return teams()->searchGroup(
                    "", "", "", "", 0, 0, 0, 0, CIMGroupHandler::SEARCH_GROUP_TYPE_GROUP);
            },
            IMEVENT_CMD_ERROR, 14 },
        { "members refused: nothing", "get_team_members",
            [this] { return teams()->getGroupMembers(OPS); }, 0, 0 },
        { "dismiss refused: nothing", "dismiss_team", [this] { return teams()->dismissGroup(OPS); },
            0, 0 },
    };
    for (const Case &c : cases) {
        teamLog->clear();
        teamServer().setAnswer(
            c.cid, QJsonObject { { "err", QJsonObject { { "code", 403 }, { "msg", "no" } } } });
        // The server's count runs on from case to case, so the wait is for one more than there are
        // now.
        const int before = teamServer().receivedOf(c.cid).size();
        const int id = c.call();
        ASSERT_TRUE(waitForCommand(c.cid, before + 1)) << c.name;
        if (c.eventType) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(c.eventType) >= 1; }))
                << c.name;
        } else {
            // Answers come in order: once a later search is answered, so was this.
            teams()->searchGroup(
                "", "", "", "", 0, 0, 0, 0, CIMGroupHandler::SEARCH_GROUP_TYPE_GROUP);
            // The canned refusal belongs to another method in both silent cases, so this search
            // gets an ordinary result.
            ASSERT_TRUE(kxtest::waitUntil([&] {
                return teamLog->count(IMEVENT_GROUP_SEARCH_RESULT) >= 1;
            })) << c.name;
        }
        drain();
        if (c.eventType == IMEVENT_GROUP_UPDATE) {
            // Exactly one, checked after the drain, so that a failure reported twice is noticed.
            ASSERT_EQ(teamLog->count(IMEVENT_GROUP_UPDATE), 1) << c.name;
            EXPECT_EQ(teamLog->all<CIMGroupUpdateEvent>().last()->getErrorCode(), 200) << c.name;
        } else if (c.eventType == IMEVENT_CMD_ERROR) {
            ASSERT_EQ(teamLog->count(IMEVENT_CMD_ERROR), 1) << c.name;
            const CIMCmdErrorEvent *e = teamLog->all<CIMCmdErrorEvent>().last();
            EXPECT_EQ(e->getCommandId(), id) << c.name;
            EXPECT_EQ(e->getCommandType(), c.reportedType) << c.name;
            EXPECT_EQ(e->getErrorCode(), 200) << c.name;
        } else {
            // Silence means no error and also no 109 that would announce members which did not
            // come.
            EXPECT_EQ(teamLog->count(IMEVENT_CMD_ERROR), 0) << c.name;
            EXPECT_EQ(teamLog->count(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED), 0) << c.name;
        }
        // Needed for the cases that follow: were the refusal of search_teams still in place, the
        // marker search of the silent cases would bring no result and their wait would fail.
        teamServer().clearAnswers();
    }
}

// The owner x under the app key "partner" comes out as "x@partner"; y belongs to the user's own
// app and stays bare.
TEST_F(GroupReplyTest, SearchJoinsOwnersWithTheirAppKeys)
{
    teamServer().setAnswer("search_teams",
        QJsonObject { { "data",
            QJsonObject { { "teamlist",
                              QJsonArray { teamJson("3000000000000001", 1, "group", "partner", "x"),
                                  teamJson("3000000000000002", 1, "group", "velka-test", "y") } },
                { "totalcounts", 2 } } } });
    teams()->searchGroup("", "T", "", "", 0, 0, 0, 0, CIMGroupHandler::SEARCH_GROUP_TYPE_GROUP);
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_SEARCH_RESULT) == 1; }));
    const std::list<CTeamParam> found = teamLog->all<CIMGroupSearchResultEvent>().last()->getTeams();
    // Stops the test on a wrong count, because front and back of an empty list are undefined.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front().getOwner(), "x@partner");
    EXPECT_EQ(found.back().getOwner(), "y");
}

TEST_F(GroupReplyTest, AcceptedInvitationFetchesTheTeam)
{
    // An invitation to Other (bob's team) as the server would have one.
    teamServer().team(OTHER)->invites.insert("alice", "bob");
    // Taken out of the model first, so that the added event and the record found below can only
    // come from the fetch after the acceptance.
    model()->removeGroup(OTHER);
    teams()->acceptGroupInvite(OTHER);
    ASSERT_TRUE(waitForCommand("get_team"));
    EXPECT_EQ(teamServer().receivedOf("get_team").last().data.value("id").toString(), OTHER);
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_DB_GROUP_ADDED) >= 1; }));
    CTeamParam other;
    EXPECT_TRUE(model()->findGroupByID(OTHER, other));
    EXPECT_EQ(other.getName(), "Other");
}

// A time-out ends like a refusal: one creation event with 200 and no team added.
TEST_F(GroupReplyTest, ACreationWithoutAnAnswerTimesOutAsRefused)
{
    teamServer().setAnswer("create_team", QJsonObject());
    teams()->createGroup(
        "", "Late", "", "", CTeamParam::JOIN_NO_VERIFY, 0, { "bob" }, false, false);
    // The server must have the command before the clock jumps, so that it is a sent command which
    // runs out of time.
    ASSERT_TRUE(waitForCommand("create_team"));
    clock.advanceMs(CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS + 1000);
    dispatcher->runTick();
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamLog->count(IMEVENT_GROUP_CREATE) == 1; }));
    drain();
    EXPECT_EQ(teamLog->all<CIMGroupCreateEvent>().last()->getErrorCode(), 200);
    EXPECT_EQ(teamLog->count(IMEVENT_GROUP_DB_GROUP_ADDED), 0);
}

// A new message is held back while the team list is not there, and releasing the handlers ends
// that wait without losing the message.
TEST_F(GroupReplyTest, MessageEventsStopWaitingWhenTheHandlerGoes)
{
    // Counts the deliveries; it subscribes on construction, so it must exist before the event is
    // posted.
    struct NewMessages : CIMEventHandler
    {
        NewMessages() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }
        void HandleEvent(CIMEvent *) override { ++received; }
        int received = 0;
    } messages;
    // This flag is what holds the event: with it false, nothing has been delivered even after the
    // drain.
    model()->setGroupGot(false);
    CIMEventBus::GetInstance()->postEvent(new CIMNewMessageGotEvent());
    drain();
    EXPECT_EQ(messages.received, 0);
    CIMBussHandlers::Release();
    // Delivered once, although the flag is still false; the release alone has let it go.
    ASSERT_TRUE(kxtest::waitUntil([&] { return messages.received == 1; }));
}
