// The contacts list over alice's roster from the server: group rows by flag and mode, contact
// rows by mode, the proposed group name, the name limit, menus by group, a service number's
// icon from the server, and a contact removed from its menu.
#include "ContactListsX11.h"

#include "LocalServerSet.h"
#include "LocalUserService.h"
#include "controls/CKxMenu.h"
#include "mainwindow/CKxContactsController.h"
#include "runtime/CIMEventHandler.h"
#include "servicenumbers/handler/CIMServiceNumberHandler.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>

using namespace kxliststest;

namespace {

// The main window's routing of the roster's results to the list, as far as these tests need.
class RosterRouting : public CIMEventHandler
{
public:
    // The controller is not owned. Tests declare the routing after the controller, so it is
    // destroyed first and no event can reach a controller that is gone.
    explicit RosterRouting(CKxContactsController *contacts)
        : m_contacts(contacts)
    {
        subscribeEvent(IMEVENT_ROSTER_ROSTER_MOVED);
        subscribeEvent(IMEVENT_ROSTER_ROSTER_REMOVED);
        subscribeEvent(IMEVENT_ROSTER_GROUP_ADDED);
    }
    void HandleEvent(CIMEvent *event) override
    {
        // An event matches at most one of the three casts. The new group is passed before the old
        // one, and swapping them would look for the row in the wrong group.
        if (auto *moved = dynamic_cast<CIMRosterRosterMovedEvent *>(event))
            m_contacts->moveContactRow(
                moved->getRosterId(), moved->getGroupId(), moved->getOldGroupId());
        else if (auto *removed = dynamic_cast<CIMRosterRosterRemovedEvent *>(event))
            m_contacts->removeIndex(
                m_contacts->findContactIndex(removed->getRosterId(), removed->getGroupId()));
        else if (auto *added = dynamic_cast<CIMRosterGroupAddedEvent *>(event))
            m_contacts->insertGroupRow(added->getGroupId(), added->getGroupName(), false);
    }

private:
    CKxContactsController *m_contacts;
};

// Fixture whose tests start with alice's roster already fetched. Its helpers open a group in the
// list and read groups and members from the server itself, so that both sides can be compared.
class ContactsListX11 : public ContactListsX11
{
protected:
    void SetUp() override
    {
        ContactListsX11::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function. Without this check the
        // roster would be fetched on a half-built fixture.
        if (HasFatalFailure())
            return;
        fetchRoster();
    }
    // Loads the groups and the contacts of one group; the group's row.
    QModelIndex open(
        CKxContactsController &contacts, CKxTreelist *list, int groups, int groupId, int rows)
    {
        // The order matters: a group can be found only after the group rows have come, and its
        // contacts are loaded only by the activation. EXPECT is used throughout because ASSERT
        // cannot be used in a function that returns a value.
        contacts.reloadRoot();
        EXPECT_TRUE(waitForRows(list, groups));
        const QModelIndex group = contacts.findGroupIndex(groupId);
        EXPECT_TRUE(group.isValid());
        contacts.itemActivated(group);
        EXPECT_TRUE(waitForRows(list, rows, group));
        return group;
    }
    QStringList serverGroupNames() const
    {
        // Names in the server's order, read from the server's data and not from the client's
        // roster.
        QStringList out;
        for (const QJsonValue &group : servers->userService()->contactGroupsOf("alice"))
            out << group.toObject().value("name").toString();
        return out;
    }
    QStringList serverMembers(int groupId) const
    {
        // An unknown group gives an empty list, the same as a group without members.
        QStringList out;
        for (const QJsonValue &group : servers->userService()->contactGroupsOf("alice"))
            if (group.toObject().value("id").toInt() == groupId)
                for (const QJsonValue &m : group.toObject().value("contactsesList").toArray())
                    out << m.toObject().value("fUid").toString();
        return out;
    }
};

} // namespace

