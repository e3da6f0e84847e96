// The team list in two sections and a team's members with their role badges, over the teams
// of a signed-in core; menus by role and actions that reach the team server.
#include "ContactListsX11.h"

#include "LocalTeamServer.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/RoleBadges.h"
#include "models/people/CIMGroupModel.h"
#include "teams/CTeamMemberParam.h"

#include <QAction>
#include <QImage>

using namespace kxliststest;

namespace {

// Runs the group controller in its two uses, as the sectioned team list and as one team's member
// list, and compares its rows and menus with the roles alice has. Actions work on the list's
// current row and go to the server, whose change reaches the client's model later. The tests
// therefore wait for the server first, then for the model, and only then ask the controller to
// refresh. The role helpers read the same role from either side.
class GroupListX11 : public ContactListsX11
{
protected:
    int roleOnServer(const QString &team, const QString &user) const
    {
        CLocalTeamServer::Team *t = teamServer().team(team);
        const CLocalTeamServer::Member *m = t ? teamServer().member(*t, user) : nullptr;
        // 0 covers an unknown team as well as an unknown user, so it cannot be mistaken for the
        // roles 1 to 3.
        return m ? m->role : 0;
    }
    int roleInModel(const QString &team, const QString &user) const
    {
        CTeamMemberParam member;
        return hub()->GetGroupModel()->findGroupMember(team, user, member) ? member.getRole() : 0;
    }
    static QImage *badgeOf(CKxTreelist *list, int i)
    {
        auto *data = dynamic_cast<CKxContactsTreeListDataEx *>(row(list, i));
        // A row of another type gives null, which fails the comparison with a badge instead of
        // crashing the test.
        return data ? data->getImageButtonPtr(0) : nullptr;
    }
};

} // namespace

TEST_F(GroupListX11, TeamsUnderTheirSectionsWithMenusByRole)
{
    CKxGroupController groups;
    CKxTreelist *list = bind(&groups);
    groups.reloadRoot();
    ASSERT_TRUE(waitForRows(list, 2));
    EXPECT_EQ(jids(list),
        QStringList({ CKxGroupController::MyGroupsJid, CKxGroupController::OtherGroupsJid }));
    EXPECT_EQ(texts(list), translated({ "IDS_GROUP_MY_CREATE", "IDS_GROUP_OTHER_CREATE" }));
    // The teams are children of the two section rows, so both indexes serve as parents in the
    // lookups below.
    const QModelIndex mine = groups.myGroupsIndex();
    const QModelIndex others = groups.otherGroupsIndex();
    ASSERT_TRUE(waitForRows(list, 1, mine));
    ASSERT_TRUE(waitForRows(list, 1, others));
    EXPECT_EQ(jids(list, mine), QStringList({ OPS }));
    EXPECT_EQ(jids(list, others), QStringList({ OTHER }));
    EXPECT_EQ(texts(list, mine), QStringList({ "Ops" }));
    EXPECT_EQ(row(list, 0, mine)->getDataType(), 2);

    const QStringList tail { "-", "IDS_MENU_HISTROY", "IDS_MENU_GROUP_MESSAGE_SETTING",
        "IDS_FILESHARE_BTN_REFRESH" };
    struct Row
    {
        const char *name;
        QModelIndex index;
        QStringList entries;
    };
    // The owner can add members and delete the team, a plain member can only leave it. The stored
    // indexes hold only while the model is unchanged, and nothing reloads it before the loop is
    // done.
    const Row rows[] = {
        { "the owner's team", list->treeModel()->index(0, 0, mine),
            QStringList { "IDS_MENU_CHAT", "-", "IDS_GROUP_ADDMEMBER",
                "IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP", "IDS_DELGROUP" }
                + tail },
        { "a member's team (no member invites)", list->treeModel()->index(0, 0, others),
            QStringList {
                "IDS_MENU_CHAT", "-", "IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP", "IDS_EXITGROUP" }
                + tail },
        { "no row", QModelIndex(),
            { "IDS_ADDGROUP", "IDS_MENU_GROUP_SEARCH", "IDS_FILESHARE_BTN_REFRESH" } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        groups.prepareMenu(r.index);
        EXPECT_EQ(menuTexts(&groups), translated(r.entries));
    }

    // Leaving Other: No sends nothing, Yes takes alice out on the server.
    list->setCurrentIndex(list->treeModel()->index(0, 0, others));
    {
        kxclienttest::BoxAnswers answers(11);
        groups.actionExitGroup();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "Do you want to leave this group?");
    }
    // Looked at between the two answers, while No is the only one given.
    EXPECT_TRUE(teamServer().receivedOf("leave_team").isEmpty());
    EXPECT_TRUE(isTeamMember(OTHER, "alice"));
    {
        kxclienttest::BoxAnswers answers(10);
        groups.actionExitGroup();
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return !isTeamMember(OTHER, "alice"); }));
    // After the team list changed, the sections stay and Other is gone.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        QList<CTeamParam> teams;
        hub()->GetGroupModel()->getGroupList(teams, false, false);
        return teams.size() == 1;
    }));
    // Reloading waits for the model to drop to one team, or the rows could be built from the old
    // list. The index of the second section was taken earlier and stays usable only because the
    // section rows are kept.
    groups.reloadGroups();
    ASSERT_TRUE(waitForRows(list, 0, others));
    EXPECT_EQ(jids(list).size(), 2);
}

