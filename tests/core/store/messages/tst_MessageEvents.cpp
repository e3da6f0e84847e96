/*
 * Fixes the numbers, the starting values and the ownership rules of the message events. Four event
 * types own a single CMessageItem and free it, while those holding lists are copied by value.
 * Freeing is observed through the shared buffer of a QString, so no test has to touch a freed
 * item. The last test sends an event through the bus, where a handler must be subscribed before
 * dispatch and must read what it needs during delivery.
 */
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "store/messages/CIMMessageEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// A text shared with an item: once the item is freed, the probe holds its text alone.
struct Probe
{
    // Allocated at run time on purpose: a static string literal is not reference counted and would
    // never report itself detached.
    QString text = QString::fromLatin1("probe");
    CMessageItem *item()
    {
        auto *item = new CMessageItem();
        // The assignment shares the buffer instead of copying it, so two strings refer to it until
        // the item is deleted.
        item->m_strBody = text;
        return item;
    }
    // Also true before item() was called, so a false result has to be seen first for a later true
    // to prove anything.
    bool itemFreed() const { return text.isDetached(); }
};

// Takes one event type through the life of its item: none, set, set again, replaced, and freed
// with the event.
template <typename Event> void expectOwnsItsItem()
{
    // Two events holding the same raw pointer would both delete it, so copying has to fail at
    // compile time.
    static_assert(!std::is_copy_constructible<Event>::value, "an owning event is not copied");
    static_assert(!std::is_copy_assignable<Event>::value, "an owning event is not assigned");
    Probe first;
    Probe second;
    {
        Event event;
        EXPECT_EQ(event.getMessageItem(), nullptr);
        CMessageItem *item = first.item();
        event.setMessageItem(item);
        // A setter that deletes the old item without comparing pointers would keep a dangling one
        // here.
        event.setMessageItem(item);
        EXPECT_FALSE(first.itemFreed()) << "setting the same item again keeps it";
        event.setMessageItem(second.item());
        EXPECT_TRUE(first.itemFreed()) << "an item replaced is freed";
        EXPECT_FALSE(second.itemFreed());
    }
    EXPECT_TRUE(second.itemFreed()) << "the event frees its item";
    {
        // Destroying an event that never received an item must work too.
        Event empty;
    }
}

class Receiver : public CIMEventHandler
{
public:
    void HandleEvent(CIMEvent *pEvent) override
    {
        // The cast is unchecked, so this handler may subscribe only to the number of
        // CIMNewMessageGotEvent.
        auto *got = static_cast<CIMNewMessageGotEvent *>(pEvent);
        ids << QString::fromStdString(got->getMessageID());
        // A copy of its own, so that the item's text is not kept shared.
        bodies.push_back(
            got->getMessageItem() ? got->getMessageItem()->m_strBody.toStdString() : std::string());
    }
    QStringList ids;
    std::vector<std::string> bodies;
};

} // namespace

TEST(MessageEvents, NumbersAndEmptyFields)
{
    EXPECT_EQ(CIMNewMessageGotEvent().GetEventType(), 700);
    EXPECT_EQ(CIMNewMessageSentEvent().GetEventType(), 701);
    EXPECT_EQ(CIMMessageFileSentEvent().GetEventType(), 702);
    EXPECT_EQ(CIMMessageFileDownloadedEvent().GetEventType(), 703);
    EXPECT_EQ(CIMVibrateGotEvent().GetEventType(), 704);
    EXPECT_EQ(CIMMessageReadedEvent().GetEventType(), 705);
    EXPECT_EQ(CIMMessageReadedMineEvent().GetEventType(), 706);
    EXPECT_EQ(CIMMessageCanceledEvent().GetEventType(), 707);
    EXPECT_EQ(CIMRoamMsgCountsEvent().GetEventType(), 708);
    EXPECT_EQ(CIMRoamMsgListGotEvent().GetEventType(), 709);
    EXPECT_EQ(CIMFileTaskIDChangedEvent().GetEventType(), 710);

    CIMNewMessageSentEvent sent;
    EXPECT_EQ(sent.getErrorCode(), 0);
    EXPECT_EQ(sent.getCommandID(), 0u);
    EXPECT_TRUE(sent.getLocalMsgID().empty());
    // 4000000000 lies above 2147483647, the largest signed 32-bit value.
    sent.setCommandID(4000000000u);
    EXPECT_EQ(sent.getCommandID(), 4000000000u) << "command ids are unsigned 32-bit";
    CIMMessageFileDownloadedEvent downloaded;
    EXPECT_TRUE(downloaded.getFilePath().isEmpty());
    EXPECT_EQ(downloaded.getFileType(), 0);
    EXPECT_EQ(CIMFileTaskIDChangedEvent().getFileType(), CIMFileTaskIDChangedEvent::MSG_FILE_IMAGE);
}

