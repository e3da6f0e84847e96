// The server's team notices by table: each subtype with a readable body, an unreadable one, an
// unknown team, the user himself and a repeat; the model, the events, what is stored and
// announced, and the commands that follow.
#include "GroupFixture.h"

#include "session/messaging/CIMMsgRecvHandler.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"

#include <QJsonArray>

using namespace grouptest;

namespace {

// Sent as the body, this becomes a JSON string whose text does not parse, so a notice carrying it
// has no team or account to act on.
constexpr char UNREADABLE[] = "{not json";

// Names the team and the account a notice is about; whether that account is also the one who acted
// depends on the sender given to deliver. The default app is the fixture's own appKey, which
// leaves ids bare, while "partner" turns erin into erin@partner. The team name is Ops whatever the
// team, so no check may lean on it.
QJsonObject who(const char *team, const char *from, const char *app = "velka-test")
{
    return QJsonObject { { "team_id", team }, { "from", from }, { "fApp", app },
        { "teamname", "Ops" } };
}

// The two lists belong together by index: the first key goes with the first account. Nothing here
// makes their lengths agree, and one case uses that to send an account without a key, which must
// be refused.
QJsonObject managers(const char *team, QJsonArray accounts, QJsonArray keys)
{
    return QJsonObject { { "team_id", team }, { "from", "alice" }, { "fApp", "velka-test" },
        { "accounts", accounts }, { "account_appkeys", keys } };
}

} // namespace

// Alice is signed in for each test, so the model is her view: she owns Ops and Chat, and Other is
// unknown to her. The helpers put that view back without a new login and read the outcome from the
// model, the message history and the event log.
class GroupNoticeTest : public AliceGroupTest
{
protected:
    // The model as the fixture's team list gave it.
    void resetModel()
    {
        // Clearing first drops what an earlier case added, such as Other after a notice that alice
        // was added to it.
        model()->clearAllGroups();
        // Only alice's own teams are put back; the cases about an unknown team need Other to be
        // missing.
        for (const char *id : { OPS, CHAT }) {
            CLocalTeamServer::Team *t = teamServer().team(id);
            CTeamParam team;
            team.setTeamId(id);
            team.setName(t->info.value("name").toString().toStdString());
            team.setType(t->info.value("type").toString().toStdString());
            // Holds for both teams, as alice has role 1 in each of them in the fixture.
            team.setOwner("alice");
            team.setHeadInfo(t->info.value("headinfo").toString().toStdString());
            model()->addGroup(team);
            QList<CTeamMemberParam> members;
            for (const CLocalTeamServer::Member &m : t->members) {
                CTeamMemberParam member;
                member.setTeamId(id);
                // The server's id for a member carries a foreign app, so dora is entered as
                // dora@partner, the id the cases look up.
                member.setAccount(teamServer().memberId(m).toStdString());
                member.setRole(static_cast<CTeamMemberParam::TEAM_MEMBER_ROLE>(m.role));
                members << member;
            }
            model()->refreshGroupMembers(id, members);
        }
    }

    // Gives 1 for the owner, 2 for a manager, 3 for an ordinary member and 0 when the model holds
    // no such member, so comparing with 0 checks for absence.
    int role(const char *team, const char *account)
    {
        CTeamMemberParam m;
        return model()->findGroupMember(team, account, m) ? int(m.getRole()) : 0;
    }
    bool holds(const char *team)
    {
        CTeamParam t;
        return model()->findGroupByID(team, t);
    }
    // Asks the history by message id. resetModel leaves the history alone, so ids have to differ
    // between cases.
    bool stored(const QString &mid)
    {
        return hub()->getUserAccount()->getMessageHistoryManager()->checkMessageHistoryExist(mid);
    }
    // Reads the whole settings object, changes one flag and writes it back, so the other settings
    // survive. resetModel does not touch the flag, so a case that depends on it sets it in its own
    // before step.
    void setInviteConfirm(bool on)
    {
        CSetCacheParam cache = hub()->getUserAccount()->getUserCacheInfo();
        cache.setGroupInviteConfirm(on);
        hub()->getUserAccount()->setUserCacheInfo(cache);
    }
    // The team events of the last notice, without the member answers that may follow.
    QList<int> teamEvents() const
    {
        // Keeps the order of delivery, so a comparison also checks which event came first. New
        // messages are left out because they are checked by id; command errors are dropped too, so
        // they cannot fail a case here.
        QList<int> out;
        for (int t : teamLog->types())
            if (t != IMEVENT_NEW_MESSAGE_GOT && t != IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED
                && t != IMEVENT_CMD_ERROR)
                out << t;
        return out;
    }
};

