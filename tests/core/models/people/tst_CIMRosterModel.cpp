/*
 * Checks the contact list: the order of its groups, the two fixed groups, lookups, search and
 * copying. Each test sets up a FakeHost before its model, because the roster code takes the own
 * user id, display texts, card names and account privileges from the installed host. Groups are
 * filled through the pointers that addGroup() and findGroup() return, and a contact may sit in
 * several groups at once, each holding an item of its own. Results are compared as lists of ids,
 * so order and repeats count.
 */
#include "PeopleTestHost.h"
#include "models/people/CIMRosterModel.h"

#include <gtest/gtest.h>

using peopletest::FakeHost;

namespace {

// Without the fixed groups, -1 for the own devices and -2 for the service numbers, only the groups
// added by id remain.
QList<int> groupIds(const CIMRosterModel &model, bool withFixed = true)
{
    QList<int> ids;
    model.getAllGroupIds(ids, withFixed);
    return ids;
}

QStringList uids(const QList<CIMRosterItem> &items)
{
    QStringList out;
    for (const CIMRosterItem &item : items)
        out << item.getUID();
    return out;
}

} // namespace

TEST(RosterModel, GroupsTakeTheirPlaceByType)
{
    FakeHost host;
    host.signIn("me");
    CIMRosterModel model;
    model.addGroup(7, "Custom", ROSTER_GROUP_CUSTOM);
    model.addGroup(1, "Friends", ROSTER_GROUP_DEFAULT); // behind a group held: position 1
    EXPECT_EQ(groupIds(model), QList<int>({ 7, 1 }));
    EXPECT_TRUE(model.addMyDeviceGroup());
    EXPECT_TRUE(model.addSNGroup());
    // The device group goes to the front and the service group to the end, whatever is already
    // held.
    EXPECT_EQ(groupIds(model), QList<int>({ -1, 7, 1, -2 }));
    EXPECT_EQ(groupIds(model, false), QList<int>({ 7, 1 }));

    CIMRosterModel fresh;
    fresh.addGroup(1, "Friends", ROSTER_GROUP_DEFAULT); // nothing held yet: first
    fresh.addMyDeviceGroup();
    EXPECT_EQ(groupIds(fresh), QList<int>({ -1, 1 }));
    // The default group is found by its type and not by its place: it stands second here. A model
    // without one answers 0, as below.
    EXPECT_EQ(fresh.getDefaultGroupId(), 1);

    CIMRosterModel none;
    none.addGroup(4, "x", ROSTER_GROUP_CUSTOM);
    EXPECT_EQ(none.getDefaultGroupId(), 0);
    // The answer depends on the id alone, as this model has neither group. -2 does not count as
    // static, although groupIds() leaves it out together with -1.
    EXPECT_TRUE(none.isStaticGroup(-1));
    EXPECT_FALSE(none.isStaticGroup(-2));
}

TEST(RosterModel, MyDeviceGroupOnceWithTheOwnPhone)
{
    FakeHost host;
    host.signIn("me");
    CIMRosterModel model;
    ASSERT_TRUE(model.addMyDeviceGroup());
    EXPECT_FALSE(model.addMyDeviceGroup());
    QVector<CIMRosterItem *> items;
    EXPECT_EQ(model.getGroupItems(-1, items), 1);
    // The entry for the phone carries the signed-in user's own id, so signIn() has to come before
    // addMyDeviceGroup().
    EXPECT_EQ(items.first()->getUID(), "me");
    EXPECT_EQ(items.first()->getName(), "<IDS_CONTACTS_MYPHONE>");
    EXPECT_EQ(items.first()->isStatic(), 1);
    EXPECT_TRUE(items.first()->isMyphone());
    EXPECT_EQ(model.getGroupName(-1), "<IDS_CONTACTS_MYDEVICE>");
    EXPECT_TRUE(model.isStaticItem("me"));
}

TEST(RosterModel, ReAddingAGroupEmptiesItAndKeepsItsName)
{
    FakeHost host;
    CIMRosterModel model;
    CIMRosterGroup *group = model.addGroup(5, "Old name", ROSTER_GROUP_CUSTOM);
    // A show status of 1 counts as online; u2 is left without one, which gives 1 online of 2.
    group->addItem("u1")->setShowStatus(1);
    group->addItem("u2");
    int total = -1, online = -1;
    model.getGroupMemberStatus(5, total, online);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(online, 1);
    // Adding a held uid changes nothing.
    CIMRosterItem *held = group->findItem("u1");
    // The held item is returned with its status kept, and the totals are not counted up a second
    // time.
    EXPECT_EQ(group->addItem("u1"), held);
    model.getGroupMemberStatus(5, total, online);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(online, 1);

    // Only the contacts and their counts are reset. The name and type passed for a held id are
    // ignored, so the group stays custom.
    EXPECT_EQ(model.addGroup(5, "New name", ROSTER_GROUP_DEFAULT), group);
    EXPECT_EQ(group->getGroupName(), "Old name");
    EXPECT_EQ(group->getGroupType(), ROSTER_GROUP_CUSTOM);
    model.getGroupMemberStatus(5, total, online);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(online, 0);
    int untouched = 42;
    // For an unknown group neither output is written, so one variable can serve for both.
    model.getGroupMemberStatus(99, untouched, untouched);
    EXPECT_EQ(untouched, 42);
}

