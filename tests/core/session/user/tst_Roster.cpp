// Contact groups and contacts against the contacts service.
#include "UserFixture.h"

#include "models/people/CIMRosterModel.h"

using namespace usertest;

namespace {

// Returns the contact ids in the order the model hands them out, so comparing the result with a
// list checks the order as well as the membership. The model writes a contact of the user's own
// app as a bare id ("bob") and one of another app as "dora@partner".
QStringList uidsOf(CIMRosterModel *model, int groupId)
{
    QVector<CIMRosterItem *> items;
    model->getGroupItems(groupId, items);
    QStringList out;
    for (const CIMRosterItem *item : items)
        out << item->getUID();
    return out;
}

// The service's side of the same question. User id and app key are always joined here, so a
// contact that uidsOf gives as "carol" reads "carol@velka-test", and only contacts of other apps
// look the same in both lists.
QStringList serverMembers(CLocalUserService *service, const char *user, int groupId)
{
    for (const QJsonValue &g : service->contactGroupsOf(user)) {
        if (g.toObject().value("id").toInt() != groupId)
            continue;
        QStringList out;
        for (const QJsonValue &m : g.toObject().value("contactsesList").toArray())
            out << m.toObject().value("fUid").toString() + '@' + m.toObject().value("appKey").toString();
        return out;
    }
    // A marker instead of an empty list, so that a missing group cannot pass for a group without
    // contacts.
    return { "no such group" };
}

} // namespace

TEST_F(UserTest, GroupListFillsTheRosterAfterTheMyDeviceGroup)
{
    login("alice", "alice-pass");
    settings->setLanguage(0);
    CIMRosterModel *roster = hub()->GetRosterModel();
    // Group 99 does not exist on the service, so only this line can put it into the model. The
    // check right after the request, before any wait, shows that the request itself empties the
    // model and not the answer.
    roster->addGroup(99, "stale", ROSTER_GROUP_CUSTOM);
    handlers()->GetRosterHandler()->fetchGroupList();
    EXPECT_EQ(roster->findGroup(99), nullptr); // emptied when asked
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());
    EXPECT_EQ(events->last<CIMRosterGroupListFetechedEvent>().getErrorCode(), 0);
    QList<int> ids;
    roster->getAllGroupIds(ids, true);
    // The group -1 comes first and holds the user's own id; 11 and 12 come from the service.
    EXPECT_EQ(ids, QList<int>({ -1, 11, 12 }));
    EXPECT_EQ(roster->getGroupName(11), "Friends"); // language 0: the server's name
    // The service does list alice in group 11, as the last check of the next test shows; the model
    // leaves her out.
    EXPECT_EQ(uidsOf(roster, 11), QStringList({ "bob" })); // never the user himself
    EXPECT_EQ(uidsOf(roster, 12), QStringList({ "dora@partner" }));
    EXPECT_EQ(uidsOf(roster, -1), QStringList({ "alice" }));

    // One group on its own; in another language the default group has the translated name.
    settings->setLanguage(1);
    // Id 0 asks for the default group: once 11 has been removed from the model, the same call
    // brings it back.
    handlers()->GetRosterHandler()->fetchRosterList(0);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterListFetechedEvent>());
    EXPECT_EQ(roster->getGroupName(11), "Friends"); // a held group keeps its name
    // Removed from the model only, so the next answer has to create the group again. The name is
    // chosen at that moment, which is why the new language shows now and did not show while the
    // group was held.
    roster->removeGroup(11);
    handlers()->GetRosterHandler()->fetchRosterList(0);
    // The number counts the events of this class logged so far. Without the 2, the first answer
    // would satisfy the wait and the name would be checked too early.
    ASSERT_TRUE(events->waitFor<CIMRosterRosterListFetechedEvent>(2));
    EXPECT_EQ(roster->getGroupName(11), "<IDS_CONTACTS_MYFRIEND>");
    // Group 12 is already held with its contact; fetching it again must leave one entry for dora,
    // not two.
    handlers()->GetRosterHandler()->fetchRosterList(12);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterListFetechedEvent>(3));
    EXPECT_EQ(uidsOf(roster, 12), QStringList({ "dora@partner" }));
}

