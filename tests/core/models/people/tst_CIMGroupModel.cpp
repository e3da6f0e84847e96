/*
 * Checks the model of teams and discussions with their members, its cache file, and the separate
 * model of files shared in groups. The group tests run on a fixture that signs in a user through
 * FakeHost and adds four groups; the model asks that host for display names, recent conversations
 * and the folder of the cache. Members are stored apart from the team record, by addGroupMember()
 * or refreshGroupMembers(), and only for a group that was added first. Several tests save the
 * model to groupinfo.json and either load it into a second model or compare the file's bytes.
 */
#include "KxTestJson.h"
#include "PeopleTestHost.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMGroupShareFileModel.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using kxtest::parseJson;
using peopletest::FakeHost;

namespace {

// The type text is what makes a group a discussion, and the lists and searches below separate the
// two kinds by it.
CTeamParam team(const char *id, const char *name, const char *owner, bool discussion = false)
{
    CTeamParam t;
    t.setTeamId(id);
    t.setName(name);
    t.setOwner(owner);
    t.setType(discussion ? "discussion" : "normal");
    return t;
}

CTeamMemberParam member(const char *teamId, const char *account,
                        CTeamMemberParam::TEAM_MEMBER_ROLE role = CTeamMemberParam::ROLE_MEMBER)
{
    CTeamMemberParam m;
    m.setTeamId(teamId);
    m.setAccount(account);
    m.setRole(role);
    return m;
}

QStringList ids(const QList<CTeamParam> &teams)
{
    QStringList out;
    for (const CTeamParam &t : teams)
        out << QString::fromStdString(t.getTeamId());
    return out;
}

// The signed-in user owns one group of each kind, so a filter by owner and a filter by kind give
// different results. The host is declared before the model, so it is installed before the model is
// built and outlives it.
class GroupModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.signIn("me", "Mira");
        // Two teams (one mine), two discussions.
        for (CTeamParam t : { team("1000000000000002", "Sales", "bob"),
                              team("1000000000000001", "Support", "me"),
                              team("2000000000000001", "Lunch", "me", true),
                              team("2000000000000002", "Trip", "carol", true) })
            model.addGroup(t);
    }

    FakeHost host;
    CIMGroupModel model;
};

} // namespace

TEST_F(GroupModel, AddKeepsMembersUpdateNeedsAKnownGroup)
{
    CTeamMemberParam bob = member("1000000000000002", "bob", CTeamMemberParam::ROLE_OWNER);
    model.addGroupMember("1000000000000002", bob);
    CTeamParam renamed = team("1000000000000002", "Sales East", "bob");
    // Adding a held id replaces the record, here the name, but leaves the member list alone: bob
    // is still there afterwards.
    model.addGroup(renamed);
    CTeamParam found;
    ASSERT_TRUE(model.findGroupByID("1000000000000002", found));
    EXPECT_EQ(found.getName(), "Sales East");
    QList<CTeamMemberParam> members;
    model.getGroupMembers("1000000000000002", members);
    EXPECT_EQ(members.size(), 1);

    CTeamParam stranger = team("3000000000000001", "Nowhere", "x");
    // Unlike addGroup(), an update does not create the group when the id is unknown.
    model.updateGroup("3000000000000001", stranger);
    EXPECT_FALSE(model.isMyGroup(QStringLiteral("3000000000000001")));
    // Removing the group takes its members along, so the list asked for below stays empty.
    model.removeGroup("1000000000000002");
    EXPECT_FALSE(model.findGroupByID("1000000000000002", found));
    members.clear();
    model.getGroupMembers("1000000000000002", members);
    EXPECT_TRUE(members.isEmpty());
}

TEST_F(GroupModel, ListsByKindOwnerAndRecentConversations)
{
    QList<CTeamParam> teams, discussions, recent, joined, own;
    model.getGroupList(teams, false, false);
    model.getGroupList(discussions, true, false);
    // The lists come in id order, not in the order of adding: Sales went in first but has the
    // higher id.
    EXPECT_EQ(ids(teams), QStringList({ "1000000000000001", "1000000000000002" }));
    EXPECT_EQ(ids(discussions), QStringList({ "2000000000000001", "2000000000000002" }));

    // The host takes the ids with a recent conversation out of the list it is given and returns
    // them. They lead the result and the others follow in id order, so ...0002 now comes before
    // ...0001.
    host.recent = QStringList{ "1000000000000002" };
    model.getGroupList(recent, false, true);
    EXPECT_EQ(ids(recent), QStringList({ "1000000000000002", "1000000000000001" }));

    model.getMyJoinedGroups(joined);
    model.getMyOwnGroups(own);
    // Joined means held but owned by somebody else. Both of these lists mix teams and discussions.
    EXPECT_EQ(ids(joined), QStringList({ "1000000000000002", "2000000000000002" }));
    EXPECT_EQ(ids(own), QStringList({ "1000000000000001", "2000000000000001" }));
    // Given a record, isMyGroup() goes by its owner, so a group the model never held can pass.
    // Given an id, it tells whether the model holds the group, whoever owns it.
    CTeamParam mine = team("x", "y", "me");
    EXPECT_TRUE(model.isMyGroup(mine));
}

