/*
 * Checks the event bus by posting events that record their own deletion to handlers that log what
 * they receive, then comparing both records with the posting order. The fixture fetches a bus
 * before each test and owns the log and the deletion list that events and handlers write to. Most
 * tests drive the bus by calling a dispatch pass directly, which makes counts and order exact,
 * while the timer and thread tests start the bus and wait for the log to fill. Message events are
 * also tested against two replaceable checks that decide whether they may leave the queue. The
 * last test looks at event objects alone, without a bus.
 */
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Counts its own deletions, so a test sees that the bus deleted each event exactly once.
class CountedEvent : public CIMBaseEvent
{
public:
    // The list is shared rather than borrowed, so an event can still record its id whenever the
    // bus gets round to deleting it.
    CountedEvent(IMEVENT_TYPE type, int id, std::shared_ptr<std::vector<int>> deleted)
        : CIMBaseEvent(type)
        , m_nId(id)
        , m_deleted(std::move(deleted))
    {
    }
    // Ids are appended in deletion order, so comparing the list proves order as well as count: a
    // double deletion would show an id twice. There is no lock here, so deletions must not run on
    // two threads at once.
    ~CountedEvent() override { m_deleted->push_back(m_nId); }
    int id() const { return m_nId; }

private:
    int m_nId;
    std::shared_ptr<std::vector<int>> m_deleted;
};

struct Delivery
{
    std::string handler;
    int type;
    int id;
    bool operator==(const Delivery &o) const { return handler == o.handler && type == o.type && id == o.id; }
};

class RecordingHandler : public CIMEventHandler
{
public:
    // The log is borrowed and must outlive the handler; several handlers may share one log, which
    // then shows the order of calls between them.
    RecordingHandler(std::string name, std::vector<Delivery> *log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void HandleEvent(CIMEvent *pEvent) override
    {
        // An event that is not a CountedEvent is logged with id -1. The entry is written before
        // the callback runs, so anything the callback posts, removes or deletes comes after this
        // delivery in the log.
        const auto *counted = dynamic_cast<CountedEvent *>(pEvent);
        m_log->push_back({m_name, pEvent->GetEventType(), counted ? counted->id() : -1});
        if (m_onEvent)
            m_onEvent(pEvent);
    }
    // Optional hook, run in the middle of a delivery; tests use it to change the bus while a pass
    // is under way.
    std::function<void(CIMEvent *)> m_onEvent;

private:
    std::string m_name;
    std::vector<Delivery> *m_log;
};

class CIMEventBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is fetched after the shutdown, because a pointer taken earlier could refer
        // to an instance that the shutdown releases.
        KxCore::shutdown();
        m_bus = CIMEventBus::GetInstance();
    }
    // Runs before the fixture's members are destroyed, so the log and the deletion list still
    // exist, while handlers local to the test body are already gone.
    void TearDown() override { KxCore::shutdown(); }

    // Ids count up from 0 in each test, as the fixture is built anew, so an id is also the event's
    // place in creation order. The caller hands the raw pointer to the bus, which deletes it.
    CountedEvent *make(IMEVENT_TYPE type) { return new CountedEvent(type, m_nextId++, m_deleted); }
    void post(IMEVENT_TYPE type) { m_bus->postEvent(make(type)); }
    // Delivered ids in order of delivery; an event that reaches two handlers appears twice.
    std::vector<int> ids() const
    {
        std::vector<int> r;
        for (const Delivery &d : m_log)
            r.push_back(d.id);
        return r;
    }

    CIMEventBus *m_bus = nullptr;
    std::vector<Delivery> m_log;
    std::shared_ptr<std::vector<int>> m_deleted = std::make_shared<std::vector<int>>();
    int m_nextId = 0;
};

// Half-open range: range(25, 30) gives 25, 26, 27, 28, 29, and equal bounds give an empty list.
std::vector<int> range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i < to; ++i)
        r.push_back(i);
    return r;
}

} // namespace

