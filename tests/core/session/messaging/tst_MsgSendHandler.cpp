// The send handler against the real dispatcher: answers and time-outs arrive as the session
// would hand them over, matched to the sending list by the command's sequence number.
#include "FakeMessageHistory.h"
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "runtime/IIMEventHandler.h"
#include "session/command/CIMCommandHandler.h"
#include "session/messages/CMessageObj.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CKxMsgSendingList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the values out of each event, so tests can check them after dispatch without relying on
// the event or its item still existing.
class EventCollector : public IIMEventHandler
{
public:
    void HandleEvent(CIMEvent *event) override
    {
        if (auto *sent = dynamic_cast<CIMNewMessageSentEvent *>(event)) {
            Sent s;
            s.error = sent->getErrorCode();
            s.localId = sent->getLocalMsgID();
            s.serverId = sent->getMessageID();
            s.commandId = static_cast<int>(sent->getCommandID());
            // A failed send may report no item at all, so the pointer is tested before its fields
            // are read.
            if (CMessageItem *item = sent->getMessageItem()) {
                s.hasItem = true;
                s.itemState = item->m_nMsgState;
                s.itemBody = item->m_strBody;
            }
            sents.push_back(s);
        } else if (auto *canceled = dynamic_cast<CIMMessageCanceledEvent *>(event)) {
            canceledIds.push_back(canceled->getMessageItem()->m_strMsgID);
        }
    }

    struct Sent
    {
        // Differs from both codes used here, 0 for sent and 1 for failed, so an unset record
        // cannot pass as either.
        int error = -1;
        std::string localId;
        std::string serverId;
        int commandId = 0;
        bool hasItem = false;
        int itemState = 0;
        QString itemBody;
    };
    std::vector<Sent> sents;
    QStringList canceledIds;
};

class MsgSendHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dispatcher = CIMCommandHandler::GetInstance();
        bus = CIMEventBus::GetInstance();
        bus->subscribeEvent(&events, 701);
        bus->subscribeEvent(&events, 707);
        // The list is shared through a static setter, not owned by a handler. It points at a
        // member of this fixture, so TearDown has to clear it before the next test builds its own.
        CIMMsgSendHandler::setSendingList(&sending);
        handler = std::make_unique<CIMMsgSendHandler>();
    }
    void TearDown() override
    {
        handler.reset();
        CIMMsgSendHandler::setSendingList(nullptr);
        bus->removeHandler(&events);
        KxCore::shutdown();
    }

    // A message the client stored under its local id before sending it.
    void storeSending(const QString &localId)
    {
        CMessageItem item;
        item.m_strMsgID = localId;
        item.m_strBody = "hello";
        item.m_nMsgState = MSG_STATE_SENDING;
        history.addMessageHistory(item);
    }
    // Returns the sequence number of the command. It does not touch the sending list: a test that
    // wants the answer matched must add the entry itself, as the client does after sending.
    int sendText(const QString &to, const QString &text)
    {
        CMessageTextObj obj;
        obj.setText(text.toStdString());
        QList<CMessageObj *> objects { &obj };
        QStringList mentions;
        return handler->sendChatMessage(to, objects, "p2p", mentions);
    }
    // Hands the dispatcher a reply as it would come from the server, with msgJson pasted in as raw
    // JSON. The outcome is only queued as an event, so deliver must follow before the collector is
    // checked.
    void answer(int sq, const std::string &msgJson)
    {
        const std::string text = R"({"sid":"talk","cid":"sendMsg","sq":)" + std::to_string(sq)
            + R"(,"data":{"msg":)" + msgJson + "}}";
        dispatcher->SLOT_CmdJsonDataReaded(text);
    }
    void deliver() { bus->dispatchPendingEvents(); }

    // Time moves only when a test advances it, so time-outs need no real waiting.
    kxtest::FakeClock clock;
    CIMCommandHandler *dispatcher = nullptr;
    CIMEventBus *bus = nullptr;
    EventCollector events;
    FakeMessageHistory history;
    CKxMsgSendingList sending;
    std::unique_ptr<CIMMsgSendHandler> handler;
};

} // namespace