TEST_F(ContactsListX11, GroupRowsByFlagAndMode)
{
    struct Row
    {
        const char *name;
        int mode;
        bool all;
        QStringList groups;
    };
    // The flag accounts for group -1 and mode 1 for the loss of group 13, which has no contacts.
    const Row rows[] = {
        { "the main window's tab: every group", 0, true, { "-1", "11", "12", "13" } },
        { "without the flag: no fixed groups", 0, false, { "11", "12", "13" } },
        { "a picker skips the empty group", 1, true, { "-1", "11", "12" } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A new controller and list for each case, so that nothing loaded in one mode carries over
        // into the next.
        CKxContactsController contacts;
        contacts.setAllGroups(r.all);
        CKxTreelist *list = bind(&contacts, r.mode);
        contacts.reloadRoot();
        // Stops the test if the rows do not come, because row 0 is dereferenced below.
        ASSERT_TRUE(waitForRows(list, r.groups.size()));
        EXPECT_EQ(jids(list), r.groups);
        // The first row is -1 or 11 depending on the flag, and both have the group type 13.
        EXPECT_EQ(row(list, 0)->getDataType(), 13);
        EXPECT_EQ(row(list, 0)->getRowHeight(), f(35));
    }
}

TEST_F(ContactsListX11, ContactRowsByMode)
{
    // The same two maps go to every mode. Modes that ignore them still list carol and leave bob
    // unchecked, while modes 1 and 6 apply both.
    QMap<QString, QString> hidden { { "carol", "" } };
    QMap<QString, QString> chosen { { "bob", "" } };
    struct Row
    {
        const char *name;
        int mode;
        QStringList jids;
        int height;
        bool checkable;
        bool bobChecked;
        bool removeButton;
    };
    const Row rows[] = {
        { "mode 0 shows the hidden one", 0, { "bob", "carol" }, 56, false, false, false },
        { "mode 1 hides and checks", 1, { "bob" }, 34, true, true, false },
        { "mode 2 has remove buttons", 2, { "bob", "carol" }, 34, false, false, true },
        { "mode 5", 5, { "bob", "carol" }, 56, false, false, false },
        { "mode 6 hides and checks", 6, { "bob" }, 34, true, true, false },
        { "mode 7", 7, { "bob", "carol" }, 56, false, false, false },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        CKxContactsController contacts;
        contacts.setAllGroups(true);
        contacts.setHiddenItems(hidden);
        contacts.setPreselectedItems(chosen);
        CKxTreelist *list = bind(&contacts, r.mode);
        // Only mode 1 drops the empty group and so has 3 group rows. Mode 6 also hides contacts
        // but keeps all 4.
        const QModelIndex group = open(contacts, list, r.mode == 1 ? 3 : 4, 11, r.jids.size());
        EXPECT_EQ(jids(list, group), r.jids);
        CKxTreeListData *bob = row(list, 0, group);
        ASSERT_NE(bob, nullptr);
        EXPECT_EQ(bob->getDataType(), 14);
        EXPECT_EQ(bob->getRowHeight(), f(r.height));
        EXPECT_EQ(bob->getEnableCheck(), r.checkable);
        EXPECT_EQ(bob->getCheck(), r.bobChecked);
        // A row of another class gives null here and counts as having no button, so only mode 2
        // needs the extended class.
        auto *ex = dynamic_cast<CKxContactsTreeListDataEx *>(bob);
        EXPECT_EQ(ex && ex->getImageButtonPtr(0) != nullptr, r.removeButton);
        // Complete rows are not built again (a hidden contact makes them incomplete).
        if (r.jids.size() == 2) {
            contacts.itemActivated(group);
            // The same pointer as before shows that the second activation kept the row and did not
            // replace it.
            EXPECT_EQ(row(list, 0, group), bob);
        }
    }
}

TEST_F(ContactsListX11, NewGroupNamesAndTheirLimit)
{
    CKxContactsController contacts;
    contacts.setAllGroups(true);
    CKxTreelist *list = bind(&contacts);
    // Without it the groups would be created on the server but get no rows, since the rows are
    // inserted from the result events.
    RosterRouting routing(&contacts);
    contacts.reloadRoot();
    ASSERT_TRUE(waitForRows(list, 4));
    const QString unnamed = QStringLiteral("New Group");
    EXPECT_EQ(contacts.proposedGroupName(), unnamed);

    // Two created through the menu: N, then N_1; the next proposal is N_1_1.
    contacts.actionNewGroup();
    // The proposal depends on the names in use, so the second group may be asked for only once the
    // first name is known as taken.
    ASSERT_TRUE(kxtest::waitUntil([&] { return contacts.isContactsGroupNameUsed(unnamed); }));
    contacts.actionNewGroup();
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return contacts.isContactsGroupNameUsed(unnamed + "_1"); }));
    // The suffix is added to the last taken proposal and is not counted up: "New Group" and "New
    // Group_1" are both used, which gives "New Group_1_1".
    EXPECT_EQ(contacts.proposedGroupName(), unnamed + "_1_1");
    EXPECT_TRUE(serverGroupNames().contains(unnamed + "_1"));
    // The rows came with the results, each one place above the last row (where the
    // service-number group stays when there is one).
    ASSERT_TRUE(waitForRows(list, 6));
    // The first three rows are -1, 11 and 12. Each new row goes in above "Empty", so the list
    // grows from four rows to six while "Empty" stays last.
    EXPECT_EQ(texts(list).mid(3), QStringList({ unnamed, unnamed + "_1", "Empty" }));

    // 30 characters go to the server; 31 bring the box and nothing is sent.
    const QString thirty(30, QLatin1Char('x'));
    {
        kxclienttest::BoxAnswers answers(10);
        // 31 characters, one over the limit.
        contacts.addContactsGroup(thirty + "y", false);
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].title, "error");
        EXPECT_EQ(answers.seen[0].text, "The group name may have at most 30 characters.");
        contacts.addContactsGroup(thirty, false);
        // Still one box, so the name of exactly 30 characters was accepted without a message.
        EXPECT_EQ(answers.seen.size(), 1);
    }
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverGroupNames().contains(thirty); }));
    // Checked after the later, shorter name has arrived, so a request for the long name would have
    // had its chance to show.
    EXPECT_FALSE(serverGroupNames().contains(thirty + "y"));
}