TEST_F(CIMEventBusTest, TwentyOneEventsPerPassInPostingOrder)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_ROSTER_ROSTER_ADDED);
    // 30 posts exceed the limit of one pass, so the first pass takes ids 0 to 20 and leaves 30 -
    // 21 = 9 for the second.
    for (int i = 0; i < 30; ++i)
        post(IMEVENT_ROSTER_ROSTER_ADDED);
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 21);
    EXPECT_EQ(ids(), range(0, 21));
    // Events of a finished pass are already deleted when the call returns, in the order they were
    // delivered.
    EXPECT_EQ(*m_deleted, range(0, 21));
    EXPECT_EQ(m_bus->pendingEventCount(), 9);
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 9);
    EXPECT_EQ(ids(), range(0, 30));
    EXPECT_EQ(*m_deleted, range(0, 30));
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 0);
}

TEST_F(CIMEventBusTest, HandlersOfATypeInSubscriptionOrderEachOnce)
{
    RecordingHandler a("a", &m_log), b("b", &m_log);
    a.subscribeEvent(IMEVENT_USER_INFO_FETCHED);
    b.subscribeEvent(IMEVENT_USER_INFO_FETCHED);
    a.subscribeEvent(IMEVENT_USER_INFO_FETCHED);  // twice: still once, still first
    b.subscribeEvent(IMEVENT_USER_EXT_INFO_FETCHED);
    post(IMEVENT_USER_INFO_FETCHED);
    post(IMEVENT_USER_EXT_INFO_FETCHED);
    m_bus->dispatchPendingEvents();
    // Id 0 goes to both handlers before id 1 is touched: the bus finishes one event for every
    // subscriber, then takes the next.
    const std::vector<Delivery> expected = {
        {"a", IMEVENT_USER_INFO_FETCHED, 0},
        {"b", IMEVENT_USER_INFO_FETCHED, 0},
        {"b", IMEVENT_USER_EXT_INFO_FETCHED, 1},
    };
    EXPECT_EQ(m_log, expected);
}

TEST_F(CIMEventBusTest, UnsubscribedTypeIsDeletedUndelivered)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_LOGIN_RESULT);
    post(IMEVENT_SN_ICON_GOT);
    // The return value counts events taken off the queue, not handler calls, so an event nobody
    // subscribed to still counts as 1.
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 1);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(*m_deleted, std::vector<int>{0});
}

TEST_F(CIMEventBusTest, SamePointerTwiceIsDeliveredAndDeletedOnce)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_LOGIN_RESULT);
    CountedEvent *e = make(IMEVENT_LOGIN_RESULT);
    // The bus takes ownership on the first post, so a second queue entry for the same pointer
    // would lead to a second deletion. The repeat and the null pointer are both ignored, which
    // leaves a count of 1.
    m_bus->postEvent(e);
    m_bus->postEvent(e);
    m_bus->postEvent(nullptr);
    EXPECT_EQ(m_bus->pendingEventCount(), 1);
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(m_log.size(), 1u);
    EXPECT_EQ(*m_deleted, std::vector<int>{0});
}

TEST_F(CIMEventBusTest, EventPostedDuringAPassWaitsForTheNext)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_LOGIN_RESULT);
    h.subscribeEvent(IMEVENT_DISCONNECT);
    CountedEvent *first = make(IMEVENT_LOGIN_RESULT);
    // The early return limits the reposting to the login event; without it the disconnect event
    // would post another of its kind in every pass and the queue would not run empty.
    h.m_onEvent = [&](CIMEvent *ev) {
        if (ev->GetEventType() != IMEVENT_LOGIN_RESULT)
            return;
        m_bus->postEvent(first);  // still queued: no effect
        post(IMEVENT_DISCONNECT);
        EXPECT_EQ(m_bus->dispatchPendingEvents(), 0);  // no pass inside a pass
    };
    m_bus->postEvent(first);
    // Only id 0 belongs to this pass. The next one returns 1 as well, for id 1; had the repeated
    // post of the first event been accepted, it would return 2.
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 1);
    EXPECT_EQ(ids(), std::vector<int>{0});
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 1);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1}));
    EXPECT_EQ(*m_deleted, (std::vector<int>{0, 1}));
}

