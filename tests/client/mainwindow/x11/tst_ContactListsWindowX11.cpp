// One window with the five lists bound to a core signed in to the local server: their rows as
// the server's data says, the own user located four levels down in the directory, the team
// badges where the painter puts them, and a contact removed from its menu. Grabs at each
// factor under the build folder.
#include "ContactListsX11.h"

#include "KxGrab.h"
#include "LocalServerSet.h"
#include "LocalUserService.h"
#include "controls/CKxMenu.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxConversationController.h"
#include "mainwindow/CKxDiscusstionController.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

using namespace kxliststest;

namespace {

// Fixture for the one test here. It adds a builder for the window's columns and a reader of one
// contact group straight from the local server, so that rows can be compared with what the server
// holds.
class ContactListsWindowX11 : public DirectoryListsX11
{
protected:
    // A titled column of the window holding one list.
    CKxTreelist *column(
        QHBoxLayout *row, const QString &title, CKxBasicController *controller, int mode = 0)
    {
        // The window owns the box, and the box owns its label and list, so a column lives as long
        // as the fixture's window. The controllers are locals of the test body and are destroyed
        // before it.
        auto *box = new QWidget(window.get());
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(title, box));
        CKxTreelist *list = bind(controller, mode);
        list->setParent(box);
        layout->addWidget(list);
        row->addWidget(box);
        return list;
    }
    QStringList friendsOnServer() const
    {
        // Reads group 11 from the server's own data, not from the client's roster, so a removal
        // shows here only once the server has carried it out. A missing group gives an empty list.
        QStringList out;
        for (const QJsonValue &group : servers->userService()->contactGroupsOf("alice"))
            if (group.toObject().value("id").toInt() == 11)
                for (const QJsonValue &m : group.toObject().value("contactsesList").toArray())
                    out << m.toObject().value("fUid").toString();
        return out;
    }
};

// Whether the block holds a pixel of the colour (within a small tolerance for antialiasing).
bool holdsColour(const QImage &image, const QRect &block, const QColor &colour)
{
    // Clipping keeps pixelColor() within the image. A block wholly outside leaves an empty
    // rectangle, the loops do not run and the answer is false.
    const QRect inside = block.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor at = image.pixelColor(x, y);
            // Each channel may differ by at most 5. For the owner's colour (247, 161, 37) that
            // accepts red 242 to 252, green 156 to 166 and blue 32 to 42.
            if (qAbs(at.red() - colour.red()) < 6 && qAbs(at.green() - colour.green()) < 6
                && qAbs(at.blue() - colour.blue()) < 6)
                return true;
        }
    return false;
}

} // namespace