// Each notice as the server relays it from the one who acted (the "sender", stamped by the
// server), and the same notices forged: sent by someone who may not do what they tell, or
// naming another in the body. A refused notice changes nothing and is not kept.
TEST_F(GroupNoticeTest, EachSubtypeByTable)
{
    // One row is one notice and all that must follow from it. The body tells what happened and
    // sender who sent it, so a row can make the two disagree. The stored flag stands for both the
    // history and the new-message event. before runs on the fresh model, modelAfter once events
    // and commands were checked.
    struct Case
    {
        const char *name;
        int subType;
        QJsonValue body;
        const char *sender;
        bool offline;
        std::function<void()> before;
        QList<int> events;
        bool stored;
        QStringList commands; // team methods sent afterwards
        std::function<bool()> modelAfter;
    };
    const auto nothing = [] {};
    // For rows that make no claim about the model.
    const auto always = [] { return true; };
    // The discussion passed to bob, alice an ordinary member of it.
    const std::function<void()> chatOwnedByBob = [this] {
        // Ownership is held twice, in the team's owner field and in the members' roles, so both
        // are changed. The find calls fill a copy, which changes nothing in the model until it is
        // written back; member is reused for bob once alice's change is in.
        CTeamParam chat;
        model()->findGroupByID(CHAT, chat);
        chat.setOwner("bob");
        model()->updateGroup(CHAT, chat);
        CTeamMemberParam member;
        model()->findGroupMember(CHAT, "alice", member);
        member.setRole(CTeamMemberParam::ROLE_MEMBER);
        model()->updateGroupMember(member);
        model()->findGroupMember(CHAT, "bob", member);
        member.setRole(CTeamMemberParam::ROLE_OWNER);
        model()->updateGroupMember(member);
    };
    // Looks the team up when called, not when the table is built, so a row sees the name as the
    // notice left it.
    const auto opsName = [this] {
        CTeamParam ops;
        model()->findGroupByID(OPS, ops);
        return ops.getName();
    };
    const auto announcement = [this] {
        CTeamParam ops;
        model()->findGroupByID(OPS, ops);
        return ops.getAnnouncement();
    };
    // Bob, as operator, refuses alice entry to Other. Two rows send this same body: from bob it is
    // kept, from dave it is not. It is kept although Other is not in the model.
    const QJsonObject refusal { { "team_id", OTHER }, { "from", "alice" }, { "operator", "bob" },
        { "teamname", "Other" } };
    // Keeps the fixture's head picture, so only the name and the owner vary. The owner is merely
    // what the body claims, and a row can name someone else to check that the claim is not taken
    // over.
    const auto opsChange = [](const char *name, const char *owner) {
        return QJsonObject { { "timetag", "1" },
            { "teaminfo",
                QJsonObject { { "team_id", OPS }, { "name", name }, { "owner", owner },
                    { "headinfo", "group_head_01" } } } };
    };
    // The bulletin and file notices name the team under id, not under team_id as the member
    // notices do.
    const auto bulletin = [](const char *from, const char *content) {
        return QJsonObject { { "id", OPS }, { "from", from },
            { "team_bulletin", QJsonObject { { "content", content } } } };
    };
    // The new owner is given as account and app, so dora with partner means dora@partner. The from
    // field is the owner the body claims, who need not be the sender.
    const auto transfer = [](const char *from, const char *to, const char *toApp) {
        return QJsonObject { { "team_id", OPS }, { "from", from }, { "fApp", "velka-test" },
            { "to", to }, { "toApp", toApp } };
    };
    // Unlike managers(), this lets a row choose who acts, and it makes one key per account so that
    // the lists match in length.
    const auto managersFrom = [](const char *from, QJsonArray accounts) {
        QJsonArray keys;
        for (int i = 0; i < accounts.size(); ++i)
            keys.append("velka-test");
        return QJsonObject { { "team_id", OPS }, { "from", from }, { "fApp", "velka-test" },
            { "accounts", accounts }, { "account_appkeys", keys } };
    };
    // Take subtype 4 with dave in the body: from alice (role 1) or bob (role 2) it adds him with
    // role 3, posts one event and is kept; from carol (role 3) nothing happens and his role reads
    // 0. Subtype 17 turns on the offline flag: live, Other enters the model and its members are
    // asked for; fetched at login, the same events come but Other stays out and no command is
    // sent. Each row starts from the reset model and sets up anything else it needs in before.
    const std::vector<Case> cases = {
        { "invitation is accepted", 1, who(OTHER, "bob"), "bob", false,
            [this] { setInviteConfirm(false); }, {}, false, { "accept_team_invite" }, always },
        { "invitation waits for the user", 1, who(OTHER, "bob"), "bob", false,
            [this] { setInviteConfirm(true); }, {}, true, {}, always },
        { "unreadable invitation", 1, UNREADABLE, "bob", false, [this] { setInviteConfirm(false); },
            {}, false, {}, always },
        { "invitation in another's name", 1, who(OTHER, "bob"), "dave", false,
            [this] { setInviteConfirm(false); }, {}, false, {}, always },
        { "application", 2, who(OPS, "dave"), "dave", false, nothing, {}, true, {}, always },
        { "application in another's name", 2, who(OPS, "erin"), "dave", false, nothing, {}, false,
            {}, always },
        { "unreadable application", 2, UNREADABLE, "dave", false, nothing, {}, false, {}, always },
        { "refusal", 3, refusal, "bob", false, nothing, {}, true, {}, always },
        { "refusal in another's name", 3, refusal, "dave", false, nothing, {}, false, {}, always },
        { "accepted invitation", 19, who(OPS, "dave"), "dave", false, nothing, {}, true, {},
            always },
        { "accepted invitation in another's name", 19, who(OPS, "dave"), "carol", false, nothing,
            {}, false, {}, always },
        { "member added", 4, who(OPS, "dave"), "alice", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED }, true, {},
            [this] { return role(OPS, "dave") == 3; } },
        { "member added by a manager", 4, who(OPS, "dave"), "bob", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED }, true, {},
            [this] { return role(OPS, "dave") == 3; } },
        { "member who joined himself", 4, who(OPS, "dave"), "dave", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED }, true, {},
            [this] { return role(OPS, "dave") == 3; } },
        { "member added by an ordinary member", 4, who(OPS, "dave"), "carol", false, nothing, {},
            false, {}, [this] { return role(OPS, "dave") == 0; } },
        { "member of another app added", 4, who(OPS, "erin", "partner"), "alice", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED }, true, {},
            [this] { return role(OPS, "erin@partner") == 3; } },
        { "member already held", 4, who(OPS, "bob"), "alice", false, nothing, {}, false, {},
            [this] { return role(OPS, "bob") == 2; } },
        { "the user himself added", 4, who(OPS, "alice"), "alice", false,
            [this] { model()->removeGroupMember(OPS, "alice"); },
            { IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED }, false, {},
            [this] { return role(OPS, "alice") == 3; } },
        { "member added to an unknown team", 4, who(OTHER, "dave"), "bob", false, nothing, {},
            false, {}, [this] { return !holds(OTHER); } },
        { "unreadable member added", 4, UNREADABLE, "alice", false, nothing, {}, false, {},
            always },
        { "member left, seen by the owner", 5, who(OPS, "carol"), "carol", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED }, true, {},
            [this] { return role(OPS, "carol") == 0; } },
        { "member removed by a manager", 5, who(OPS, "carol"), "bob", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED }, true, {},
            [this] { return role(OPS, "carol") == 0; } },
        { "manager removed by the owner", 5, who(OPS, "bob"), "alice", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED }, true, {},
            [this] { return role(OPS, "bob") == 0; } },
        { "member removed by a stranger", 5, who(OPS, "bob"), "dave", false, nothing, {}, false, {},
            [this] { return role(OPS, "bob") == 2; } },
        { "member removed by an ordinary member", 5, who(OPS, "bob"), "carol", false, nothing, {},
            false, {}, [this] { return role(OPS, "bob") == 2; } },
        { "the owner removed by a manager", 5, who(OPS, "alice"), "bob", false, nothing, {}, false,
            {}, [this] { return role(OPS, "alice") == 1; } },
        { "member left, seen by an ordinary member", 5, who(CHAT, "bob"), "bob", false,
            chatOwnedByBob, { IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED }, false, {},
            [this] { return role(CHAT, "bob") == 0; } },
        { "member left an unknown team", 5, who(OTHER, "bob"), "bob", false, nothing,
            { IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED }, false, {}, always },
        { "ownership passed", 6, transfer("alice", "bob", "velka-test"), "alice", false, nothing,
            { IMEVENT_GROUP_TRANSFERED }, true, {},
            [this] {
                // A transfer has three parts that must agree: the old owner drops to ordinary
                // member, the new one gets role 1, and the team's owner field names him.
                CTeamParam ops;
                model()->findGroupByID(OPS, ops);
                return role(OPS, "alice") == 3 && role(OPS, "bob") == 1 && ops.getOwner() == "bob";
            } },
        { "ownership taken by a manager", 6, transfer("bob", "dora", "partner"), "bob", false,
            nothing, {}, false, {},
            [this] { return role(OPS, "alice") == 1 && role(OPS, "dora@partner") == 3; } },
        { "ownership passed in the owner's name", 6, transfer("alice", "dora", "partner"), "carol",
            false, nothing, {}, false, {},
            [this] { return role(OPS, "alice") == 1 && role(OPS, "dora@partner") == 3; } },
        { "managers added, the owner stays owner", 7,
            managers(OPS, { "carol", "alice", "dora" }, { "velka-test", "velka-test", "partner" }),
            "alice", false, nothing, { IMEVENT_GROUP_MANAGER_ADDED }, true, {},
            [this] {
                // Alice is in the list too but must not drop from role 1 to 2. Finding
                // dora@partner at role 2 shows that her key was taken from her own place in the
                // second list.
                return role(OPS, "carol") == 2 && role(OPS, "alice") == 1
                    && role(OPS, "dora@partner") == 2;
            } },
        { "managers added by a manager", 7, managersFrom("bob", { "carol" }), "bob", false, nothing,
            { IMEVENT_GROUP_MANAGER_ADDED }, true, {}, [this] { return role(OPS, "carol") == 2; } },
        { "managers added by an ordinary member", 7, managersFrom("carol", { "carol" }), "carol",
            false, nothing, {}, false, {}, [this] { return role(OPS, "carol") == 3; } },
        { "managers added in the owner's name", 7, managersFrom("alice", { "carol" }), "carol",
            false, nothing, {}, false, {}, [this] { return role(OPS, "carol") == 3; } },
        { "managers lists of two lengths", 7, managers(OPS, { "carol" }, {}), "alice", false,
            nothing, {}, false, {}, [this] { return role(OPS, "carol") == 3; } },
        { "managers removed", 8, managers(OPS, { "bob" }, { "velka-test" }), "alice", false,
            nothing, { IMEVENT_GROUP_MANAGER_REMOVED }, true, {},
            [this] { return role(OPS, "bob") == 3; } },
        { "managers removed by a stranger", 8, managersFrom("dave", { "bob" }), "dave", false,
            nothing, {}, false, {}, [this] { return role(OPS, "bob") == 2; } },
        { "team changed", 9,
            QJsonObject { { "timetag", "1" },
                { "teaminfo",
                    QJsonObject { { "team_id", OPS }, { "name", "Ops 2" }, { "owner", "alice" },
                        { "headinfo", "group_head_02" } } } },
            "alice", false, nothing, { IMEVENT_GROUP_INFO_CHANGED }, true, {},
            [this] {
                // The body carries a new name and a new head picture, and both have to arrive.
                CTeamParam ops;
                model()->findGroupByID(OPS, ops);
                return ops.getName() == "Ops 2" && ops.getHeadInfo() == "group_head_02";
            } },
        { "a manager's team change keeps the owner", 9, opsChange("Ops 3", "bob"), "bob", false,
            nothing, { IMEVENT_GROUP_INFO_CHANGED }, true, {},
            [&] {
                // The body names bob as owner, yet only the team name is taken from it: alice
                // keeps role 1 and bob role 2.
                return opsName() == "Ops 3" && role(OPS, "alice") == 1 && role(OPS, "bob") == 2;
            } },
        { "team changed by an ordinary member", 9, opsChange("Pwned", "carol"), "carol", false,
            nothing, {}, false, {}, [&] { return opsName() == "Ops" && role(OPS, "carol") == 3; } },
        { "unreadable team change", 9, UNREADABLE, "alice", false, nothing, {}, false, {}, always },
        { "member data changed", 10,
            QJsonObject { { "team_id", OPS }, { "account", "dora" }, { "accountApp", "partner" } },
            "alice", false, nothing, { IMEVENT_GROUP_MEMBER_INFO_CHANGED }, false, {}, always },
        { "a member's own data changed", 10,
            QJsonObject { { "team_id", OPS }, { "account", "carol" } }, "carol", false, nothing,
            { IMEVENT_GROUP_MEMBER_INFO_CHANGED }, false, {}, always },
        { "another member's data changed by a member", 10,
            QJsonObject { { "team_id", OPS }, { "account", "bob" } }, "carol", false, nothing, {},
            false, {}, always },
        { "dismissed", 11, who(OPS, "alice"), "alice", false, nothing,
            { IMEVENT_GROUP_DISMISSED, IMEVENT_GROUP_DB_GROUP_REMOVED }, true, {},
            [this] { return !holds(OPS); } },
        { "dismissed by a manager", 11, who(OPS, "bob"), "bob", false, nothing, {}, false, {},
            [this] { return holds(OPS); } },
        { "dismissed in the owner's name", 11, who(OPS, "alice"), "dave", false, nothing, {}, false,
            {}, [this] { return holds(OPS); } },
        { "unknown team dismissed", 11, who(OTHER, "bob"), "bob", false, nothing, {}, false, {},
            always },
        { "bulletin", 13, bulletin("alice", "hello"), "alice", false, nothing,
            { IMEVENT_GROUP_BULLETIN_UPDATED }, true, {},
            [&] { return announcement() == "hello"; } },
        { "bulletin of a manager", 13, bulletin("bob", "from bob"), "bob", false, nothing,
            { IMEVENT_GROUP_BULLETIN_UPDATED }, true, {},
            [&] { return announcement() == "from bob"; } },
        { "bulletin of an ordinary member", 13, bulletin("carol", "phishing"), "carol", false,
            nothing, {}, false, {}, [&] { return announcement().empty(); } },
        { "bulletin in the owner's name", 13, bulletin("alice", "phishing"), "dave", false, nothing,
            {}, false, {}, [&] { return announcement().empty(); } },
        { "unreadable bulletin", 13, UNREADABLE, "alice", false, nothing, {}, false, {}, always },
        { "bulletin removed", 14, QJsonObject { { "id", OPS }, { "bulletins", QJsonArray { 3 } } },
            "alice", false, nothing, { IMEVENT_GROUP_BULLETIN_REMOVED }, false, {}, always },
        { "bulletin removed by an ordinary member", 14,
            QJsonObject { { "id", OPS }, { "bulletins", QJsonArray { 3 } } }, "carol", false,
            nothing, {}, false, {}, always },
        { "file shared", 15, QJsonObject { { "id", OPS } }, "carol", false, nothing,
            { IMEVENT_GROUP_SHARE_FILE_ADDED }, true, {}, always },
        { "file shared by a stranger", 15, QJsonObject { { "id", OPS } }, "dave", false, nothing,
            {}, false, {}, always },
        { "unreadable file shared", 15, UNREADABLE, "carol", false, nothing, {}, false, {},
            always },
        { "files removed", 16, QJsonObject { { "id", OPS } }, "alice", false, nothing,
            { IMEVENT_GROUP_SHARE_FILE_REMOVED }, true, {}, always },
        { "files removed by a stranger", 16, QJsonObject { { "id", OPS } }, "dave", false, nothing,
            {}, false, {}, always },
        { "user added, live", 17,
            QJsonObject { { "team_id", OTHER }, { "name", "Other" }, { "owner", "bob" } }, "bob",
            false, nothing, { IMEVENT_GROUP_DB_GROUP_ADDED, IMEVENT_GROUP_MEMBER_ADDED }, true,
            { "get_team_members" }, [this] { return holds(OTHER); } },
        { "user added, fetched at login", 17,
            QJsonObject { { "team_id", OTHER }, { "name", "Other" }, { "owner", "bob" } }, "bob",
            true, nothing, { IMEVENT_GROUP_DB_GROUP_ADDED, IMEVENT_GROUP_MEMBER_ADDED }, true, {},
            [this] { return !holds(OTHER); } },
        { "user added to a known team", 17, QJsonObject { { "team_id", OPS }, { "name", "Ops" } },
            "bob", false, nothing, {}, false, {}, always },
        { "user removed", 18, who(OPS, "alice"), "alice", false, nothing,
            { IMEVENT_GROUP_MEMBER_REMOVED, IMEVENT_GROUP_DB_GROUP_REMOVED }, true, {},
            [this] { return !holds(OPS); } },
        { "user removed by the owner", 18, who(CHAT, "alice"), "bob", false, chatOwnedByBob,
            { IMEVENT_GROUP_MEMBER_REMOVED, IMEVENT_GROUP_DB_GROUP_REMOVED }, true, {},
            [this] { return !holds(CHAT); } },
        { "user removed by an ordinary member", 18, who(CHAT, "alice"), "bob", false, nothing, {},
            false, {}, [this] { return holds(CHAT); } },
        { "another member removed", 18, who(OPS, "bob"), "alice", false, nothing, {}, false, {},
            [this] { return holds(OPS); } },
        { "subtype 12 is ignored", 12, who(OPS, "bob"), "alice", false, nothing, {}, false, {},
            always },
    };
    // Gives each row its own message id, notice-1, notice-2 and so on, so a notice stored by an
    // earlier row cannot answer for this one.
    int n = 0;
    for (const Case &c : cases) {
        // The order matters: the reset and the before step may post events or send commands of
        // their own, so the bus is drained and both records are emptied only after them. What is
        // logged from here on is put down to the notice.
        resetModel();
        c.before();
        drain();
        takeRequests();
        teamLog->clear();
        const QString mid = QStringLiteral("notice-%1").arg(++n);
        // Returns with the bus drained, so the event checks below need no wait.
        deliver(c.subType, c.body, mid, c.offline, c.sender);
        EXPECT_EQ(teamEvents(), c.events) << c.name;
        EXPECT_EQ(stored(mid), c.stored) << c.name;
        // Uses the same flag as the history check: a notice that is kept must be announced, and a
        // refused one must not.
        EXPECT_EQ(teamLog->newMessages().contains(mid), c.stored) << c.name;
        QStringList sent;
        for (const CLocalTeamServer::Request &r : takeRequests())
            sent << r.cid;
        // Commands go out at once; an expected one may still be on its way.
        if (!c.commands.isEmpty()) {
            // Each takeRequests call yields only what is new, so sent grows without duplicates.
            // The wait ends once enough commands are in, one for an accepted invitation, and the
            // comparison below then checks their names. Being an ASSERT, it ends the whole table
            // and not just the row.
            ASSERT_TRUE(kxtest::waitUntil([&] {
                for (const CLocalTeamServer::Request &r : takeRequests())
                    sent << r.cid;
                return sent.size() >= c.commands.size();
            })) << c.name;
        }
        EXPECT_EQ(sent, c.commands) << c.name;
        EXPECT_TRUE(c.modelAfter()) << c.name;
    }
}