TEST_F(CIMEventBusTest, OnlyTheMessageEventsWait)
{
    struct Row
    {
        IMEVENT_TYPE type;
        bool waits;
    };
    const Row rows[] = {
        {IMEVENT_NEW_MESSAGE_GOT, true},       {IMEVENT_MESSAGE_FILE_DOWNLOADED, true},
        {IMEVENT_VIBRATE_GOT, true},           {IMEVENT_MESSAGE_READED, true},
        {IMEVENT_MESSAGE_READED_MINE, true},   {IMEVENT_MESSAGE_CANCELED, true},
        {IMEVENT_NEW_MESSAGE_SENT, false},     {IMEVENT_MESSAGE_FILE_SENT, false},
        {IMEVENT_ROAM_MSG_COUNTS, false},      {IMEVENT_ROAM_MSG_LIST_GOT, false},
        {IMEVENT_FILE_TASK_ID_CHANGED, false}, {IMEVENT_USER_ONLINE_STATUS_FETCHED, false},
    };
    RecordingHandler h("h", &m_log);
    // With the team list check fixed at false, a waiting type can't be delivered at any point in
    // the loop. Events of the waiting rows therefore stay queued, and later rows don't see them in
    // the log.
    m_bus->setGroupGotCheck([] { return false; });
    for (const Row &r : rows) {
        m_log.clear();
        h.subscribeEvent(r.type);
        post(r.type);
        m_bus->dispatchPendingEvents();
        // An empty log means the event was held. The free function that classifies types must give
        // the same answer as the bus's behaviour.
        EXPECT_EQ(m_log.empty(), r.waits) << r.type;
        EXPECT_EQ(IMEventWaitsForCore(r.type), r.waits) << r.type;
    }
}

TEST_F(CIMEventBusTest, MessageEventsWaitForTeamListAndFirstDirectory)
{
    bool groupGot = false;
    bool orgFetched = false;
    int orgAsked = 0;
    m_bus->setGroupGotCheck([&] { return groupGot; });
    // Counts its calls so that the test can later tell a remembered answer from one that was asked
    // for again.
    m_bus->setOrgFetchedCheck([&] {
        ++orgAsked;
        return orgFetched;
    });
    RecordingHandler h("h", &m_log);
    for (IMEVENT_TYPE t : {IMEVENT_NEW_MESSAGE_GOT, IMEVENT_MESSAGE_READED, IMEVENT_MESSAGE_CANCELED,
                           IMEVENT_NEW_MESSAGE_SENT, IMEVENT_ROSTER_ROSTER_ADDED})
        h.subscribeEvent(t);

    post(IMEVENT_NEW_MESSAGE_GOT);    // 0
    post(IMEVENT_ROSTER_ROSTER_ADDED);  // 1
    post(IMEVENT_MESSAGE_READED);     // 2
    post(IMEVENT_NEW_MESSAGE_SENT);   // 3
    // Both conditions are unmet here: 0 and 2 are message events that wait, 1 and 3 are of types
    // that don't.
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));  // later events overtake the waiting ones

    groupGot = true;  // team list in, directory not yet
    post(IMEVENT_MESSAGE_CANCELED);  // 4
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids(), (std::vector<int>{1, 3}));

    orgFetched = true;
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids(), (std::vector<int>{1, 3, 0, 2, 4}));  // in their own order
    EXPECT_TRUE(m_bus->isOrgFetchedLatched());

    // The directory condition held once: a new download does not hold messages back...
    orgFetched = false;
    // An unchanged counter after the pass shows that the bus no longer calls the directory check
    // at all, not merely that it ignores the false answer.
    const int askedBefore = orgAsked;
    post(IMEVENT_NEW_MESSAGE_GOT);  // 5
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids().back(), 5);
    EXPECT_EQ(orgAsked, askedBefore);

    // ...but a team list fetched anew does, every time.
    groupGot = false;
    post(IMEVENT_NEW_MESSAGE_GOT);  // 6
    post(IMEVENT_NEW_MESSAGE_SENT);  // 7
    // Id 6 is held and id 7 passes it, so 7 is last in the log; once the team list is back, 6
    // follows and the queue is empty.
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids().back(), 7);
    groupGot = true;
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids().back(), 6);
    EXPECT_EQ(m_bus->pendingEventCount(), 0);
}