TEST_F(MsgSendHandlerTest, answerMarksTheMatchingMessageSentUnderTheServerId)
{
    storeSending("local-1");
    storeSending("local-2");
    const int first = sendText("bob", "one");
    const int second = sendText("bob", "two");
    ASSERT_GT(first, 0);
    ASSERT_NE(first, second);
    EXPECT_TRUE(dispatcher->isCommandPending(first));
    // The entries tie each sequence number to a local id. Without them the answer could not be
    // traced to a stored message.
    sending.AddItem("local-1", first);
    sending.AddItem("local-2", second);

    // Answers may come in any order; each finds its own message by its sequence.
    answer(second, R"({"mid":"srv-2","type":1,"subType":1,"fId":"me","toId":"bob","body":"two"})");
    deliver();
    ASSERT_EQ(events.sents.size(), 1u);
    EXPECT_EQ(events.sents[0].error, 0);
    EXPECT_EQ(events.sents[0].localId, "local-2");
    EXPECT_EQ(events.sents[0].serverId, "srv-2");
    EXPECT_EQ(events.sents[0].commandId, second);
    EXPECT_TRUE(events.sents[0].hasItem);
    EXPECT_EQ(events.sents[0].itemState, MSG_STATE_SENT);
    // The stored message changes its key from local-2 to srv-2, so later notices that use the
    // server's id will find it.
    EXPECT_TRUE(history.items.contains("srv-2"));
    EXPECT_FALSE(history.items.contains("local-2"));
    CKxMessageSendingItem entry;
    // Only the answered entry leaves the list; local-1 is still waiting for its own answer.
    EXPECT_FALSE(sending.FindByLocalMsgID("local-2", entry));
    EXPECT_TRUE(sending.FindByLocalMsgID("local-1", entry));
    EXPECT_FALSE(dispatcher->isCommandPending(second));
}

TEST_F(MsgSendHandlerTest, timeOutMarksTheMessageFailed)
{
    storeSending("local-1");
    // The limit is set before sending, so this command gets it. Advancing 51 ms then passes the 50
    // ms limit, and the tick reports one expired command.
    dispatcher->setCommandTimeout(50);
    const int id = sendText("bob", "one");
    sending.AddItem("local-1", id);
    clock.advanceMs(51);
    EXPECT_EQ(dispatcher->runTick(), 1);
    deliver();
    ASSERT_EQ(events.sents.size(), 1u);
    EXPECT_EQ(events.sents[0].error, 1);
    EXPECT_EQ(events.sents[0].localId, "local-1");
    // The server did not answer, so there is no server id and the event carries no item. The
    // failure is recorded on the stored message, which keeps its local id.
    EXPECT_TRUE(events.sents[0].serverId.empty());
    EXPECT_FALSE(events.sents[0].hasItem);
    EXPECT_EQ(history.items.value("local-1").m_nMsgState, MSG_STATE_FAILED);
    CKxMessageSendingItem entry;
    EXPECT_FALSE(sending.FindByLocalMsgID("local-1", entry));
}

// No entry is added to the sending list here. The failure is reported all the same, with an empty
// local id, so whoever handles the event must not count on having one.
TEST_F(MsgSendHandlerTest, serverErrorWithoutEntryStillReportsTheFailure)
{
    const int id = sendText("bob", "one");
    dispatcher->SLOT_CmdJsonDataReaded(R"({"sid":"talk","cid":"sendMsg","sq":)"
        + std::to_string(id) + R"(,"err":{"code":5,"msg":"no"}})");
    deliver();
    ASSERT_EQ(events.sents.size(), 1u);
    EXPECT_EQ(events.sents[0].error, 1);
    EXPECT_TRUE(events.sents[0].localId.empty());
}