TEST_F(GroupModel, SearchMatchesNameFullPinyinAndInitials)
{
    CTeamParam chinese = team("1000000000000003", "\xe9\x94\x80\xe5\x94\xae\xe9\x83\xa8", "bob");
    model.addGroup(chinese); // 销售部
    // The Chinese name reads "xiao shou bu", so it is found by a piece of the full pinyin, by the
    // initials "xsb" or by its own characters. Case does not matter. An empty key finds nothing
    // rather than everything, and the call still returns true.
    const struct
    {
        const char *key;
        bool discussions;
        QStringList expected;
    } cases[] = {
        { "sal", false, { "1000000000000002" } },
        { "XIAOSHOU", false, { "1000000000000003" } },
        { "xsb", false, { "1000000000000003" } },
        { "\xe9\x94\x80\xe5\x94\xae", false, { "1000000000000003" } },
        { "trip", false, {} },
        { "trip", true, { "2000000000000002" } },
        { "", false, {} },
    };
    for (const auto &c : cases) {
        // A new list for each case, so results cannot add up.
        QList<CTeamParam> out;
        EXPECT_TRUE(model.searchGroupList(QString::fromUtf8(c.key), out, c.discussions));
        EXPECT_EQ(ids(out), c.expected) << c.key;
    }
}

TEST_F(GroupModel, MembersRolesAndOwners)
{
    // The list disagrees with the team record on purpose: the record names bob as owner, while
    // here bob is a manager and ann, listed twice, ends as the owner.
    QList<CTeamMemberParam> list{ member("1000000000000002", "bob", CTeamMemberParam::ROLE_MANAGER),
                                  member("1000000000000002", "ann", CTeamMemberParam::ROLE_MANAGER),
                                  member("1000000000000002", "ann", CTeamMemberParam::ROLE_OWNER),
                                  member("1000000000000002", "cid") };
    model.refreshGroupMembers("1000000000000002", list);
    model.refreshGroupMembers("9999999999999999", list); // never added: nothing

    // The numbers are the role values: 1 owner, 2 manager, 3 member. An unknown account or an
    // unknown group counts as a plain member.
    const struct
    {
        const char *team;
        const char *account;
        int role;
    } roles[] = {
        { "1000000000000002", "bob", 1 }, // the record's owner, whatever the member says
        { "1000000000000002", "ann", 1 }, // the later duplicate won
        { "1000000000000002", "cid", 3 },
        { "1000000000000002", "nobody", 3 },
        { "9999999999999999", "bob", 3 },
    };
    for (const auto &r : roles)
        EXPECT_EQ(int(model.getMemberRole(r.team, r.account)), r.role) << r.team << " " << r.account;
    // This goes by the stored member roles and counts managers only. Bob is the one manager, and
    // ann's later entry made her owner, so she is not counted.
    EXPECT_EQ(model.getAdminCounts("1000000000000002"), 1);
    EXPECT_EQ(model.getAdminCounts("9999999999999999"), 0);
    CTeamMemberParam owner;
    ASSERT_TRUE(model.getGroupOwner("1000000000000002", owner));
    // The owner comes from the member list too, hence ann, although getMemberRole() also answers
    // owner for bob because of the team record.
    EXPECT_EQ(owner.getAccount(), "ann");

    CTeamMemberParam found;
    model.removeGroupMember("1000000000000002", "cid");
    EXPECT_FALSE(model.findGroupMember("1000000000000002", "cid", found));
    model.clearGroupMembers("1000000000000002");
    QList<CTeamMemberParam> left;
    model.getGroupMembers("1000000000000002", left);
    EXPECT_TRUE(left.isEmpty());
    // Clearing the members leaves the group itself in the model.
    EXPECT_TRUE(model.isMyGroup(QStringLiteral("1000000000000002")));
}