// Messages that wait long get one line saying what the bus waits for; a new wait gets its own.
TEST_F(CIMEventBusTest, LongHeldMessagesAreReportedOnce)
{
    // Time is moved forward by hand, so the edge of the interval can be hit to the millisecond
    // without sleeping.
    kxtest::FakeClock clock;
    bool groupGot = false;
    bool orgFetched = false;
    m_bus->setGroupGotCheck([&] { return groupGot; });
    m_bus->setOrgFetchedCheck([&] { return orgFetched; });
    m_bus->setHoldReportInterval(1000);
    kxtest::MessageCapture capture;
    // Picks the hold reports out of the captured log lines by a fixed piece of their text. No
    // handler is subscribed in this test, as only the reports and the held count matter.
    const auto reports = [&] { return capture.lines().filter(QStringLiteral("held for")); };

    post(IMEVENT_NEW_MESSAGE_GOT);
    post(IMEVENT_MESSAGE_READED);
    m_bus->dispatchPendingEvents();
    // 999 ms is one short of the interval and gives no report; one more millisecond makes 1000,
    // and the next pass reports. Reports are made during a pass, so each step of the clock is
    // followed by one.
    clock.advanceMs(999);
    m_bus->dispatchPendingEvents();
    EXPECT_TRUE(reports().isEmpty());
    clock.advanceMs(1);
    m_bus->dispatchPendingEvents();
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports().first().contains(
        QStringLiteral("2 message events held for 1 s, waiting for the team list and the first "
                       "directory refresh")))
        << reports().first().toStdString();
    // Five more intervals go by without a second line: the report is made once for a wait, not
    // once per interval.
    clock.advanceMs(5000);
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(reports().size(), 1);

    // Delivered, then a new wait: the directory came once, the team list is fetched anew.
    groupGot = true;
    orgFetched = true;
    // Delivering the held messages ends the wait, which lets the next one be timed and reported
    // afresh. This pass also makes the bus remember that the directory came.
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(m_bus->heldEventCount(), 0);
    groupGot = false;
    post(IMEVENT_NEW_MESSAGE_GOT);
    m_bus->dispatchPendingEvents();
    clock.advanceMs(1000);
    m_bus->dispatchPendingEvents();
    ASSERT_EQ(reports().size(), 2);
    // The end of the line is compared because the first report also contains this text, followed
    // by the directory part. The directory check isn't false here, but its condition is met for
    // good, so only the team list may be named.
    EXPECT_TRUE(reports().last().endsWith(QStringLiteral("waiting for the team list")))
        << reports().last().toStdString();
}

TEST_F(CIMEventBusTest, WaitingEventsDoNotUseUpTheBatchLimit)
{
    bool groupGot = false;
    m_bus->setGroupGotCheck([&] { return groupGot; });
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
    h.subscribeEvent(IMEVENT_INPUT_STATUS);
    // 25 held messages are more than the 21 a pass may take. If skipped events counted, the pass
    // would stop before reaching ids 25 to 29.
    for (int i = 0; i < 25; ++i)
        post(IMEVENT_NEW_MESSAGE_GOT);  // 0..24
    for (int i = 0; i < 5; ++i)
        post(IMEVENT_INPUT_STATUS);  // 25..29
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 5);
    EXPECT_EQ(ids(), range(25, 30));
    groupGot = true;
    // The limit applies to the released messages as usual: 21, then the remaining 4.
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 21);
    EXPECT_EQ(m_bus->dispatchPendingEvents(), 4);
    std::vector<int> expected = range(25, 30);
    for (int i : range(0, 25))
        expected.push_back(i);
    EXPECT_EQ(ids(), expected);
}