TEST_F(ContactsListX11, MenusByGroupAndContact)
{
    CKxContactsController contacts;
    contacts.setAllGroups(true);
    CKxTreelist *list = bind(&contacts);
    const QModelIndex friends = open(contacts, list, 4, 11, 2);
    // Which group is the default comes from the roster, so the expected entries for groups 11 and
    // 12 are chosen by it and not fixed.
    const int defaultGroup = hub()->GetRosterModel()->getDefaultGroupId();
    struct Row
    {
        const char *name;
        QModelIndex index;
        QStringList entries;
    };
    // The default group can be neither renamed nor deleted, so its list below lacks those two
    // entries.
    const QStringList other { "IDS_MENU_NEW_GROUP", "IDS_MENU_RENAME", "IDS_MENU_DEL_GROUP",
        "IDS_SEND_EMAIL" };
    const QStringList defaults { "IDS_MENU_NEW_GROUP", "IDS_SEND_EMAIL" };
    const Row rows[] = {
        { "no row", QModelIndex(), { "IDS_MENU_NEW_GROUP" } },
        { "the my-device group", contacts.findGroupIndex(-1), { "IDS_MENU_NEW_GROUP" } },
        { "group 12", contacts.findGroupIndex(12), defaultGroup == 12 ? defaults : other },
        { "group 11", friends, defaultGroup == 11 ? defaults : other },
        { "a contact", list->treeModel()->index(0, 0, friends),
            { "IDS_MENU_CHAT", "IDS_MENU_SEND_FILE", "IDS_MENU_NEW_GROUP", "IDS_MOVE_CONTACTS_TO",
                "IDS_DELFRIEND", "-", "IDS_TAB_HISTORY", "IDS_MENU_INFORMATION" } },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // One controller serves all cases in turn, so entries left over from the previous row
        // would show up as a difference.
        contacts.prepareMenu(r.index);
        EXPECT_EQ(menuTexts(&contacts), translated(r.entries));
    }
    // The move menu offers the other listed groups.
    contacts.prepareMenu(list->treeModel()->index(0, 0, friends));
    QStringList targets;
    for (const QAction *a : contacts.moveMenu()->actions())
        targets << a->text();
    // Of the rows -1, 11, 12 and 13, the contact's own group 11 and the fixed group -1 are left
    // out.
    EXPECT_EQ(targets, QStringList({ "Partners", "Empty" }));
}