TEST_F(GroupModel, DiscussionFoundByItsExactMembers)
{
    QList<CTeamMemberParam> lunch{ member("2000000000000001", "me"), member("2000000000000001", "bob") };
    model.refreshGroupMembers("2000000000000001", lunch);
    // A normal team with the same two members as Lunch. It has the lower id, so a search that
    // forgot to check the kind could return it.
    QList<CTeamMemberParam> team{ member("1000000000000001", "me"), member("1000000000000001", "bob") };
    model.refreshGroupMembers("1000000000000001", team);
    // The order of the accounts does not matter, but the sets must be equal: one account too few
    // or one too many finds nothing.
    const struct
    {
        QStringList accounts;
        QString expected;
    } cases[] = {
        { { "bob", "me" }, "2000000000000001" },
        { { "me" }, "" },
        { { "me", "bob", "carol" }, "" },
        { {}, "2000000000000002" }, // the empty member list of Trip
    };
    for (const auto &c : cases)
        EXPECT_EQ(model.findDiscussionByMembers(c.accounts), c.expected) << c.accounts.join(',').toStdString();
}

TEST_F(GroupModel, GeneratedNameStaysWithinFifteenCharacters)
{
    host.signIn("me", "Mira");
    host.names = { { "u1", "Abcdef" }, { "u2", "Ghijkl" }, { "u3", "Mnopqr" } };
    EXPECT_EQ(model.genGroupName({ "me" }), "Mira");
    // The own name leads and is not repeated where "me" appears in the list. "Mira,Abcdef" has 11
    // characters; ",Ghijkl" would add 7 and make 18, over the limit of 15, so the name ends there
    // and is not cut inside a part.
    EXPECT_EQ(model.genGroupName({ "u1", "me", "u2", "u3" }), "Mira,Abcdef");
    // The host has no name for this id, so the id itself is used: 4 + 1 + 8 = 13 characters, which
    // fits.
    EXPECT_EQ(model.genGroupName({ "nameless" }), "Mira,nameless");
}

TEST_F(GroupModel, CacheIsOneCompactLineAndReloadsTheSameGroups)
{
    QList<CTeamMemberParam> sales{ member("1000000000000002", "bob", CTeamMemberParam::ROLE_OWNER),
                                   member("1000000000000002", "me", CTeamMemberParam::ROLE_MANAGER) };
    model.refreshGroupMembers("1000000000000002", sales);
    ASSERT_TRUE(model.saveToFile());
    const QByteArray text = kxtest::readFile(host.homeOf("me") + "groupinfo.json");
    ASSERT_FALSE(text.isEmpty());
    // Neither a line break nor a space after a colon may appear, which rules out the indented form
    // of the JSON.
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_FALSE(text.contains(": "));
    const Json::Value root = parseJson(text.toStdString());
    ASSERT_EQ(root["teamlist"].size(), 4u);
    // Groups are written in id order, so Support is first. It has no members, and its list is
    // written as null instead of an empty array.
    EXPECT_EQ(root["teamlist"][0]["teaminfo"]["team_id"].asString(), "1000000000000001");
    EXPECT_TRUE(root["teamlist"][0]["memberlist"].isNull());

    // A second model has nothing but the file to go by. The flag starts false and is raised by the
    // successful load.
    CIMGroupModel loaded;
    EXPECT_FALSE(loaded.isGroupGot());
    ASSERT_TRUE(loaded.loadFromFile());
    EXPECT_TRUE(loaded.isGroupGot());
    QStringList before, after;
    model.getAllTeamIDs(before);
    loaded.getAllTeamIDs(after);
    EXPECT_EQ(after, before);
    QList<CTeamMemberParam> members;
    loaded.getGroupMembers("1000000000000002", members);
    ASSERT_EQ(members.size(), 2);
    // The members come back in the order they were given, with their roles.
    EXPECT_EQ(members.at(0).getAccount(), "bob");
    EXPECT_EQ(int(members.at(1).getRole()), int(CTeamMemberParam::ROLE_MANAGER));
    EXPECT_EQ(int(loaded.getMemberRole("1000000000000002", "me")), 2);
    CTeamParam lunch;
    ASSERT_TRUE(loaded.findGroupByID("2000000000000001", lunch));
    EXPECT_TRUE(lunch.isDisscussion());
    QList<CTeamMemberParam> none;
    loaded.getGroupMembers("2000000000000001", none);
    EXPECT_TRUE(none.isEmpty()); // null member list: an empty one
}