TEST_F(GroupListX11, MembersOwnerFirstWithBadgesAndAdministration)
{
    // As with the team id, the member-list mode is set before the members are loaded.
    CKxGroupController members;
    members.setMemberListFlag(1);
    members.setCurrentTeamId(OPS);
    CKxTreelist *list = bind(&members, 3);
    members.loadGroupMembers(OPS, QModelIndex());
    ASSERT_TRUE(waitForRows(list, 3));
    EXPECT_EQ(jids(list), QStringList({ "alice", "bob", "carol" }));
    // The block counts the owner too: alice and bob make 2, and carol is the first row after it.
    EXPECT_EQ(members.adminBlockSize(), 2);
    // The badge number is the member's role: 1 owner, 2 administrator, 3 member.
    EXPECT_EQ(badgeOf(list, 0), roleBadge(1));
    EXPECT_EQ(badgeOf(list, 1), roleBadge(2));
    EXPECT_EQ(badgeOf(list, 2), roleBadge(3));
    EXPECT_EQ(row(list, 0)->getRowHeight(), f(24));
    EXPECT_TRUE(texts(list).at(1).endsWith("(bob)"));
    // The badges' sizes: 80 x 34 times the factor, times 0.7 above 1 (84 x 35 at 1.5).
    const auto px
        = [&](double v) { return int(f.factor() > 1 ? v * 0.7 * f.factor() : v * f.factor()); };
    EXPECT_EQ(roleBadge(1)->size(), QSize(px(80), px(34)));
    EXPECT_EQ(roleBadge(3)->size(), QSize(px(80), px(33)));
    // Written out as plain numbers, so that a mistake in the formula above would not go unnoticed.
    if (f.factor() == 1.5) {
        EXPECT_EQ(roleBadge(1)->size(), QSize(84, 35));
    }

    struct Row
    {
        const char *name;
        int row;
        QStringList entries;
    };
    const QStringList head { "IDS_MENU_CHAT", "IDS_MENU_ADDFRIEND", "IDS_MENU_ATMEMBER" };
    // An administrator's and a member's menus differ in a single entry, which takes the
    // administrator role away or gives it.
    const Row rows[] = {
        { "the user's own row", 0, { "IDS_MENU_INFORMATION" } },
        { "an administrator", 1,
            head + QStringList { "IDS_GROUP_CANCEL_ADMIN", "IDS_MENU_INFORMATION" } },
        { "a member", 2,
            head + QStringList { "IDS_GROUP_SETTING_SET_ADMINISTRATOR", "IDS_MENU_INFORMATION" } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        members.prepareMenu(list->treeModel()->index(r.row, 0));
        EXPECT_EQ(menuTexts(&members), translated(r.entries));
    }

    // At most 0 administrators means no limit: carol becomes one on the server without a box,
    // and after the role event her row moves up into the administrators with their badge.
    makeCurrent(list, 2);
    {
        kxclienttest::BoxAnswers answers(10);
        members.actionGroupMemberAdmin();
        EXPECT_TRUE(answers.seen.isEmpty());
    }
    // Server and model are awaited one after the other, since updateMemberRole is given no role
    // and is called once the model has the new one.
    ASSERT_TRUE(kxtest::waitUntil([&] { return roleOnServer(OPS, "carol") == 2; }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return roleInModel(OPS, "carol") == 2; }));
    members.updateMemberRole(OPS, "carol", QModelIndex());
    // The badge alone would not do: row 1 already had the administrator's badge while bob was in
    // it, so the jid is checked with it.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return badgeOf(list, 1) == roleBadge(2) && jids(list).at(1) == "carol"; }));
    EXPECT_EQ(jids(list), QStringList({ "alice", "carol", "bob" }));
    // The owner cannot be changed.
    makeCurrent(list, 0);
    // Making carol an administrator has already sent this command, so the count is compared rather
    // than expected to be zero.
    const int sent = teamServer().receivedOf("add_team_managers").size();
    members.actionGroupMemberAdmin();
    EXPECT_EQ(teamServer().receivedOf("add_team_managers").size(), sent);
}