TEST_F(ContactsListX11, AContactRemovedFromItsMenuIsGoneFromServerAndRows)
{
    CKxContactsController contacts;
    contacts.setAllGroups(true);
    CKxTreelist *list = bind(&contacts);
    RosterRouting routing(&contacts);
    const QModelIndex friends = open(contacts, list, 4, 11, 2);
    ASSERT_EQ(serverMembers(11), QStringList({ "bob", "carol" }));

    // No: nothing is sent.
    makeCurrent(list, 1, friends);
    // Counts the requests on all paths, so that a request of any kind after the answer No would be
    // noticed.
    const int before = requestsUnder("/").size();
    {
        // 11 is the answer No. The scope ends the answering before the next case sets its own.
        kxclienttest::BoxAnswers answers(11);
        contacts.action("actionRemove")->trigger();
        ASSERT_EQ(answers.seen.size(), 1);
        EXPECT_EQ(answers.seen[0].text, "Do you want to delete this contact?");
        EXPECT_EQ(answers.seen[0].size, QSize(f(344), f(178)));
    }
    EXPECT_EQ(requestsUnder("/").size(), before);
    EXPECT_EQ(serverMembers(11), QStringList({ "bob", "carol" }));

    // Yes: the server drops carol, and the result event takes her row away.
    {
        // 10 is the answer Yes. carol is still the current row, because the refusal changed
        // nothing.
        kxclienttest::BoxAnswers answers(10);
        contacts.action("actionRemove")->trigger();
    }
    // Server first, then the row: the list itself changes only when the result event passes
    // through the routing.
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverMembers(11) == QStringList({ "bob" }); }));
    ASSERT_TRUE(waitForRows(list, 1, friends));
    EXPECT_EQ(jids(list, friends), QStringList({ "bob" }));

    // Moved through the move menu: on the server and, after event 303, in the rows.
    const QModelIndex partners = contacts.findGroupIndex(12);
    // The target group is loaded before the move, so that its one row growing to two can be
    // attributed to bob's arrival.
    contacts.itemActivated(partners);
    ASSERT_TRUE(waitForRows(list, 1, partners));
    // With carol gone, bob is the only row left in the group.
    makeCurrent(list, 0, friends);
    contacts.prepareMenu(list->currentIndex());
    // The first target is Partners, group 12, as the menu offers the other groups in list order.
    contacts.moveMenu()->actions().value(0)->trigger();
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverMembers(12).contains("bob"); }));
    ASSERT_TRUE(waitForRows(list, 2, partners));
    // The move also has to take the row out of the old group, which is left empty.
    EXPECT_TRUE(waitForRows(list, 0, friends));
}

TEST_F(ContactsListX11, AServiceNumbersIconFromTheServerReachesItsRow)
{
    CKxContactsController contacts;
    contacts.setAllGroups(true);
    CKxTreelist *list = bind(&contacts);
    RosterRouting routing(&contacts);
    contacts.reloadRoot();
    ASSERT_TRUE(waitForRows(list, 4));
    // The subscriptions make group -2 (event 306 puts its row last) and fetch the icon
    // (event 1215).
    handlers()->GetSNHandler()->fetchMySNList();
    kxtest::waitUntil([&] { return handlers()->GetSNHandler()->isMySNListLoaded(); });
    ASSERT_TRUE(kxtest::waitUntil([&] { return contacts.findGroupIndex(-2).isValid(); }));
    // The group was added after the others were loaded, yet it has to come last, below "Empty".
    EXPECT_EQ(jids(list).last(), "-2");
    const QModelIndex numbers = contacts.findGroupIndex(-2);
    contacts.itemActivated(numbers);
    ASSERT_TRUE(waitForRows(list, 1, numbers));
    // The cast reaches the picture accessor used below. The row is a contact row by class but has
    // type 16 where a person has 14.
    auto *desk = dynamic_cast<CKxContactsTreeListData *>(row(list, 0, numbers));
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->getJID(), "service_no_7");
    EXPECT_EQ(desk->getDataType(), 16);
    // The icon comes by its own event and may arrive after the row, so it is waited for. The width
    // stays 0 until then.
    ASSERT_TRUE(kxtest::waitUntil([&] { return desk->getHeadPhotoUserDefineImg().width() > 0; }));

    // Menus: the group offers a new group only, the number its unsubscribe and settings.
    contacts.prepareMenu(numbers);
    EXPECT_EQ(menuTexts(&contacts), translated({ "IDS_MENU_NEW_GROUP" }));
    contacts.prepareMenu(list->treeModel()->index(0, 0, numbers));
    EXPECT_EQ(menuTexts(&contacts),
        translated({ "IDS_SN_BUTTON_UNSUB", "IDS_SETTING_SERVICENO_HELPER" }));
}
