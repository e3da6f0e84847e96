// One signed-in core against the in-process local server: messages pushed live and kept while
// offline reach the account's real history once, are acknowledged, and sent ones are matched.
#include "../signin/SigninFixture.h"
#include "models/hub/CIMModels.h"
#include "session/messages/CMessageObj.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CIMMessageModel.h"

#include <QJsonArray>

using namespace signintest;

namespace {

// Collects what the client announces: the ids of messages that arrived and the error codes of
// messages sent. Subscribing happens in the constructor, so events dispatched before the object
// exists are missed; that is why the fixture creates it in SetUp, ahead of any sign-in.
class MessageEvents : public CIMEventHandler
{
public:
    MessageEvents()
    {
        subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
        subscribeEvent(IMEVENT_NEW_MESSAGE_SENT);
    }
    void HandleEvent(CIMEvent *event) override
    {
        if (auto *gotEvent = dynamic_cast<CIMNewMessageGotEvent *>(event))
            got << gotEvent->getMessageItem()->m_strMsgID;
        else if (auto *sent = dynamic_cast<CIMNewMessageSentEvent *>(event))
            sentErrors << sent->getErrorCode();
    }
    QStringList got;
    QList<int> sentErrors;
};

class MessagingEndToEnd : public SigninTest
{
protected:
    void SetUp() override
    {
        SigninTest::SetUp();
        messages = std::make_unique<MessageEvents>();
    }
    void TearDown() override
    {
        // The collector goes before the base fixture is torn down, the reverse of SetUp, so it
        // does not outlive what the base built.
        messages.reset();
        SigninTest::TearDown();
    }
    // Puts a message into the server as bob, without any client of his. The returned id is the one
    // the server assigned, and the tests use it to find the message in events and in the history.
    QString sendFromBob(const QString &text)
    {
        const QJsonObject stored = server->messages().send("bob",
            QJsonObject { { "type", 1 }, { "subType", 1 }, { "scene", "p2p" }, { "toId", "alice" },
                { "body", text } });
        return stored.value("mid").toString();
    }
    CMessageHistoryManager *history()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }
    // Waits until the history holds the message, since the push arrives asynchronously. A true
    // result says nothing about the event, so tests still call drainEvents before looking at the
    // collector.
    bool stored(const QString &mid)
    {
        return kxtest::waitUntil([&] { return history()->checkMessageHistoryExist(mid); });
    }

    std::unique_ptr<MessageEvents> messages;
};

} // namespace

TEST_F(MessagingEndToEnd, livePushIsStoredOnceAndAcknowledged)
{
    loginAlice();
    const QString mid = sendFromBob("hello alice");
    ASSERT_TRUE(stored(mid));
    // The queue empties only when the receipt reaches the server, which can be later than the
    // write to the history, so it needs a wait of its own.
    ASSERT_TRUE(kxtest::waitUntil([&] { return server->messages().queuedCount("alice") == 0; }));
    drainEvents();
    EXPECT_EQ(messages->got, QStringList({ mid }));
    // The caller owns the returned item, hence the unique_ptr.
    std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(mid));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_strFromJID, "bob");
    EXPECT_EQ(item->m_strBody, "hello alice");
}

TEST_F(MessagingEndToEnd, keptMessagesArriveAtSignInAndAgainOnlyWhenNotAcknowledged)
{
    // The server runs but alice is not signed in yet, so both messages are queued for her.
    startServer();
    const QString first = sendFromBob("while away 1");
    const QString second = sendFromBob("while away 2");
    EXPECT_EQ(server->messages().queuedCount("alice"), 2);
    // The receipts are swallowed: the server keeps both and sends them again next time.
    server->setCommandReply("talk", "msg", QJsonObject());
    loginAlice();
    ASSERT_TRUE(stored(first));
    ASSERT_TRUE(stored(second));
    drainEvents();
    EXPECT_EQ(messages->got, QStringList({ first, second }));
    EXPECT_EQ(server->messages().queuedCount("alice"), 2);

    // Receipts must work again before the connection is dropped; otherwise those for the second
    // delivery could be swallowed too and the queue would stay at 2.
    server->clearCommandReplies();
    server->dropAll();
    ASSERT_TRUE(driveReconnectsUntil([&] {
        drainEvents();
        return server->messages().queuedCount("alice") == 0;
    }));
    drainEvents();
    // Both messages came a second time, yet the list still has two entries: an id already in the
    // history is acknowledged but not announced again.
    EXPECT_EQ(messages->got, QStringList({ first, second }));
}

TEST_F(MessagingEndToEnd, sentMessageIsMatchedAndKeptForTheOfflineReceiver)
{
    loginAlice();
    CMessageItem local;
    local.m_strMsgID = "local-1";
    local.m_strFromJID = "alice";
    local.m_strToJID = "bob";
    local.m_strBody = "hi bob";
    // The answer renames this stored copy, so it has to exist under its local id before the
    // message is sent.
    history()->addMessageHistory(&local);

    CMessageTextObj text;
    text.setText("hi bob");
    QList<CMessageObj *> objects { &text };
    QStringList mentions;
    const int id = CIMBussHandlers::GetInstance()->GetMsgSendHandler()->sendChatMessage(
        "bob", objects, "p2p", mentions);
    // The sequence number is known only after sending. The entry must be in the list before the
    // answer is handled, and no events are processed between the two calls.
    CIMModels::GetInstance()->GetMessageModel()->getSendingMsgs()->AddItem("local-1", id);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        drainEvents();
        return !messages->sentErrors.isEmpty();
    }));
    EXPECT_EQ(messages->sentErrors, QList<int>({ 0 }));
    ASSERT_EQ(server->messages().log().size(), 1);
    const QString serverId = server->messages().log().first().value("mid").toString();
    std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(serverId));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_nMsgState, MSG_STATE_SENT);
    // The copy was moved to the server's id, not duplicated: looking up local-1 now finds nothing.
    EXPECT_FALSE(history()->checkMessageHistoryExist("local-1"));
    EXPECT_EQ(server->messages().queuedCount("bob"), 1);
}

TEST_F(MessagingEndToEnd, recallAppliesFromItsSenderOnly)
{
    loginAlice();
    const QString mid = sendFromBob("to be recalled");
    ASSERT_TRUE(stored(mid));
    const QJsonObject recallBody { { "mids", QJsonArray { mid } } };
    // The server names the real sender: a third user cannot recall bob's message.
    server->messages().send("carol",
        QJsonObject { { "type", 3 }, { "subType", 2 }, { "scene", "p2p" }, { "toId", "alice" },
            { "body", recallBody } });
    // Once the queue is empty, carol's notice has been received and acknowledged. Without this
    // wait the flag could be 0 just because the notice had not arrived.
    ASSERT_TRUE(kxtest::waitUntil([&] { return server->messages().queuedCount("alice") == 0; }));
    drainEvents();
    std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(mid));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_nCancelFlag, 0);

    server->messages().send("bob",
        QJsonObject { { "type", 3 }, { "subType", 2 }, { "scene", "p2p" }, { "toId", "alice" },
            { "body", recallBody } });
    ASSERT_TRUE(kxtest::waitUntil([&] {
        // Each pass reads the item afresh, because an item fetched before the recall would not
        // show the new flag.
        std::unique_ptr<CMessageItem> now(history()->getMessageHistoryItem(mid));
        return now && now->m_nCancelFlag == 1;
    }));
}