// The four notices run on one model and one log, with no clear in between. Each check looks at an
// event type that only its own notice is expected to post, which is why every size is 1; a new
// step that posts one of these types again would upset the counts.
TEST_F(GroupNoticeTest, EventFieldsAndTheUsersTeamConversation)
{
    resetModel();
    teamLog->clear();
    // Alice is deliver's default sender and owns Ops, so she may pass it on.
    deliver(6,
        QJsonObject { { "team_id", OPS }, { "from", "alice" }, { "fApp", "velka-test" },
            { "to", "dora" }, { "toApp", "partner" } },
        "t-1");
    // An ASSERT, because last() below must not be called on an empty list.
    ASSERT_EQ(teamLog->all<CIMGroupTransferedEvent>().size(), 1);
    EXPECT_EQ(teamLog->all<CIMGroupTransferedEvent>().last()->getOldOwner(), "alice");
    // Joined from the to and toApp fields of the body.
    EXPECT_EQ(teamLog->all<CIMGroupTransferedEvent>().last()->getNewOwner(), "dora@partner");

    deliver(5, who(CHAT, "bob"), "t-2");
    ASSERT_EQ(teamLog->all<CIMGroupDBGroupMemberRemovedEvent>().size(), 1);
    // The body does not say what kind of team this is, so the answer has to come from what is
    // already known of Chat, a discussion in the fixture.
    EXPECT_TRUE(teamLog->all<CIMGroupDBGroupMemberRemovedEvent>().last()->getIsDisscussion());

    // Chat must still be in the model here; the notice before took bob out of it, not the team
    // itself.
    deliver(18,
        QJsonObject {
            { "team_id", CHAT }, { "from", "alice" }, { "teamname", "Chat" }, { "reason", 1 } },
        "t-3");
    ASSERT_EQ(teamLog->all<CIMGroupMemberRemovedEvent>().size(), 1);
    EXPECT_EQ(teamLog->all<CIMGroupMemberRemovedEvent>().last()->getReason(), 1);
    EXPECT_EQ(teamLog->all<CIMGroupMemberRemovedEvent>().last()->getTeamName(), "Chat");

    deliver(17,
        QJsonObject { { "team_id", OTHER }, { "name", "Other" }, { "owner", "bob" },
            { "app_key", "partner" } },
        "t-4");
    ASSERT_EQ(teamLog->all<CIMGroupMemberAddedEvent>().size(), 1);
    // The body has no from field, so this is the sender of the notice.
    EXPECT_EQ(teamLog->all<CIMGroupMemberAddedEvent>().last()->getFrom(), "alice");
    EXPECT_EQ(teamLog->all<CIMGroupMemberAddedEvent>().last()->getTeamName(), "Other");
    CTeamParam other;
    ASSERT_TRUE(model()->findGroupByID(OTHER, other));
    // The app_key of the body goes with the owner, which makes him bob of another app and not the
    // fixture's bob.
    EXPECT_EQ(other.getOwner(), "bob@partner");
    // Filed under the team's own conversation.
    std::unique_ptr<CMessageItem> item(
        hub()->getUserAccount()->getMessageHistoryManager()->getMessageHistoryItem("t-4"));
    // The notice came in with scene p2p and toId alice, so the two checks below show that it was
    // filed with the team's scene and id instead. Those checks use the item, hence the ASSERT.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_strScene, QStringLiteral("team_g"));
    EXPECT_EQ(item->m_strToJID, QString(OTHER));
}

