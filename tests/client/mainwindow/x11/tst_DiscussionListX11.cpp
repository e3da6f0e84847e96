// The discussion list and a discussion's member list over the teams of a signed-in core.
#include "ContactListsX11.h"

#include "LocalTeamServer.h"
#include "mainwindow/CKxDiscusstionController.h"
#include "mainwindow/RoleBadges.h"
#include "models/people/CIMGroupModel.h"
#include "teams/CTeamMemberParam.h"

#include <QAction>

using namespace kxliststest;

namespace {

// Drives the discussion controller on a real tree list and checks rows, context menus and the
// dissolve command against the local team server. SetUp holds each test back until CHAT has three
// members and UNNAMED two. A test then binds a controller to a list, asks it to load, waits for
// the rows and looks them up by jid. The first test also changes the server's state, so its checks
// depend on their order: nothing sent first, then the team gone.
class DiscussionListX11 : public ContactListsX11
{
protected:
    void SetUp() override
    {
        ContactListsX11::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before its state is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(waitForMembers(CHAT, 3));
        ASSERT_TRUE(waitForMembers(UNNAMED, 2));
    }
};

} // namespace

TEST_F(DiscussionListX11, DiscussionsInTheModelsOrderWithTheirMenus)
{
    CKxDiscusstionController discussions;
    CKxTreelist *list = bind(&discussions, 5);
    discussions.reloadRoot();
    ASSERT_TRUE(waitForRows(list, 3));
    // Sorting makes this a check of which discussions are listed, not of their order.
    QStringList shown = jids(list);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, QStringList({ CHAT, TALK, UNNAMED }));
    // A discussion without a name shows its id.
    EXPECT_EQ(texts(list).at(jids(list).indexOf(UNNAMED)), UNNAMED);
    EXPECT_EQ(row(list, 0)->getDataType(), 4);
    EXPECT_EQ(row(list, 0)->getRowHeight(), f(40));

    // Head and tail are common to both discussions: CHAT gets 6 + 3 = 9 entries, TALK one more
    // between them.
    const QStringList head { "IDS_MENU_CHAT", "-", "IDS_MENU_DISCUSSION_MODIFY_SUBJECT",
        "IDS_NEWDISCUSSION_ADD_DISCUSSION_MEMBER", "IDS_ADDDISCUSSION", "IDS_EXITDISCUSSION" };
    const QStringList tail { "-", "IDS_MENU_HISTROY", "IDS_FILESHARE_BTN_REFRESH" };
    struct Row
    {
        const char *name;
        QString jid;
        QStringList entries;
    };
    const Row rows[] = {
        { "a member's menu ends with exit", CHAT, head + tail },
        { "the owner's with dissolve", TALK,
            head + QStringList { "IDS_DISSOVLEDISCUSSION" } + tail },
        { "no row", QString(), { "IDS_ADDDISCUSSION", "IDS_FILESHARE_BTN_REFRESH" } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // The row is looked up by jid, so the table does not depend on the list's order; an empty
        // jid becomes an invalid index, the case without a row.
        discussions.prepareMenu(r.jid.isEmpty()
                ? QModelIndex()
                : list->treeModel()->index(jids(list).indexOf(r.jid), 0));
        EXPECT_EQ(menuTexts(&discussions), translated(r.entries));
    }

    // Dissolving answered No sends nothing; a member cannot dissolve; the owner answered Yes can.
    makeCurrent(list, jids(list).indexOf(CHAT));
    {
        // Yes (10) stands ready, so an empty list of seen boxes means that the member was not even
        // asked.
        kxclienttest::BoxAnswers answers(10);
        discussions.actionDissolve();
        EXPECT_TRUE(answers.seen.isEmpty());
    }
    makeCurrent(list, jids(list).indexOf(TALK));
    {
        kxclienttest::BoxAnswers answers(11);
        discussions.actionDissolve();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "Do you want to dissolve this discussion?");
    }
    // Checked before Yes is answered, so it covers both the member's attempt and the owner's No
    // (11).
    EXPECT_TRUE(teamServer().receivedOf("dismiss_team").isEmpty());
    {
        kxclienttest::BoxAnswers answers(10);
        discussions.actionDissolve();
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return teamServer().team(TALK) == nullptr; }));
    EXPECT_NE(teamServer().team(CHAT), nullptr);
}

TEST_F(DiscussionListX11, MembersInReverseWithTheirBadges)
{
    CKxDiscusstionController members;
    // The mode and the team are set before loading; the search controller below gets neither call
    // and builds no rows.
    members.setMemberListFlag(1);
    members.setCurrentTeamId(CHAT);
    CKxTreelist *list = bind(&members, 3);
    members.loadMembers(CHAT, QModelIndex());
    ASSERT_TRUE(waitForRows(list, 3));
    // Each member goes to the top: the reverse of the model's order.
    QList<CTeamMemberParam> model;
    hub()->GetGroupModel()->getGroupMembers(CHAT, model);
    QStringList reversed;
    for (const CTeamMemberParam &member : model)
        reversed.prepend(QString::fromStdString(member.getAccount()));
    EXPECT_EQ(reversed.size(), 3);
    EXPECT_EQ(jids(list), reversed);
    auto *bob = dynamic_cast<CKxContactsTreeListDataEx *>(row(list, jids(list).indexOf("bob")));
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->getDataType(), 5);
    EXPECT_EQ(bob->getImageButtonPtr(0), roleBadge(1));
    const int carol = jids(list).indexOf("carol");
    EXPECT_EQ(dynamic_cast<CKxContactsTreeListDataEx *>(row(list, carol))->getImageButtonPtr(0),
        roleBadge(3));

    members.prepareMenu(list->treeModel()->index(jids(list).indexOf("alice"), 0));
    EXPECT_EQ(menuTexts(&members), translated({ "IDS_MENU_INFORMATION" }));
    members.prepareMenu(list->treeModel()->index(carol, 0));
    EXPECT_EQ(menuTexts(&members),
        translated({ "IDS_MENU_CHAT", "IDS_MENU_ADDFRIEND", "IDS_MENU_INFORMATION" }));
    // Other list modes build no member rows.
    CKxDiscusstionController search;
    CKxTreelist *other = bind(&search, 5);
    search.loadMembers(CHAT, QModelIndex());
    // The same team is loaded a second time and three rows are expected again, not six.
    members.loadMembers(CHAT, QModelIndex());
    ASSERT_TRUE(waitForRows(list, 3));
    EXPECT_EQ(other->treeModel()->rowCount(QModelIndex()), 0);
}