// Random posts and passes, with the team list coming and going, against one queue walked in
// posting order as the bus's rules describe it: the held messages set apart come back in their
// place.
TEST_F(CIMEventBusTest, HeldMessagesKeepTheirPlaceAgainstASingleQueueModel)
{
    bool groupGot = false;
    m_bus->setGroupGotCheck([&] { return groupGot; });
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
    h.subscribeEvent(IMEVENT_MESSAGE_READED);
    h.subscribeEvent(IMEVENT_INPUT_STATUS);

    struct Queued
    {
        int id;
        bool waits;
    };
    // The model holds the undelivered events in posting order, and expected collects the ids in
    // the order they should be delivered.
    std::vector<Queued> model;
    std::vector<int> expected;
    // The fixed seed makes each run take the same steps, so the step number printed with a failure
    // can be reached again.
    uint32_t seed = 2024;
    // A linear congruential generator that relies on unsigned wrap-around. It uses the upper 16
    // bits, since the low bits of such a generator repeat after short periods.
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int step = 0; step < 3000; ++step) {
        const uint32_t what = next(100);
        // Out of 100, 60 draws post an event, 35 run a pass and 5 switch the team list on or off.
        if (what < 60) {
            const bool waits = next(3) != 0;
            // The id must be read before the post, because creating the event moves the counter
            // on.
            model.push_back({m_nextId, waits});
            post(waits ? (next(2) ? IMEVENT_NEW_MESSAGE_GOT : IMEVENT_MESSAGE_READED)
                       : IMEVENT_INPUT_STATUS);
        } else if (what < 95) {
            int taken = 0;
            auto it = model.begin();
            // Walks the queue from the front: a held event is stepped over and costs nothing of
            // the limit, a free one is taken out and counted. Erasing returns the next element, so
            // the iterator isn't advanced in that branch.
            while (it != model.end() && taken < CIMEventBus::MaxEventsPerPass) {
                if (it->waits && !groupGot) {
                    ++it;
                    continue;
                }
                expected.push_back(it->id);
                it = model.erase(it);
                ++taken;
            }
            EXPECT_EQ(m_bus->dispatchPendingEvents(), taken) << step;
        } else {
            groupGot = !groupGot;
        }
        // Stops at the first difference, as every later step would build on a queue that no longer
        // matches the model.
        ASSERT_EQ(m_bus->pendingEventCount(), int(model.size())) << step;
    }
    // Events still queued after the last step are in neither list, so no final draining pass is
    // needed.
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(*m_deleted, expected);
}

TEST_F(CIMEventBusTest, MissingChecksLetMessagesFlow)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
    // Neither check has been set, and the bus treats an unset check as a condition that is met.
    post(IMEVENT_NEW_MESSAGE_GOT);
    m_bus->dispatchPendingEvents();
    EXPECT_EQ(ids(), std::vector<int>{0});
    EXPECT_FALSE(m_bus->isOrgFetchedLatched());  // only a real directory check latches
}