// The message id decides what is kept, not what is applied. Carol goes from role 3 to 2, is set
// back to 3 by hand, and the same notice takes her to 2 again: two manager events, but only one
// message id announced.
TEST_F(GroupNoticeTest, ARepeatChangesTheModelAgainButIsKeptOnce)
{
    resetModel();
    teamLog->clear();
    const QJsonObject body = managers(OPS, { "carol" }, { "velka-test" });
    deliver(7, body, "again");
    // Back to a member between the two deliveries: the repeat makes her a manager again.
    CTeamMemberParam carol;
    // Fills a copy. Without the updateGroupMember below, the model would still hold her as a
    // manager, and her role at the end would prove nothing about the repeat.
    ASSERT_TRUE(model()->findGroupMember(OPS, "carol", carol));
    carol.setRole(CTeamMemberParam::ROLE_MEMBER);
    model()->updateGroupMember(carol);
    deliver(7, body, "again");
    EXPECT_EQ(role(OPS, "carol"), 2);
    EXPECT_EQ(teamLog->count(IMEVENT_GROUP_MANAGER_ADDED), 2);
    EXPECT_EQ(teamLog->newMessages(), QStringList({ "again" }));
    EXPECT_TRUE(stored("again"));
}

// Calls the handler directly with team, sender and text, with no notice around them. The return
// value, the announcement in the model and the event must agree: applied means true, the new text
// and one event; refused means false, no such text and no event.
TEST_F(GroupNoticeTest, BulletinMessagesOnlyFromTheOwnerOrAManager)
{
    struct Case
    {
        const char *name;
        const char *sender;
        const char *team;
        bool applied;
    };
    const std::vector<Case> cases = {
        { "the owner", "alice", OPS, true },
        { "a manager", "bob", OPS, true },
        { "an ordinary member", "carol", OPS, false },
        { "a stranger", "mallory", OPS, false },
        { "a team the model does not know", "alice", OTHER, false },
    };
    for (const Case &c : cases) {
        resetModel();
        teamLog->clear();
        // The text is never empty, so a team without an announcement cannot pass for a changed
        // one.
        const QString text = QStringLiteral("news from %1").arg(c.sender);
        EXPECT_EQ(teams()->applyBulletinMessage(c.team, c.sender, text), c.applied) << c.name;
        // This call did not go through deliver, so the bus has to be run here before the events
        // are counted.
        drain();
        CTeamParam team;
        // For Other the lookup is expected to find nothing; team then holds no announcement equal
        // to the text, which is what a refused row wants.
        model()->findGroupByID(c.team, team);
        EXPECT_EQ(team.getAnnouncement() == text.toStdString(), c.applied) << c.name;
        EXPECT_EQ(teamLog->count(IMEVENT_GROUP_BULLETIN_UPDATED), c.applied ? 1 : 0) << c.name;
    }
}

