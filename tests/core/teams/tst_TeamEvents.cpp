/*
 * Builds team events through a table of factories and checks the type number and, where there is
 * one, the error part of each against its row. A second test looks at default values and at
 * whether copied or assigned events share data with their source. The third sends two events
 * through the event bus: a recorder subscribes first, the events are queued, and a dispatch call
 * delivers and deletes them. The bus is reached through a static accessor, so that test releases
 * it at the start and shuts the core down at the end.
 */
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "teams/TeamEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// One row per event class. The expectations stay beside the factory, so the checking loop needs no
// knowledge of the concrete class.
struct EventCase
{
    IMEVENT_TYPE type;
    // Hands out a new object on each call and keeps no hold on it, so the caller has to take
    // ownership.
    std::function<CIMEvent *()> make;
    bool hasResult; // derives CIMBaseEvent: carries an error code and a text
};

// Fills a row from the class alone. Whether the class has a result part is worked out at compile
// time from its bases, and the test later compares that with a dynamic_cast on a real object. The
// lambda captures nothing, since T is fixed by the template argument.
template <typename T> EventCase event(IMEVENT_TYPE type)
{
    // Every team event is a copyable value deleted through its base.
    static_assert(std::is_copy_constructible<T>::value && std::is_copy_assignable<T>::value,
        "team events copy every field");
    static_assert(std::has_virtual_destructor<T>::value, "the bus deletes through CIMEvent");
    return { type, [] { return new T; }, std::is_base_of<CIMBaseEvent, T>::value };
}

// The loop sees only what is listed here, so a new event class needs its own row to be covered. It
// also needs a default constructor, because the factory calls new T without arguments.
const std::vector<EventCase> &eventCases()
{
    // Built on the first call and then reused, so callers may keep the returned reference.
    static const std::vector<EventCase> cases = {
        event<CIMGroupCreateEvent>(IMEVENT_GROUP_CREATE),
        event<CIMGroupUpdateEvent>(IMEVENT_GROUP_UPDATE),
        event<CIMGroupDBGroupAddedEvent>(IMEVENT_GROUP_DB_GROUP_ADDED),
        event<CIMGroupDBGroupRemovedEvent>(IMEVENT_GROUP_DB_GROUP_REMOVED),
        event<CIMGroupDBGroupUpdatedEvent>(IMEVENT_GROUP_DB_GROUP_UPDATED),
        event<CIMGroupDBGroupMemberAddedEvent>(IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED),
        event<CIMGroupDBGroupMemberRemovedEvent>(IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED),
        event<CIMGroupDBGroupMemberUpdatedEvent>(IMEVENT_GROUP_DB_GROUP_MEMBER_UPDATED),
        event<CIMGroupDBGroupFetchedEvent>(IMEVENT_GROUP_DB_GROUP_FETCHED),
        event<CIMGroupDBGroupMemberFetchedEvent>(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED),
        event<CIMGroupSearchResultEvent>(IMEVENT_GROUP_SEARCH_RESULT),
        event<CIMGroupInviteEvent>(IMEVENT_GROUP_INVITE),
        event<CIMGroupRequestEvent>(IMEVENT_GROUP_REQUEST),
        event<CIMGroupInviteRejectEvent>(IMEVENT_GROUP_INVITE_REJECT),
        event<CIMGroupMemberAddedEvent>(IMEVENT_GROUP_MEMBER_ADDED),
        event<CIMGroupMemberRemovedEvent>(IMEVENT_GROUP_MEMBER_REMOVED),
        event<CIMGroupTransferedEvent>(IMEVENT_GROUP_TRANSFERED),
        event<CIMGroupManagerAddedEvent>(IMEVENT_GROUP_MANAGER_ADDED),
        event<CIMGroupManagerRemovedEvent>(IMEVENT_GROUP_MANAGER_REMOVED),
        event<CIMGroupInfoChangedEvent>(IMEVENT_GROUP_INFO_CHANGED),
        event<CIMGroupMemberInfoChangedEvent>(IMEVENT_GROUP_MEMBER_INFO_CHANGED),
        event<CIMGroupDismissedEvent>(IMEVENT_GROUP_DISMISSED),
        event<CIMGroupPortraitUploadedEvent>(IMEVENT_GROUP_PORTRAIT_UPLOADED),
        event<CIMGroupPortraitFetchedEvent>(IMEVENT_GROUP_PORTRAIT_FETCHED),
        event<CIMGroupBulletinAddedEvent>(IMEVENT_GROUP_BULLETIN_ADDED),
        event<CIMGroupBulletinUpdatedEvent>(IMEVENT_GROUP_BULLETIN_UPDATED),
        event<CIMGroupBulletinRemovedEvent>(IMEVENT_GROUP_BULLETIN_REMOVED),
        event<CIMGroupBulletinGetListEvent>(IMEVENT_GROUP_BULLETIN_GET_LIST),
        event<CIMGroupShareFileAddedEvent>(IMEVENT_GROUP_SHARE_FILE_ADDED),
        event<CIMGroupShareFileRemovedEvent>(IMEVENT_GROUP_SHARE_FILE_REMOVED),
        event<CIMGroupShareFileGetListEvent>(IMEVENT_GROUP_SHARE_FILE_GET_LIST),
    };
    return cases;
}

// Counts its deletions, to see the bus delete a posted team event once, through its base.
class CountedDismissedEvent : public CIMGroupDismissedEvent
{
public:
    // The counter is borrowed, not owned: it must outlive the event, whose destructor writes
    // through this pointer.
    explicit CountedDismissedEvent(int *deleted)
        : m_pDeleted(deleted)
    {
    }
    ~CountedDismissedEvent() override { ++*m_pDeleted; }

private:
    int *m_pDeleted;
};

