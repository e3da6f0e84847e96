// Chat between signed-in cores, each in its own process (kx-testpeer), through the local server
// in this process: delivery once, receipts, read notices, recalls, messages kept while the
// receiver is away, a forged recall, and the roamed history over HTTPS.
#include "KxPeerServer.h"
#include "LocalMessageRouter.h"
#include "LocalRoamingService.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using kxtest::TestPeer;

namespace {


// An empty id matches every event of the type. A line without an "event" field reads as 0, so it
// cannot pass for one of the numbered events the tests look for.
bool isEvent(const QJsonObject &line, int type, const QString &id = QString())
{
    return line.value("event").toInt() == type && (id.isEmpty() || line.value("id").toString() == id);
}

int eventCount(const TestPeer *peer, int type, const QString &id = QString())
{
    int n = 0;
    // Counts only the lines received so far and does not wait. A count that must stay at 0 or 1
    // therefore means something only after a later event has been seen to arrive.
    for (const QJsonObject &line : peer->lines())
        n += isEvent(line, type, id);
    return n;
}

// Each test gets its own fixture object and with it a freshly started server, so queues, logs and
// canned replies do not carry over from one test to the next.
class ChatPeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(kxtest::kPeerFixture, &error)) << error.toStdString();
    }

    TestPeer *signIn(const char *user, const QString &root = QString())
    {
        return server.signIn(user, QString::fromLatin1(user) + "-pass", root);
    }

    // Sends a text and waits for the server's answer; returns the server's message id.
    static QString sendText(TestPeer *from, const char *to, const QString &text)
    {
        // The direct answer to "send" carries only the local id. The server's id comes later in
        // event 701, which is matched by that local id so that an earlier send's answer is not
        // taken for this one.
        const QJsonObject sent = from->call(kxtest::peerCommand("send", { { "to", to }, { "text", text } }));
        const QString localId = sent.value("localId").toString();
        const QJsonObject done = from->waitFor([&](const QJsonObject &line) {
            return isEvent(line, 701) && line.value("localId").toString() == localId;
        });
        // The default of -1 makes a missing code fail instead of reading as success. The check
        // does not stop the test, so after a failure the returned id may be empty.
        EXPECT_EQ(done.value("code").toInt(-1), 0) << text.toStdString();
        return done.value("id").toString();
    }

    // The message as the peer's history holds it; empty when it holds none, or more than one.
    static QJsonObject stored(TestPeer *peer, const char *with, const QString &id)
    {
        QJsonObject found;
        // Counts the matches instead of stopping at the first, so a message stored twice comes
        // back as an empty object and fails the caller's checks just as a missing one does.
        int n = 0;
        const QJsonObject answer = peer->call(kxtest::peerCommand("history", { { "with", with } }));
        for (const QJsonValue &m : answer.value("messages").toArray()) {
            if (m.toObject().value("id").toString() == id) {
                found = m.toObject();
                ++n;
            }
        }
        return n == 1 ? found : QJsonObject();
    }

    // The server runs in this process, so its queue is read directly. The peers work on their own
    // time, so a value that is about to change has to be polled with waitUntil.
    int queuedFor(const char *user) { return server.im()->messages().queuedCount(user); }

    kxtest::PeerServer server { QStringLiteral(KX_TESTPEER_PROGRAM) };
};

} // namespace

// Follows one message through its whole life: sent, delivered, receipted, stored on both sides,
// read by the receiver and marked read at the sender.
TEST_F(ChatPeers, MessageArrivesOnceIsInBothHistoriesAndTakesItsReadState)
{
    TestPeer *alice = signIn("alice");
    TestPeer *bob = signIn("bob");
    ASSERT_TRUE(alice && bob);

    const QString id = sendText(alice, "bob", "hello bob");
    ASSERT_FALSE(id.isEmpty());
    const QJsonObject got = bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, id); });
    EXPECT_EQ(got.value("from").toString(), "alice");
    EXPECT_TRUE(got.value("body").toString().contains("hello bob"));
    // The receipt takes it off the server's queue.
    EXPECT_TRUE(kxtest::waitUntil([&] { return queuedFor("bob") == 0; }));

    QJsonObject mine = stored(alice, "bob", id);
    EXPECT_EQ(mine.value("state").toInt(), 2); // sent
    // An absent field would give -1, so this passes only when the history really holds an unread
    // mark.
    EXPECT_EQ(mine.value("read").toInt(-1), 0);
    // Looks at the whole conversation, not at one id: an entry left behind under the local id
    // would make the size 2 while the look-up by server id still succeeded.
    EXPECT_EQ(alice->call(kxtest::peerCommand("history", { { "with", "bob" } })).value("messages").toArray().size(), 1);
    const QJsonObject theirs = stored(bob, "alice", id);
    EXPECT_EQ(theirs.value("from").toString(), "alice");
    EXPECT_EQ(theirs.value("to").toString(), "bob");

    // Bob reads it: the notice goes out with the next batch and marks it read at alice's.
    bob->call(kxtest::peerCommand("read", { { "with", "alice" }, { "ids", QJsonArray{ id } } }));
    const QJsonObject read = alice->waitFor([&](const QJsonObject &l) { return isEvent(l, 705, id); });
    EXPECT_EQ(read.value("read").toInt(), 1);
    // The event shows that the notice was announced; this shows that it was also written to
    // alice's history.
    EXPECT_EQ(stored(alice, "bob", id).value("read").toInt(), 1);

    // A later message arrives after anything the first could still have caused.
    const QString next = sendText(alice, "bob", "second");
    ASSERT_FALSE(bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, next); }).isEmpty());
    EXPECT_EQ(eventCount(bob, 700, id), 1);
    EXPECT_EQ(eventCount(alice, 705, id), 1);
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
    EXPECT_TRUE(bob->quit()) << bob->errors().toStdString();
}