// Goes through three stages: an answer without teams leaves the list open, a notice delivered
// meanwhile is held back, and a proper answer lets it through. SetUp made the directory check
// always true, so the team list is what the message waits for.
TEST_F(GroupNoticeTest, MessageEventsWaitForTheTeamList)
{
    // A refresh without the cache empties the model until the answer: a notice's 700 waits.
    teamServer().setAnswer("get_teams", QJsonObject());
    teams()->getMyGroupList(false);
    // The rest of the test rests on this: once the list counts as got, there would be nothing to
    // hold the message back.
    EXPECT_FALSE(model()->isGroupGot());
    teamLog->clear();
    // deliver runs the bus until an event posted after the notice's has come.
    deliver(2, who(OPS, "dave"), "waiting", false, "dave");
    // The bus has run past the notice's own events by now, so an empty list means held back and
    // not merely still queued.
    EXPECT_TRUE(teamLog->newMessages().isEmpty());
    // Takes the empty answer away, so that the next request gets the server's own team list.
    teamServer().clearAnswers();
    teams()->getMyGroupList(false);
    // Compares the whole list, so the held message must come through once and alone.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return teamLog->newMessages() == QStringList({ "waiting" }); }));
}

// The history keeps a name for each conversation, apart from the name in the team model. A message
// in Ops is stored first so that there is a conversation to rename.
TEST_F(GroupNoticeTest, ATeamChangeRenamesItsConversation)
{
    resetModel();
    CMessageHistoryManager *history = hub()->getUserAccount()->getMessageHistoryManager();
    CMessageItem said;
    said.m_strMsgID = QStringLiteral("said-1");
    said.m_strScene = QStringLiteral("team_g");
    // Derived from the scene, so that the message is filed under the same kind of conversation the
    // lookup below asks for.
    said.m_nJidType = CMessageItem::getJIDType(said.m_strScene);
    said.m_strFromJID = QStringLiteral("bob");
    said.m_strToJID = QString(OPS);
    said.m_strBody = QStringLiteral("hello");
    ASSERT_TRUE(history->addMessageHistory(&said));
    // Leaves out timetag and headinfo, so the rename has to work from the team id, name and owner
    // alone.
    deliver(9,
        QJsonObject { { "teaminfo",
            QJsonObject { { "team_id", OPS }, { "name", "Ops renamed" }, { "owner", "alice" } } } },
        "renamed");
    QString name;
    // The loop deletes each item it is given, so it runs to the end instead of stopping at the
    // match. The name is copied out before its item goes.
    for (CJIDItem *jid : history->getJIDsByType(static_cast<JID_TYPE>(said.m_nJidType))) {
        if (jid->m_strJid == QLatin1String(OPS))
            name = jid->m_strName;
        delete jid;
    }
    // If the history had no conversation for Ops, name would still be empty and the check would
    // fail.
    EXPECT_EQ(name, QStringLiteral("Ops renamed"));
}