TEST_F(ContactListsWindowX11, TheFiveListsOfASignedInUser)
{
    // The recent sessions an earlier run left: Chat, Ops, bob (the newest first).
    CRecentSessionManager *recent = hub()->getUserAccount()->getRecentSessionManager();
    // Written oldest first. All three get the same time below, so the expected order bob, Ops,
    // Chat follows from the order of adding and not from the clock.
    const std::pair<QString, int> sessions[] = { { CHAT, 3 }, { OPS, 2 }, { "bob", 1 } };
    for (const auto &session : sessions) {
        CRecentSessionItem item;
        item.m_strJID = session.first;
        item.m_nType = session.second;
        item.m_strContent = QStringLiteral("see you at four");
        item.setTime(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
        ASSERT_TRUE(recent->addRecentSession(&item));
    }
    fetchRoster();

    window->resize(f(1500), f(640));
    auto *columns = new QHBoxLayout(window.get());
    CKxConversationController conversations;
    CKxContactsController contacts;
    // The flag brings the fixed group -1 into the list, which makes the four rows awaited below:
    // -1, 11, 12 and 13.
    contacts.setAllGroups(true);
    CKxDiscusstionController discussions;
    CKxGroupController groups;
    CKxGroupController members;
    // The same controller class serves two columns. With this flag, the team id and mode 3 it
    // lists the members of Ops instead of groups.
    members.setMemberListFlag(1);
    members.setCurrentTeamId(OPS);
    CKxOrganizationController org;
    CKxTreelist *conversationList = column(columns, "Conversations", &conversations);
    CKxTreelist *contactList = column(columns, "Contacts", &contacts);
    CKxTreelist *discussionList = column(columns, "Discussions", &discussions, 5);
    CKxTreelist *groupList = column(columns, "Groups", &groups);
    CKxTreelist *memberList = column(columns, "Ops members", &members, 3);
    CKxTreelist *orgList = column(columns, "Organisation", &org);
    window->show();
    // show() creates the native window, so windowHandle() may be used only after it. The grabs and
    // the row rectangles below need a window that is really on screen.
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->windowHandle()->isExposed(); }));

    // All loads are started before the first wait. Their rows may arrive later, so each list is
    // waited for before its rows are read.
    conversations.loadSessions();
    contacts.reloadRoot();
    discussions.reloadRoot();
    groups.reloadRoot();
    members.loadGroupMembers(OPS, QModelIndex());
    org.reloadRoot();
    ASSERT_TRUE(waitForRows(conversationList, 3));
    EXPECT_EQ(jids(conversationList), QStringList({ "bob", OPS, CHAT }));
    ASSERT_TRUE(waitForRows(contactList, 4));
    // Valid only once the group rows are there, hence after the wait for four rows.
    const QModelIndex friends = contacts.findGroupIndex(11);
    contactList->setExpanded(friends, true);
    // Activating the group is what asks for its contacts. The expansion above only makes them
    // visible, for the grabs.
    contacts.itemActivated(friends);
    ASSERT_TRUE(waitForRows(contactList, 2, friends));
    EXPECT_EQ(jids(contactList, friends), QStringList({ "bob", "carol" }));
    ASSERT_TRUE(waitForRows(discussionList, 3));
    ASSERT_TRUE(waitForRows(groupList, 1, groups.myGroupsIndex()));
    ASSERT_TRUE(waitForRows(groupList, 1, groups.otherGroupsIndex()));
    // Expanded after both groups have their child rows, so that the teams show in the grab.
    groupList->expandAll();
    ASSERT_TRUE(waitForRows(memberList, 3));
    EXPECT_EQ(jids(memberList), QStringList({ "alice", "bob", "carol" }));

    // The own user, four levels down in the directory, current and inside the viewport.
    ASSERT_TRUE(kxtest::waitUntil([&] { return org.departmentIndex("0").isValid(); }));
    // An hour in milliseconds, far longer than the test runs, so the steps of the search are the
    // explicit calls in the loop. It has to be set before the search starts.
    org.setLocateInterval(3600 * 1000);
    org.locateMember("alice", false);
    // Each pass lets the requests and the worker finish, delivers queued events and then takes one
    // step. The bound of 20 ends a search that never completes, and the checks below then fail.
    for (int tick = 0; tick < 20 && org.isLocating(); ++tick) {
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return org.pendingRequests() == 0 && (!org.worker() || org.worker()->isIdle());
        }));
        QCoreApplication::processEvents();
        org.slot_jumpToMember();
    }
    const QModelIndex me = orgList->currentIndex();
    ASSERT_TRUE(me.isValid());
    EXPECT_EQ(row(orgList, me.row(), me.parent())->getJID(), "alice");
    // The count starts at 1 for a top row, so four levels further down is level 5.
    EXPECT_EQ(org.indexLevel(me), 5);
    // The whole rectangle has to lie inside the viewport. A row that is only partly scrolled into
    // view fails, and its position is printed.
    const QRect mine = orgList->visualRect(me);
    EXPECT_TRUE(orgList->viewport()->rect().contains(mine)) << mine.y() << " " << mine.height();

    // The badges: the owner's pill in alice's row, the administrator's in bob's, none in
    // carol's; each in the right part of its row.
    QCoreApplication::processEvents();
    // The viewport is grabbed, not the list, so that visualRect() coordinates can be used directly
    // as image coordinates.
    const QImage shot = kxtest::grabToFile(memberList->viewport(), "members-" + suffix());
    const QColor owner(247, 161, 37), admin(115, 202, 0);
    auto rightPart = [&](int i) {
        QRect r = memberList->visualRect(memberList->treeModel()->index(i, 0));
        // setLeft() keeps the right edge, so only the right half remains: a row from x 0 to 199
        // becomes 100 to 199.
        r.setLeft(r.left() + r.width() / 2);
        return r;
    };
    EXPECT_TRUE(holdsColour(shot, rightPart(0), owner));
    EXPECT_FALSE(holdsColour(shot, rightPart(0), admin));
    EXPECT_TRUE(holdsColour(shot, rightPart(1), admin));
    EXPECT_FALSE(holdsColour(shot, rightPart(2), owner));
    EXPECT_FALSE(holdsColour(shot, rightPart(2), admin));
    QRect leftPart = memberList->visualRect(memberList->treeModel()->index(0, 0));
    // setWidth() keeps the left edge: a row 200 wide leaves x 0 to 65. The owner's colour must be
    // missing there, which shows that the match above came from the pill.
    leftPart.setWidth(leftPart.width() / 3);
    EXPECT_FALSE(holdsColour(shot, leftPart, owner));
    kxtest::grabToFile(window.get(), "lists-" + suffix());

    // carol removed from her menu: gone from the server's contacts and from the rows.
    struct Route : CIMEventHandler
    {
        explicit Route(CKxContactsController *c)
            : contacts(c)
        {
            subscribeEvent(IMEVENT_ROSTER_ROSTER_REMOVED);
        }
        void HandleEvent(CIMEvent *event) override
        {
            // The cast gives null for an event of another kind, which is then ignored.
            if (auto *removed = dynamic_cast<CIMRosterRosterRemovedEvent *>(event))
                contacts->removeIndex(
                    contacts->findContactIndex(removed->getRosterId(), removed->getGroupId()));
        }
        // Not owned. The route is declared after the controller, so it is destroyed first and
        // never outlives it.
        CKxContactsController *contacts;
    } route(&contacts);
    // carol is the second row of the group, after bob. The menu and its action work on the current
    // row.
    makeCurrent(contactList, 1, friends);
    contacts.prepareMenu(contactList->currentIndex());
    QAction *remove = contacts.action("actionRemove");
    // trigger() would run the action even if the menu did not offer it, so its presence is checked
    // separately.
    ASSERT_TRUE(contacts.menu()->actions().contains(remove));
    {
        // Has to exist before the trigger, because the question is answered while trigger() runs.
        // 10 is the answer Yes.
        kxclienttest::BoxAnswers answers(10);
        remove->trigger();
        ASSERT_EQ(answers.seen.size(), 1);
    }
    // The server is checked first. The row goes only afterwards, when the result event reaches the
    // route above.
    ASSERT_TRUE(kxtest::waitUntil([&] { return friendsOnServer() == QStringList({ "bob" }); }));
    ASSERT_TRUE(waitForRows(contactList, 1, friends));
    EXPECT_EQ(jids(contactList, friends), QStringList({ "bob" }));
    kxtest::grabToFile(window.get(), "lists-after-removal-" + suffix());
}