TEST_F(CIMEventBusTest, HandlerRemovedOrDestroyedDuringDeliveryIsNotCalled)
{
    RecordingHandler first("first", &m_log);
    RecordingHandler second("second", &m_log);
    // Allocated on the heap so that another handler can destroy it in the middle of a delivery.
    auto *third = new RecordingHandler("third", &m_log);
    RecordingHandler fourth("fourth", &m_log);
    for (RecordingHandler *h : {&first, &second, third, &fourth})
        h->subscribeEvent(IMEVENT_GROUP_DISMISSED);
    // Runs for both events. Resetting the pointer makes the second delete act on null, which does
    // nothing; the second removal concerns a handler that is already gone and must be harmless
    // too.
    first.m_onEvent = [&](CIMEvent *) {
        m_bus->removeHandler(&second);
        delete third;
        third = nullptr;
    };
    post(IMEVENT_GROUP_DISMISSED);
    post(IMEVENT_GROUP_DISMISSED);
    m_bus->dispatchPendingEvents();
    // The fourth handler comes after the two that vanish and must still be called, so removal may
    // not upset the walk over the remaining subscribers.
    const std::vector<Delivery> expected = {
        {"first", IMEVENT_GROUP_DISMISSED, 0},
        {"fourth", IMEVENT_GROUP_DISMISSED, 0},
        {"first", IMEVENT_GROUP_DISMISSED, 1},
        {"fourth", IMEVENT_GROUP_DISMISSED, 1},
    };
    EXPECT_EQ(m_log, expected);
}

TEST_F(CIMEventBusTest, HandlerDestroyedBetweenPassesGetsNothing)
{
    auto *window = new RecordingHandler("window", &m_log);
    window->subscribeEvent(IMEVENT_INPUT_STATUS);
    window->subscribeEvent(IMEVENT_CACHE_CHANGED);
    post(IMEVENT_INPUT_STATUS);
    // The first event was posted while the window was still subscribed, so receivers must be
    // settled at delivery and not at posting.
    delete window;
    post(IMEVENT_CACHE_CHANGED);
    m_bus->dispatchPendingEvents();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_deleted->size(), 2u);
}

TEST_F(CIMEventBusTest, TimerDeliversEventsPostedBeforeStart)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_ORG_REFRESH);
    EXPECT_EQ(m_bus->dispatchInterval(), CIMEventBus::DefaultIntervalMs);
    EXPECT_EQ(CIMEventBus::DefaultIntervalMs, 200);
    // 25 events are more than one pass takes, so the timer has to fire at least twice.
    for (int i = 0; i < 25; ++i)
        post(IMEVENT_ORG_REFRESH);
    m_bus->setDispatchInterval(1);
    // Held until the bus is started: the interval starts no timer.
    EXPECT_FALSE(m_bus->isStarted());
    // Runs whatever was queued for the event loop, so a delivery scheduled by posting or by
    // setting the interval would show up here.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_log.empty());
    m_bus->startEventBus();
    m_bus->startEventBus();  // a second start changes nothing
    EXPECT_TRUE(m_bus->isStarted());
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_log.size() == 25; }));
    EXPECT_EQ(ids(), range(0, 25));
}

TEST_F(CIMEventBusTest, PostingFromManyThreadsKeepsEachThreadsOrder)
{
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_SEARCH_RESULT);
    const int threads = 4;
    const int perThread = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Workers build their events themselves instead of using the fixture's helper, whose id
        // counter isn't synchronized. The id carries the thread and its own count: thread 2 with i
        // = 36 gives 2036.
        workers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i)
                m_bus->postEvent(new CountedEvent(IMEVENT_SEARCH_RESULT, t * 1000 + i, m_deleted));
        });
    }
    // The bus starts while workers may still be posting, so posts and passes can overlap.
    m_bus->setDispatchInterval(1);
    m_bus->startEventBus();
    // Joined before the assertion below, which may leave the function: destroying a joinable
    // thread would end the program.
    for (std::thread &w : workers)
        w.join();
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_log.size() == size_t(threads * perThread); }));
    // Starts at -1 so that count 0 passes the strict comparison. Id 2036 splits into thread 2 and
    // count 36; threads may interleave freely, but within one thread the counts must rise.
    std::vector<int> last(threads, -1);
    for (const Delivery &d : m_log) {
        const int t = d.id / 1000;
        EXPECT_GT(d.id % 1000, last[t]);
        last[t] = d.id % 1000;
    }
    EXPECT_EQ(m_deleted->size(), size_t(threads * perThread));
}