TEST(MessageEvents, OwningEventsFreeTheirItemOnce)
{
    expectOwnsItsItem<CIMNewMessageGotEvent>();
    expectOwnsItsItem<CIMNewMessageSentEvent>();
    expectOwnsItsItem<CIMMessageReadedEvent>();
    expectOwnsItsItem<CIMMessageCanceledEvent>();
}

TEST(MessageEvents, CopyingEventsCopyTheirLists)
{
    CIMRoamMsgListGotEvent page;
    CMessageItem item;
    item.m_strMsgID = "m1";
    page.AddMessageItem(item);
    // The event took its own copy, so this change must not reach the entry already added.
    item.m_strMsgID = "changed";
    page.setCommandID(5);
    CIMRoamMsgListGotEvent copy(page);
    // The edit and the extra entry must stay in the copy: page keeps one item, still named m1.
    copy.getMsgItems().first().m_strMsgID = "copy";
    copy.AddMessageItem(item);
    EXPECT_EQ(page.getMsgItems().size(), 1);
    EXPECT_EQ(page.getMsgItems().first().m_strMsgID, "m1");
    EXPECT_EQ(copy.getCommandID(), 5);

    CIMMessageFileSentEvent files;
    // getFiles hands out the event's own list, so appending to it changes the event.
    files.getFiles().append({ "/tmp/a.png", "t1", 0 });
    files.setMsgID("m");
    CIMMessageFileSentEvent filesCopy;
    // Assignment to an existing event is tried here, as opposed to the copy constructor used
    // above.
    filesCopy = files;
    filesCopy.getFiles().first().strFileId = "t2";
    EXPECT_EQ(files.getFiles().first().strFileId, "t1");
    EXPECT_EQ(filesCopy.getMsgID(), "m");

    CIMMessageReadedMineEvent mine;
    mine.setMessageIDs({ "a" });
    CIMMessageReadedMineEvent mineCopy(mine);
    EXPECT_EQ(mineCopy.getMessageIDs(), (QStringList { "a" }));
}

TEST(MessageEvents, TheBusDeliversAndFreesAnOwningEvent)
{
    Receiver receiver;
    receiver.subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
    Probe probe;
    // Created with new because the bus deletes the event after delivery, and the item goes with
    // it.
    auto *event = new CIMNewMessageGotEvent();
    event->setMessageID("m7");
    event->setMessageItem(probe.item());
    CIMEventBus::GetInstance()->postEvent(event);
    // Posting only queues the event; the handler runs inside this call, which returns the number
    // delivered.
    EXPECT_EQ(CIMEventBus::GetInstance()->dispatchPendingEvents(), 1);
    EXPECT_TRUE(probe.itemFreed());
    EXPECT_EQ(receiver.ids, (QStringList { "m7" }));
    EXPECT_EQ(receiver.bodies, (std::vector<std::string> { "probe" }));
    // The bus is a process-wide instance, so it is dropped here to keep this test's state out of
    // others.
    CIMEventBus::Release();
}