TEST_F(UserTest, ContactGroupsCreatedRenamedMovedAndRemoved)
{
    login("alice", "alice-pass");
    CIMRosterHandler *rosterHandler = handlers()->GetRosterHandler();
    CIMRosterModel *roster = hub()->GetRosterModel();
    // Loads the groups first, because the later steps expect group 11 with bob in the model.
    rosterHandler->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());

    // Created: the name exactly as typed, also with the characters of a form.
    const QString name = QStringLiteral("Work & play = 100%");
    // In a form body '&' and '=' separate fields and '%' starts an escape, so this name comes back
    // whole only if it is escaped on the way out and decoded once.
    rosterHandler->addGroup("alice", name, true);
    ASSERT_TRUE(events->waitFor<CIMRosterGroupAddedEvent>());
    const CIMRosterGroupAddedEvent added = events->last<CIMRosterGroupAddedEvent>();
    EXPECT_EQ(added.getErrorCode(), 0);
    EXPECT_TRUE(added.getEdit());
    EXPECT_EQ(added.getGroupName(), name);
    // The id is known only from the event, and each later step works on it.
    const int work = added.getGroupId();
    ASSERT_NE(roster->findGroup(work), nullptr);
    EXPECT_EQ(roster->getGroupName(work), name);

    // Renamed: the model and the service keep the new name as typed.
    const QString renamed = QStringLiteral("50% work");
    rosterHandler->renameGroup(work, renamed, "extra");
    ASSERT_TRUE(events->waitFor<CIMRosterGroupRenamedEvent>());
    EXPECT_EQ(events->last<CIMRosterGroupRenamedEvent>().getGroupName(), renamed);
    EXPECT_EQ(roster->getGroupName(work), renamed);
    // The new group is the last in the service's list, so last() finds it without a search by id.
    EXPECT_EQ(service()->contactGroupsOf("alice").last().toObject().value("name").toString(),
              renamed);

    // A contact of another app added, then moved.
    rosterHandler->addRoster("eve@partner", work);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterAddedEvent>());
    EXPECT_EQ(events->last<CIMRosterRosterAddedEvent>().getRosterId(), "eve@partner");
    EXPECT_EQ(events->last<CIMRosterRosterAddedEvent>().getGroupId(), work);
    // The move flag separates a plain addition from one caused by the removal of a group, which is
    // checked further down.
    EXPECT_FALSE(events->last<CIMRosterRosterAddedEvent>().getMove());
    EXPECT_EQ(uidsOf(roster, work), QStringList({ "eve@partner" }));
    EXPECT_EQ(serverMembers(service(), "alice", work), QStringList({ "eve@partner" }));
    rosterHandler->addRoster("carol", work);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterAddedEvent>(2));
    EXPECT_EQ(events->last<CIMRosterRosterAddedEvent>().getRosterId(), "carol");
    // The bare id "carol" was sent on with the user's own app key, while eve kept the key given
    // after the '@'.
    EXPECT_EQ(serverMembers(service(), "alice", work), QStringList({ "eve@partner", "carol@velka-test" }));

    // The target group comes before the source group: carol goes from the new group to 11, and the
    // event reports them as getGroupId and getOldGroupId.
    rosterHandler->moveRoster("carol", 11, work);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterMovedEvent>());
    const CIMRosterRosterMovedEvent moved = events->last<CIMRosterRosterMovedEvent>();
    EXPECT_EQ(moved.getErrorCode(), 0);
    EXPECT_EQ(moved.getOldGroupId(), work);
    EXPECT_EQ(moved.getGroupId(), 11);
    EXPECT_EQ(uidsOf(roster, 11), QStringList({ "bob", "carol" }));
    EXPECT_EQ(uidsOf(roster, work), QStringList({ "eve@partner" }));

    // Removing the group moves its contacts to the default group, in the model and the
    // service.
    rosterHandler->removeGroup(work);
    // Nothing waits for the carried contact's own event, so it must already be in the log when the
    // group's removal is reported. Only eve was left in the group, so the last added event is
    // hers.
    ASSERT_TRUE(events->waitFor<CIMRosterGroupRemovedEvent>());
    EXPECT_EQ(events->last<CIMRosterGroupRemovedEvent>().getGroupId(), work);
    EXPECT_EQ(roster->findGroup(work), nullptr);
    EXPECT_EQ(uidsOf(roster, 11), QStringList({ "bob", "carol", "eve@partner" }));
    const CIMRosterRosterAddedEvent carried = events->last<CIMRosterRosterAddedEvent>();
    EXPECT_TRUE(carried.getMove());
    EXPECT_EQ(carried.getGroupId(), 11);
    EXPECT_EQ(carried.getRosterId(), "eve@partner");
    EXPECT_EQ(serverMembers(service(), "alice", 11),
              QStringList({ "bob@velka-test", "alice@velka-test", "carol@velka-test", "eve@partner" }));
}

