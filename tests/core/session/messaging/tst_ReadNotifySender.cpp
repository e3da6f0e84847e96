// The read-notice queue and its batch interval, on a fake clock.
#include "KxTestSupport.h"
#include "session/messaging/CIMMsgReadNotifySender.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Drives the queue by hand: a test adds ids per conversation, moves the fake clock and calls
// timerSendMsgReadedNotify itself. The callback given to the queue's constructor records what goes
// out in sent, which the tests read back. Member order matters here, as the clock and sent are
// built before the queue and destroyed after it.
class ReadNotifySenderTest : public ::testing::Test
{
protected:
    ReadNotifySenderTest()
        : queue([this](const QString &conversation, QList<QString> &ids) {
            sent.emplace_back(conversation, QStringList(ids));
            return static_cast<int>(sent.size());
        })
    {
    }

    void add(const QString &conversation, QList<QString> ids)
    {
        queue.AddReadedNotifyMsg(conversation, ids);
    }

    kxtest::FakeClock clock;
    std::vector<std::pair<QString, QStringList>> sent;
    CIMMsgReadNotifySender queue;
};

} // namespace

TEST_F(ReadNotifySenderTest, oneConversationQueuedTwiceGoesOutAsOneNoticeInOrder)
{
    add("bob", {"m1"});
    add("team1", {"t1"});
    add("bob", {"m2", "m3"});
    QStringList ids;
    // Looking the ids up does not take them out: the same three are still sent below.
    ASSERT_TRUE(queue.getMsgsByJID("bob", ids));
    EXPECT_EQ(ids, QStringList({"m1", "m2", "m3"}));

    queue.timerSendMsgReadedNotify();
    ASSERT_EQ(sent.size(), 2u);
    // bob keeps the place of his first add, although his last ids came after team1's.
    EXPECT_EQ(sent[0].first, "bob");
    EXPECT_EQ(sent[0].second, QStringList({"m1", "m2", "m3"}));
    EXPECT_EQ(sent[1].first, "team1");
    EXPECT_EQ(queue.queuedCount(), 0);
    EXPECT_FALSE(queue.getMsgsByJID("bob", ids));
}

TEST_F(ReadNotifySenderTest, batchWaitsMoreThanTwoSecondsSinceTheLastOne)
{
    queue.timerSendMsgReadedNotify(); // an empty batch also sets the time
    add("bob", {"m1"});
    // Exactly 2000 ms is still too early; 2001 ms sends, and the waiting batch is kept meanwhile.
    clock.advanceMs(2000);
    queue.timerSendMsgReadedNotify();
    EXPECT_TRUE(sent.empty());
    clock.advanceMs(1);
    queue.timerSendMsgReadedNotify();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ReadNotifySenderTest, clockGoingBackDelaysByOneIntervalNotByTheJump)
{
    queue.timerSendMsgReadedNotify();
    add("bob", {"m1"});
    // The elapsed time is now negative; the next call sends nothing but restarts the interval from
    // the new time.
    clock.setDateTime(clock.currentDateTime().addDays(-1));
    queue.timerSendMsgReadedNotify();
    EXPECT_TRUE(sent.empty());
    clock.advanceMs(2001);
    queue.timerSendMsgReadedNotify();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ReadNotifySenderTest, removedConversationIsNotSent)
{
    add("bob", {"m1"});
    add("carol", {"c1"});
    queue.removeByJID("bob");
    queue.removeByJID("nobody");
    queue.timerSendMsgReadedNotify();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "carol");
}