TEST_F(GroupModel, UnreadableCacheLeavesAnEmptyModelAndTheFlag)
{
    const QString path = host.homeOf("me") + "groupinfo.json";
    const struct
    {
        const char *name;
        const char *contents; // null: no file
    } cases[] = {
        { "missing", nullptr },
        { "empty", "" },
        { "not json", "{\"teamlist\":[" },
        { "teamlist not a list", "{\"teamlist\":\"x\"}" },
    };
    for (const auto &c : cases) {
        // Start without a file, so the "missing" case really has none and no case reads what an
        // earlier one wrote.
        QFile::remove(path);
        if (c.contents) {
            ASSERT_TRUE(kxtest::writeFile(path, c.contents));
        }
        CIMGroupModel loaded;
        // A group held beforehand shows that a failed load also clears the model. The old groups
        // do not survive it.
        CTeamParam t = team("1000000000000009", "Old", "x");
        loaded.addGroup(t);
        loaded.setGroupGot(false);
        EXPECT_FALSE(loaded.loadFromFile()) << c.name;
        QStringList left;
        loaded.getAllTeamIDs(left);
        EXPECT_TRUE(left.isEmpty()) << c.name;
        EXPECT_FALSE(loaded.isGroupGot()) << c.name;
    }
}

// A save that cannot be written keeps the cache that was there: the new one is written beside
// it and put in place only when complete.
TEST_F(GroupModel, FailedSaveKeepsThePreviousCache)
{
    ASSERT_TRUE(model.saveToFile());
    const QString path = host.homeOf("me") + "groupinfo.json";
    const QByteArray before = kxtest::readFile(path);
    // The additional groups make the new text differ from the saved one, so an overwritten file
    // could not pass for the old one.
    for (int i = 0; i < 50; ++i) {
        CTeamParam t = team(QByteArray::number(3000000000000000LL + i).constData(), "More", "x");
        model.addGroup(t);
    }
    // No write may pass 64 bytes now (root ignores file modes, so the size limit stands in).
    std::signal(SIGXFSZ, SIG_IGN);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that saveToFile() can report.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored. The limit holds for the whole
    // process, and a failed ASSERT here would return with it still in force.
    const bool saved = model.saveToFile();
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(kxtest::readFile(path), before);
}

TEST(GroupShareFileModel, AMissChangesNothing)
{
    CIMGroupShareFileModel model;
    CGroupSharedFileItem a;
    a.setShareFileId(7);
    a.setTeamAccount("t1");
    // More than 32 bits can hold (4294967295 at most), so a size cut short on its way through the
    // model would show below.
    a.setFileSize(5000000000ULL);
    CGroupSharedFileItem b;
    b.setShareFileId(3);
    b.setTeamAccount("t1");
    CGroupSharedFileItem c;
    c.setShareFileId(5);
    c.setTeamAccount("t2");
    for (CGroupSharedFileItem *item : { &a, &b, &c })
        EXPECT_TRUE(model.addShareFile(*item));

    // The probe carries values of its own, so a miss that reset or overwrote the caller's item
    // would be noticed.
    CGroupSharedFileItem probe;
    probe.setShareFileId(99);
    probe.setFileName("mine");
    EXPECT_FALSE(model.getGroupShareFile(42, probe));
    EXPECT_EQ(probe.getShareFileId(), 99);
    EXPECT_EQ(probe.getFileName(), "mine");
    QList<CGroupSharedFileItem> t1;
    model.getGroupShareFiles("t1", t1);
    ASSERT_EQ(t1.size(), 2); // the miss stored nothing
    // File 7 was added before 3, but the list comes in id order.
    EXPECT_EQ(t1.at(0).getShareFileId(), 3);

    CGroupSharedFileItem copy;
    ASSERT_TRUE(model.getGroupShareFile(7, copy));
    EXPECT_EQ(copy.getTeamAccount(), "t1");
    EXPECT_EQ(copy.getFileSize(), int64_t(5000000000LL));

    QList<CGroupSharedFileItem> none;
    // True does not mean that something was found: a team without files also gives true, with an
    // empty list. removeShareFile() does return false for an unknown id.
    EXPECT_TRUE(model.getGroupShareFiles("t3", none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(model.removeShareFile(42));
    EXPECT_TRUE(model.removeAll("t1"));
    t1.clear();
    model.getGroupShareFiles("t1", t1);
    EXPECT_TRUE(t1.isEmpty());
    // Still there to be removed, because removeAll("t1") spared the file of t2. After this the
    // model is empty.
    EXPECT_TRUE(model.removeShareFile(5));
    EXPECT_FALSE(model.searchGroupShareFile("x", none));
}