TEST_F(ChatPeers, RecallMarksTheMessageRecalledOnBothSides)
{
    TestPeer *alice = signIn("alice");
    TestPeer *bob = signIn("bob");
    ASSERT_TRUE(alice && bob);
    const QString id = sendText(alice, "bob", "sent too soon");
    // The recall is sent only once bob has the message, so the test covers taking back a delivered
    // message, not one still queued.
    ASSERT_FALSE(bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, id); }).isEmpty());

    alice->call(kxtest::peerCommand("recall", { { "to", "bob" }, { "ids", QJsonArray{ id } } }));
    EXPECT_EQ(alice->waitFor([&](const QJsonObject &l) { return isEvent(l, 707, id); })
                  .value("recalled").toInt(), 1);
    EXPECT_EQ(bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 707, id); })
                  .value("recalled").toInt(), 1);
    // Both histories are read again because the events alone would not show that the recalled mark
    // was stored.
    EXPECT_EQ(stored(alice, "bob", id).value("recalled").toInt(), 1);
    EXPECT_EQ(stored(bob, "alice", id).value("recalled").toInt(), 1);
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
    EXPECT_TRUE(bob->quit()) << bob->errors().toStdString();
}

TEST_F(ChatPeers, MessagesKeptWhileAwayArriveAtTheNextSignInOnce)
{
    TestPeer *alice = signIn("alice");
    ASSERT_TRUE(alice);
    // Bob has not signed in yet, so both messages stay in his queue on the server.
    const QString first = sendText(alice, "bob", "while you were away");
    const QString second = sendText(alice, "bob", "and this too");
    EXPECT_EQ(queuedFor("bob"), 2);

    // The first "offMsg" is not acknowledged: the server swallows bob's receipts.
    server.im()->setCommandReply("talk", "msg", QJsonObject());
    // Both of bob's sign-ins use this root, so the second process starts with the history the
    // first one wrote. That is how it can know the two messages already.
    const QString bobsComputer = server.newRoot();
    TestPeer *bob = signIn("bob", bobsComputer);
    ASSERT_TRUE(bob);
    for (const QString &id : { first, second })
        ASSERT_FALSE(bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, id); }).isEmpty());
    // Delivery alone does not empty the queue: bob has announced both messages, but his receipts
    // had no effect.
    EXPECT_EQ(queuedFor("bob"), 2);
    ASSERT_TRUE(bob->quit()) << bob->errors().toStdString();
    // Waits until the server has noticed that bob is gone, so the next sign-in does not overlap
    // with the old connection.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !server.im()->isOnline("bob"); }));

    // Next time both come again, are acknowledged, and are not announced a second time.
    server.im()->clearCommandReplies();
    TestPeer *again = signIn("bob", bobsComputer);
    ASSERT_TRUE(again);
    // The queue can empty only if bob acknowledges the two messages again, although he already
    // holds them.
    EXPECT_TRUE(kxtest::waitUntil([&] { return queuedFor("bob") == 0; }));
    const QString live = sendText(alice, "bob", "back online");
    ASSERT_FALSE(again->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, live); }).isEmpty());
    // No id is given, so every announcement in this process counts. Had the two old messages been
    // announced again, the count would be 3 instead of 1.
    EXPECT_EQ(eventCount(again, 700), 1);
    // Since stored() comes back empty for duplicates, this also shows that the second delivery
    // added no extra copies.
    for (const QString &id : { first, second, live })
        EXPECT_FALSE(stored(again, "alice", id).isEmpty()) << id.toStdString();
    EXPECT_TRUE(again->quit()) << again->errors().toStdString();
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
}