// 304 comes from two classes; each subscriber tells them apart by the class.
TEST_F(UserTest, RemovedAndBlockedContactsShareANumberNotAClass)
{
    login("alice", "alice-pass");
    CIMRosterHandler *rosterHandler = handlers()->GetRosterHandler();
    CIMRosterModel *roster = hub()->GetRosterModel();
    rosterHandler->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());

    // No group is passed; the event still names group 11, where bob was held.
    rosterHandler->removeRoster("bob");
    ASSERT_TRUE(events->waitFor<CIMRosterRosterRemovedEvent>());
    EXPECT_EQ(events->last<CIMRosterRosterRemovedEvent>().getRosterId(), "bob");
    EXPECT_EQ(events->last<CIMRosterRosterRemovedEvent>().getGroupId(), 11);
    EXPECT_EQ(roster->findItemByUID("bob"), nullptr);

    // Blocking also takes the contact out of the roster, and the service records the full id with
    // its app key.
    rosterHandler->blackRoster("dora@partner", 1);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterBlackedEvent>());
    EXPECT_EQ(events->last<CIMRosterRosterBlackedEvent>().getRosterId(), "dora@partner");
    EXPECT_EQ(roster->findItemByUID("dora@partner"), nullptr);
    EXPECT_EQ(service()->blockedOf("alice"), QStringList({ "dora@partner" }));
    // Each 304 reached the log as one event of its own class.
    EXPECT_EQ(events->all<CIMRosterRosterRemovedEvent>().size(), 1);
    EXPECT_EQ(events->all<CIMRosterRosterBlackedEvent>().size(), 1);
}

// A subscriber to 304 reaches the fields through eventAs: a blocked contact is never read as a
// removed one (whose group id lies past the end of the smaller object).
TEST(RosterEvents, EventAsTellsTheTwoClassesOf304Apart)
{
    auto *removed = new CIMRosterRosterRemovedEvent();
    removed->setRosterId("bob");
    removed->setGroupId(11);
    auto *blocked = new CIMRosterRosterBlackedEvent();
    blocked->setRosterId("dora@partner");
    // The point of the test rests on this: with different numbers, the type alone would tell the
    // two apart.
    ASSERT_EQ(removed->GetEventType(), blocked->GetEventType());

    struct Seen
    {
        QString roster;
        int group;
    };
    // Subscribes once, by number, and so receives both classes. Each event is sorted by the class
    // eventAs finds; one that fits neither is counted in unknown, which must stay 0.
    struct Subscriber : CIMEventHandler
    {
        Subscriber() { subscribeEvent(IMEVENT_ROSTER_ROSTER_REMOVED); }
        void HandleEvent(CIMEvent *event) override
        {
            // The group id is read only after the cast has succeeded. A blocked contact gets -1 in
            // its place.
            if (const auto *r = eventAs<CIMRosterRosterRemovedEvent>(event))
                seen.append({ r->getRosterId(), r->getGroupId() });
            else if (const auto *b = eventAs<CIMRosterRosterBlackedEvent>(event))
                seen.append({ b->getRosterId(), -1 });
            else
                ++unknown;
        }
        QList<Seen> seen;
        int unknown = 0;
    } subscriber;

    // eventAs also takes a pointer to const, and returns the same object on a match.
    const CIMEvent *constBlocked = blocked;
    EXPECT_EQ(eventAs<CIMRosterRosterRemovedEvent>(constBlocked), nullptr);
    EXPECT_EQ(eventAs<CIMRosterRosterBlackedEvent>(constBlocked), blocked);
    EXPECT_EQ(eventAs<CIMRosterRosterBlackedEvent>(static_cast<CIMEvent *>(removed)), nullptr);
    // A base class matches too, so eventAs follows the inheritance and does not compare for the
    // exact class. A null event gives null.
    EXPECT_EQ(eventAs<CIMBaseEvent>(static_cast<CIMEvent *>(removed)), removed);
    EXPECT_EQ(eventAs<CIMRosterRosterRemovedEvent>(static_cast<CIMEvent *>(nullptr)), nullptr);

    CIMEventBus *bus = CIMEventBus::GetInstance();
    // Posting only queues: both events are still pending when dispatchPendingEvents delivers them
    // and returns 2. The blocked one is posted first, so it must be seen[0].
    bus->postEvent(blocked);
    bus->postEvent(removed);
    EXPECT_EQ(bus->dispatchPendingEvents(), 2);
    // Stops the test here on a wrong count, as the lines below index into the list.
    ASSERT_EQ(subscriber.seen.size(), 2);
    EXPECT_EQ(subscriber.seen[0].roster, "dora@partner");
    EXPECT_EQ(subscriber.seen[0].group, -1);
    EXPECT_EQ(subscriber.seen[1].roster, "bob");
    EXPECT_EQ(subscriber.seen[1].group, 11);
    EXPECT_EQ(subscriber.unknown, 0);
}