TEST_F(CIMEventBusTest, BusCreatedByAWorkerDeliversOnTheGuiThread)
{
    // Drops the bus made in SetUp, so that the worker's call is the one that creates it. The
    // fixture's pointer is stale from here until it is fetched again below.
    CIMEventBus::Release();
    CIMEventBus *created = nullptr;
    std::thread([&] { created = CIMEventBus::GetInstance(); }).join();
    m_bus = CIMEventBus::GetInstance();
    ASSERT_EQ(created, m_bus);
    // The bus must belong to the application's thread, not to its creator: the worker has ended,
    // and a timer needs a thread with a running event loop.
    EXPECT_EQ(m_bus->thread(), QCoreApplication::instance()->thread());
    RecordingHandler h("h", &m_log);
    h.subscribeEvent(IMEVENT_ROLE);
    post(IMEVENT_ROLE);
    m_bus->setDispatchInterval(1);
    m_bus->startEventBus();
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_log.size() == 1; }));
}

TEST_F(CIMEventBusTest, ReleaseDeletesQueuedEventsAndHandlersOutliveTheBus)
{
    auto *h = new RecordingHandler("h", &m_log);
    h->subscribeEvent(IMEVENT_ROLE);
    post(IMEVENT_ROLE);
    // This event has no subscriber; both queued events must be deleted on release, with or without
    // one.
    post(IMEVENT_ZEV);
    CIMEventBus::Release();
    EXPECT_EQ(m_deleted->size(), 2u);
    // Asks without creating; GetInstance would make a new bus and defeat the check.
    EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr);
    delete h;  // must not bring a bus back
    EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr);
}

TEST(CIMEvents, TypesDefaultsAndIndependentCopies)
{
    CIMCmdErrorEvent error;
    EXPECT_EQ(error.GetEventType(), IMEVENT_CMD_ERROR);
    EXPECT_EQ(error.GetEventType(), 1);
    EXPECT_EQ(error.getCommandId(), 0);
    EXPECT_EQ(error.getErrorCode(), 0);
    EXPECT_EQ(error.getCommandType(), 0);
    EXPECT_TRUE(error.getErrorMsg().empty());
    EXPECT_TRUE(error.getUserParam().empty());
    error.setCommandId(7);
    error.setErrorCode(1000);
    error.setErrorMsg("timeout");
    error.setCommandType(3);
    error.setUserParam("caller");
    // The copy is changed after it is made, and the original must keep its own text.
    CIMCmdErrorEvent copy(error);
    copy.setErrorMsg("other");
    EXPECT_EQ(error.getErrorMsg(), "timeout");
    EXPECT_EQ(copy.getUserParam(), "caller");
    EXPECT_EQ(copy.getCommandId(), 7);

    CIMAlertCmdErrorEvent alert;
    EXPECT_EQ(alert.GetEventType(), IMEVENT_ALERT_CMD_ERROR);
    alert.setErrorMsg("shown");
    CIMAlertCmdErrorEvent assigned;
    assigned = alert;
    EXPECT_EQ(assigned.getErrorMsg(), "shown");

    CIMBaseEvent base(IMEVENT_LOGIN_RESULT);
    // Plain numbers are compared here and below so that renumbering the enumeration is noticed.
    EXPECT_EQ(base.GetEventType(), 50);
    EXPECT_EQ(base.getErrorCode(), 0);
    EXPECT_TRUE(base.getMessage().empty());
    EXPECT_EQ(CIMEvent().GetEventType(), IMEVENT_NONE);
    // Two names share one value, so code that looks at the event type can't tell them apart.
    EXPECT_EQ(IMEVENT_ROSTER_ROSTER_REMOVED, IMEVENT_ROSTER_ROSTER_BLACKED);
    EXPECT_EQ(IMEVENT_SN_ICON_GOT, 1215);
}