TEST(RosterModel, DeletingAContactTouchesTheFirstGroupOnly)
{
    FakeHost host;
    CIMRosterModel model;
    model.addGroup(1, "A", ROSTER_GROUP_DEFAULT)->addItem("u1");
    model.addGroup(2, "B", ROSTER_GROUP_CUSTOM)->addItem("u1");
    EXPECT_EQ(model.findItemByUID("u1")->getGroupId(), 1);
    // The lookup and the deletion both take the first group that holds the contact, so after one
    // deletion the item of group 2 comes to light.
    model.deleteItemByUID("u1");
    ASSERT_NE(model.findItemByUID("u1"), nullptr);
    EXPECT_EQ(model.findItemByUID("u1")->getGroupId(), 2);
    EXPECT_FALSE(model.findGroup(1)->removeItem("u1"));
}

TEST(RosterModel, SearchSkipsFixedEntriesAndReadsCards)
{
    FakeHost host;
    host.signIn("me");
    host.cardNames = { { "u3", QString::fromUtf8("\xe5\xbc\xa0\xe4\xb8\x89") } }; // 张三
    CIMRosterModel model;
    model.addMyDeviceGroup();
    CIMRosterGroup *friends = model.addGroup(1, "Friends", ROSTER_GROUP_DEFAULT);
    friends->addItem("u1")->setName("Anna Berg");
    friends->addItem("u2")->setName("Bert");
    // This name is just the id, so the searches for u3 can only succeed through the card name set
    // above.
    friends->addItem("u3")->setName("u3");
    model.addGroup(2, "Other", ROSTER_GROUP_CUSTOM)->addItem("u1")->setName("Anna Berg");
    model.addSNGroup();
    auto *service = new CIMRosterItem("service_no_1");
    service->setName("Berg news");
    service->setStatic(true);
    service->setIsService(true);
    // The name "Berg news" would match the first key below, so its absence from the result shows
    // that fixed entries are passed over.
    model.findGroup(-2)->addItem(service);

    // The card name reads "zhang san" and is found by full pinyin in either case or by the
    // initials "zs". An empty key finds nobody.
    const struct
    {
        const char *key;
        QStringList expected;
    } cases[] = {
        { "berg", { "u1", "u1" } }, // held in two groups: twice; never the service
        { "ZHANG", { "u3" } },
        { "zs", { "u3" } },
        { "phone", {} }, // the own phone's "<IDS_CONTACTS_MYPHONE>"
        { "", {} },
    };
    for (const auto &c : cases) {
        QList<CIMRosterItem> out;
        EXPECT_TRUE(model.searchUserList(QString::fromUtf8(c.key), out));
        EXPECT_EQ(uids(out), c.expected) << c.key;
    }
}

TEST(RosterModel, OutUsersAreThoseOfAppsOutsideTheCrossAppList)
{
    FakeHost host;
    host.signIn("me");
    // IsOutUser() is static and is given only an id, so the list has to come from the signed-in
    // account of the installed host.
    host.account->GetUserPrivileges().setCrossGroupApps({ "partner", "velka-test" });
    // The app is named behind the @. Without an @, or with nothing behind it, the user counts as
    // one of our own.
    const struct
    {
        const char *id;
        bool out;
    } cases[] = {
        { "u1", false },
        { "u1@", false },
        { "u1@partner", false },
        { "u1@stranger", true },
        { "a@b@stranger", true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CIMRosterItem::IsOutUser(c.id), c.out) << c.id;
}

TEST(RosterModel, CopiesAreIndependent)
{
    FakeHost host;
    CIMRosterModel model;
    model.addGroup(1, "A", ROSTER_GROUP_DEFAULT)->addItem("u1");
    CIMRosterModel copy(model);
    // Contacts are copied along with their groups: were the items shared, this name would show up
    // in the original too.
    copy.findItemByUID("u1")->setName("changed");
    copy.findGroup(1)->addItem("u2");
    EXPECT_EQ(model.findItemByUID("u1")->getName(), "u1");
    EXPECT_EQ(model.findItemByUID("u2"), nullptr);
    model = copy;
    EXPECT_EQ(model.findItemByUID("u1")->getName(), "changed");
    // Assignment copies deeply as well: the names agree, but each model has its own item.
    EXPECT_NE(model.findItemByUID("u1"), copy.findItemByUID("u1"));
}