// Keeps texts rather than event pointers, because the bus deletes an event once it is dispatched
// and a stored pointer would dangle. The order of the texts is the order of delivery.
class Recorder : public CIMEventHandler
{
public:
    void HandleEvent(CIMEvent *pEvent) override
    {
        // Also matches CountedDismissedEvent, as it derives from the class asked for. An event of
        // neither known class leaves no entry.
        if (auto *dismissed = dynamic_cast<CIMGroupDismissedEvent *>(pEvent))
            m_seen.push_back(dismissed->getTeamID() + "/" + dismissed->getTeamName());
        // The first getBulletin gives the message body, the second the bulletin record inside it.
        // The error code goes last, so an event without an error ends in "/0".
        if (auto *added = dynamic_cast<CIMGroupBulletinAddedEvent *>(pEvent))
            m_seen.push_back(added->getGroupId() + "/"
                + added->getBulletin().getBulletin().getContent() + "/"
                + std::to_string(added->getErrorCode()));
    }
    std::vector<std::string> m_seen;
};

} // namespace

TEST(TeamEvents, EachClassSetsItsOwnNumber)
{
    for (const EventCase &c : eventCases()) {
        // Deleting through the base pointer here exercises the virtual destructor for each row as
        // well.
        std::unique_ptr<CIMEvent> event(c.make());
        EXPECT_EQ(event->GetEventType(), c.type);
        auto *withResult = dynamic_cast<CIMBaseEvent *>(event.get());
        EXPECT_EQ(withResult != nullptr, c.hasResult) << c.type;
        // Events without a result part give a null pointer here and have no code or text to check.
        if (withResult) {
            EXPECT_EQ(withResult->getErrorCode(), 0) << c.type;
            EXPECT_EQ(withResult->getMessage(), "") << c.type;
        }
    }
}

TEST(TeamEvents, FieldsStartEmptyAndCopiesAreIndependent)
{
    CIMGroupCreateEvent create;
    EXPECT_EQ(create.getGroupId(), "");
    EXPECT_EQ(create.getGroupName(), "");
    EXPECT_FALSE(create.getIsDisscussion());
    CIMGroupMemberRemovedEvent removed;
    EXPECT_EQ(removed.getReason(), 0);
    CIMGroupPortraitFetchedEvent portrait;
    EXPECT_TRUE(portrait.getPortraiPath().isEmpty());
    CIMGroupBulletinAddedEvent bulletin;
    // A fresh bulletin has status 1, not 0, so code that fills one in does not start from an
    // all-zero record.
    EXPECT_EQ(bulletin.getBulletin().getBulletin().getStatus(), 1);

    CIMGroupSearchResultEvent found;
    CTeamParam a, b;
    a.setTeamId("1");
    b.setTeamId("2");
    found.setTeams({ a, b });
    CIMGroupSearchResultEvent copy(found);
    // Editing a local list and setting it back changes the copy by two steps: the name first, then
    // the count from 2 to 1. If the copy shared its list with the source, the checks on the source
    // would show either change.
    std::list<CTeamParam> teams = copy.getTeams();
    teams.front().setName("changed");
    teams.pop_back();
    copy.setTeams(teams);
    // Has to stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(found.getTeams().size(), 2u);
    EXPECT_EQ(found.getTeams().front().getName(), "");
    EXPECT_EQ(copy.getTeams().size(), 1u);
    EXPECT_EQ(copy.GetEventType(), IMEVENT_GROUP_SEARCH_RESULT);

    CIMGroupShareFileRemovedEvent files;
    files.setGroupId("1");
    files.setShareFiles({ 3, 4 });
    // A value other than the default 0, so the check after the assignment shows that the result
    // part was carried over along with the group fields.
    files.setErrorCode(200);
    CIMGroupShareFileRemovedEvent assigned;
    assigned = files;
    files.setShareFiles({});
    EXPECT_EQ(assigned.getShareFiles(), (std::list<int32_t> { 3, 4 }));
    EXPECT_EQ(assigned.getErrorCode(), 200);
}

TEST(TeamEvents, TheBusOwnsAPostedEvent)
{
    // Starts from a new bus, so the delivery counts below do not depend on what an earlier test
    // queued.
    CIMEventBus::Release();
    CIMEventBus *bus = CIMEventBus::GetInstance();
    Recorder recorder;
    recorder.subscribeEvent(IMEVENT_GROUP_DISMISSED);
    recorder.subscribeEvent(IMEVENT_GROUP_BULLETIN_ADDED);

    // Declared before the event and alive until the end of the test, as the event's destructor
    // writes to it.
    int deleted = 0;
    auto *dismissed = new CountedDismissedEvent(&deleted);
    dismissed->setTeamID("1000000000000001");
    dismissed->setTeamName("Chess");
    bus->postEvent(dismissed);
    auto *added = new CIMGroupBulletinAddedEvent;
    CMessageBulletin body;
    CBulletinParam newest;
    newest.setContent("Meeting at 10");
    body.setBulletin(newest);
    added->setGroupId("1000000000000001");
    added->setBulletin(body);
    bus->postEvent(added);

    // Posting only queues. This call delivers both events and returns how many it handled, and the
    // recorder has no texts to compare before it.
    EXPECT_EQ(bus->dispatchPendingEvents(), 2);
    EXPECT_EQ(recorder.m_seen,
        (std::vector<std::string> {
            "1000000000000001/Chess", "1000000000000001/Meeting at 10/0" }));
    EXPECT_EQ(deleted, 1);
    // Nothing is left to deliver or delete again.
    EXPECT_EQ(bus->dispatchPendingEvents(), 0);
    EXPECT_EQ(deleted, 1);
    KxCore::shutdown();
}