// Carol takes part in neither side of the conversation but names alice's message id in a recall
// sent to bob.
TEST_F(ChatPeers, ForgedRecallFromAThirdUserChangesNothing)
{
    TestPeer *alice = signIn("alice");
    TestPeer *bob = signIn("bob");
    TestPeer *carol = signIn("carol");
    ASSERT_TRUE(alice && bob && carol);
    const QString id = sendText(alice, "bob", "only I may take this back");
    ASSERT_FALSE(bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, id); }).isEmpty());

    // Taken before the recall so that its passage can be recognised: the log must grow by exactly
    // one entry and bob's queue must be empty again. Checking the queue alone could succeed before
    // the recall had even reached the server.
    const int logged = server.im()->messages().log().size();
    carol->call(kxtest::peerCommand("recall", { { "to", "bob" }, { "ids", QJsonArray{ id } } }));
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return server.im()->messages().log().size() == logged + 1 && queuedFor("bob") == 0;
    }));
    // A later message serves as the marker: once bob announces it, a recall event caused by the
    // earlier command should have shown up already.
    const QString next = sendText(alice, "bob", "still here");
    ASSERT_FALSE(bob->waitFor([&](const QJsonObject &l) { return isEvent(l, 700, next); }).isEmpty());
    EXPECT_EQ(eventCount(bob, 707), 0);
    // It reached bob and was refused there, not lost on the way.
    EXPECT_TRUE(bob->errors().contains("who did not send it; refused")) << bob->errors().toStdString();
    // With -1 as the default, a message that had vanished from the history would fail here too,
    // not just one marked as recalled.
    EXPECT_EQ(stored(bob, "alice", id).value("recalled").toInt(-1), 0);
    EXPECT_EQ(stored(alice, "bob", id).value("recalled").toInt(-1), 0);
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
    EXPECT_TRUE(bob->quit()) << bob->errors().toStdString();
    EXPECT_TRUE(carol->quit()) << carol->errors().toStdString();
}

TEST_F(ChatPeers, RoamedHistoryComesOverHttpsToAnotherComputer)
{
    TestPeer *alice = signIn("alice");
    ASSERT_TRUE(alice);
    QStringList ids;
    for (int i = 1; i <= 3; ++i)
        ids << sendText(alice, "bob", QStringLiteral("note %1").arg(i));

    // No root is passed, so this second sign-in of alice does not share the first one's history;
    // the check that follows confirms that it starts without the messages.
    TestPeer *laptop = signIn("alice");
    ASSERT_TRUE(laptop);
    EXPECT_TRUE(stored(laptop, "bob", ids[0]).isEmpty());
    // Matches on the command id as well as the type, because two of the requests below are
    // answered by event 709 and the earlier page could otherwise be taken for the later one.
    const auto answered = [](TestPeer *peer, int type, int commandId) {
        return peer->waitFor([=](const QJsonObject &l) {
            return isEvent(l, type) && l.value("command").toInt() == commandId;
        });
    };
    // Without "max" the request is answered by event 708 with a count; with "max" it is answered
    // by event 709 with the messages themselves.
    int sent = laptop->call(kxtest::peerCommand("roam", { { "with", "bob" } })).value("command").toInt();
    const QJsonObject counts = answered(laptop, 708, sent);
    EXPECT_EQ(counts.value("code").toInt(-1), 0);
    EXPECT_EQ(counts.value("count").toInt(), 3);

    // The newest page, then the one before it.
    sent = laptop->call(kxtest::peerCommand("roam", { { "with", "bob" }, { "max", 2 } })).value("command").toInt();
    QJsonArray page = answered(laptop, 709, sent).value("messages").toArray();
    ASSERT_EQ(page.size(), 2);
    // A page holds the newest messages but lists them oldest first: of three notes with a maximum
    // of 2, it gives the second and then the third.
    EXPECT_EQ(page[0].toObject().value("id").toString(), ids[1]);
    EXPECT_EQ(page[1].toObject().value("id").toString(), ids[2]);
    // The message named by endId is itself left out. Passing the second note's id leaves only the
    // first, so the page has one entry although two were allowed.
    sent = laptop->call(kxtest::peerCommand("roam", { { "with", "bob" }, { "max", 2 }, { "endId", ids[1] } }))
               .value("command").toInt();
    page = answered(laptop, 709, sent).value("messages").toArray();
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].toObject().value("id").toString(), ids[0]);
    EXPECT_EQ(page[0].toObject().value("from").toString(), "alice");
    // Fetching the pages also stored them: all three notes are now in the laptop's own history,
    // each exactly once.
    for (const QString &id : ids)
        EXPECT_FALSE(stored(laptop, "bob", id).isEmpty()) << id.toStdString();
    // One count and two pages make three requests; more are tolerated.
    EXPECT_GE(server.servers().roamingService()->requestsAnswered(), 3);
    EXPECT_TRUE(laptop->quit()) << laptop->errors().toStdString();
    EXPECT_TRUE(alice->quit()) << alice->errors().toStdString();
}