TEST_F(UserTest, RefusedChangesCarryTheServicesCodeAndChangeNothing)
{
    login("alice", "alice-pass");
    CIMRosterHandler *rosterHandler = handlers()->GetRosterHandler();
    CIMRosterModel *roster = hub()->GetRosterModel();
    rosterHandler->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());
    // No group has the id 4242. A refused request still ends in its usual event, with the code in
    // place of a result, so a subscriber waiting for it is not left hanging.
    rosterHandler->renameGroup(4242, "ghost", QString());
    ASSERT_TRUE(events->waitFor<CIMRosterGroupRenamedEvent>());
    EXPECT_EQ(events->last<CIMRosterGroupRenamedEvent>().getErrorCode(), 404);
    rosterHandler->addRoster("carol", 4242);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterAddedEvent>());
    EXPECT_EQ(events->last<CIMRosterRosterAddedEvent>().getErrorCode(), 404);
    // A refused contact never shows up in the model.
    EXPECT_EQ(roster->findItemByUID("carol"), nullptr);
    rosterHandler->addGroup("alice", QString(), false);
    ASSERT_TRUE(events->waitFor<CIMRosterGroupAddedEvent>());
    EXPECT_EQ(events->last<CIMRosterGroupAddedEvent>().getErrorCode(), 400);
    // No group was created, so the event carries 0 as its id.
    EXPECT_EQ(events->last<CIMRosterGroupAddedEvent>().getGroupId(), 0);
}

// A group of a kind this client does not know (type 8) is kept with its number, after the others.
TEST_F(UserTest, AGroupOfAnUnknownTypeIsKeptAsTheServerSentIt)
{
    login("alice", "alice-pass");
    CIMRosterModel *roster = hub()->GetRosterModel();
    handlers()->GetRosterHandler()->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());
    // Sets the answer for this one path; the group list was fetched before. The empty app key
    // makes the contact read as the bare id "eve".
    service()->setAnswer(QStringLiteral("/imm-api/apiv2/contacts/getContactsGroupById"), 200,
        R"({"code":1,"data":{"id":21,"name":"Odd","type":8,)"
        R"("contactsesList":[{"fUid":"eve","appKey":""}]}})");
    handlers()->GetRosterHandler()->fetchRosterList(21);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterListFetechedEvent>());
    CIMRosterGroup *odd = roster->findGroup(21);
    ASSERT_NE(odd, nullptr);
    // Compared as a plain number, since the type must come through unchanged.
    EXPECT_EQ(int(odd->getGroupType()), 8);
    EXPECT_EQ(uidsOf(roster, 21), QStringList({ "eve" }));
    QList<int> ids;
    roster->getAllGroupIds(ids, true);
    EXPECT_EQ(ids, QList<int>({ -1, 11, 12, 21 }));
}