TEST_F(MsgSendHandlerTest, answersThatChangeNothing)
{
    storeSending("local-1");
    // No entry any more: the message was removed from the list before its answer came.
    const int late = sendText("bob", "one");
    // A successful answer without an entry is silent, unlike an error without one, which is still
    // announced.
    answer(late, R"({"mid":"srv-1","type":1,"subType":1,"body":"one"})");
    // An answer without a readable message keeps the entry.
    const int unreadable = sendText("bob", "two");
    sending.AddItem("local-1", unreadable);
    // The msg field is a text where an object is expected. The entry stays and the message remains
    // in the sending state, so nothing is reported as sent or failed.
    dispatcher->SLOT_CmdJsonDataReaded(R"({"sid":"talk","cid":"sendMsg","sq":)"
        + std::to_string(unreadable) + R"(,"data":{"msg":"text"}})");
    deliver();
    EXPECT_TRUE(events.sents.empty());
    EXPECT_EQ(history.items.value("local-1").m_nMsgState, MSG_STATE_SENDING);
    CKxMessageSendingItem entry;
    EXPECT_TRUE(sending.FindByLocalMsgID("local-1", entry));
}

TEST_F(MsgSendHandlerTest, onlineFileNoticeTakesLocalIdAndContentFromTheCallerText)
{
    storeSending("local-f");
    QStringList tasks { "task-1" };
    // No list entry is needed for this kind of message. The caller's text is split at the
    // separator: "local-f" is the local id and {"done":1} is the content to store.
    const int id = handler->sendOnlineFileMsg(
        "bob", tasks, CIMMsgSendHandler::ONLINE_FILE_FINISH, "local-f_&&_{\"done\":1}");
    answer(id, R"({"mid":"srv-f","type":3,"subType":100,"body":{"taskIds":["task-1"]}})");
    // Without the separator the answer changes nothing.
    const int plain = handler->sendOnlineFileMsg(
        "bob", tasks, CIMMsgSendHandler::ONLINE_FILE_CANCEL, "no-separator");
    answer(plain, R"({"mid":"srv-g","type":3,"subType":101,"body":{}})");
    deliver();
    ASSERT_EQ(events.sents.size(), 1u);
    EXPECT_EQ(events.sents[0].localId, "local-f");
    EXPECT_EQ(events.sents[0].serverId, "srv-f");
    // The stored body is the caller's part of the text, not the taskIds object that came back in
    // the answer.
    EXPECT_EQ(history.items.value("srv-f").m_strBody, "{\"done\":1}");
    EXPECT_EQ(history.items.value("srv-f").m_nMsgState, MSG_STATE_SENT);
}

TEST_F(MsgSendHandlerTest, recallMarksHeldMessagesAndSkipsUnknownIds)
{
    CMessageItem held;
    held.m_strMsgID = "m1";
    history.addMessageHistory(held);
    QList<QString> ids { "m1", "unknown" };
    // The recall is applied locally as soon as it is sent; no answer is supplied before the
    // checks. The unknown id causes no event and does not hold back m1.
    EXPECT_GT(handler->sendCancelMsg("bob", ids, "p2p"), 0);
    deliver();
    EXPECT_EQ(events.canceledIds, QStringList({ "m1" }));
    EXPECT_EQ(history.items.value("m1").m_nCancelFlag, 1);
    // Recalls by the user are recorded apart from those made by a message's sender, so the history
    // can tell the two cases apart.
    EXPECT_EQ(history.recalledByMe, QStringList({ "m1" }));
}

TEST_F(MsgSendHandlerTest, receiptNeedsTransferIds)
{
    // With no transfer ids there is nothing to acknowledge, so 0 is returned in place of a command
    // id. One id is enough for a command that is sent and stays pending.
    EXPECT_EQ(handler->sendMsgReceipt("talk", "offMsg", 17, {}), 0);
    const int id = handler->sendMsgReceipt("talk", "offMsg", 17, { "t1" });
    EXPECT_GT(id, 0);
    EXPECT_TRUE(dispatcher->isCommandPending(id));
}
