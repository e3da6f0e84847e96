// The file session over real sockets on 127.0.0.1 against the test server's file listener.
#include "FileTestSupport.h"
#include "KxTestSupport.h"
#include "LocalFileServer.h"
#include "LocalFrame.h"
#include "filetransfer/CIMFileMessages.h"
#include "filetransfer/CIMFileSession.h"
#include "session/net/CIMPacketFrame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace filetest;
using namespace LocalFile;

namespace {

// Builds the body of one FileState message, fixed to state Done and user alice, so that callers
// vary just the sequence number and the task id. On the wire a body is two sequence bytes, one
// command byte and then the encoded fields; the tests below that damage a body count on these
// positions.
QByteArray stateBody(uint16_t seq, const QByteArray &task)
{
    CLocalFileMessage m;
    m.command = FileState;
    m.set(FS_STATE, StateDone).setText(FS_TASK_ID, task).setText(FS_USER_ID, "alice");
    QByteArray bytes;
    CLocalFileWire::encode(m, bytes);
    return CLocalFileWire::body(seq, FileState, bytes);
}

// Adds the '!' type and a CRC the session accepts. Tests that need a chosen CRC or another type
// byte call encodeWithCrc themselves.
QByteArray dataFrame(const QByteArray &body)
{
    return CLocalFrame::encode('!', body);
}

// Holds one server, one session and the log of what that session reports. The server listens from
// SetUp on, while the session is made on demand, so that a test can configure it before connecting
// or replace it between the rounds of a loop.
class FileSessionTest : public ::testing::Test
{
protected:
    // Port 0 leaves the choice to the system, so tests read the port back with server->port()
    // instead of assuming one.
    void SetUp() override
    {
        server = std::make_unique<CLocalFileServer>();
        ASSERT_TRUE(server->listen(0));
    }

    // The log is attached right after construction, before connect can report anything, so that no
    // event of the first attempt is missed.
    void makeSession()
    {
        session = std::make_unique<CIMFileSession>(QStringLiteral("session-1"));
        log = std::make_unique<SessionLog>(session.get());
    }

    // Makes a session only when the test has not done so, which keeps settings applied after an
    // earlier makeSession in force. The wait covers both ends: the client can report its
    // connection before the server has accepted it, and peer() would still be null then.
    void connectAndWait()
    {
        if (!session)
            makeSession();
        session->connect(QStringLiteral("127.0.0.1"), server->port());
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return log->count("connected") > 0 && server->lastConnection(); }));
    }

    // Looks the connection up at each call, so after a reconnect it gives the newer one; a pointer
    // kept from before would still mean the old one.
    CLocalFileConnection *peer() { return server->lastConnection(); }

    // The order matters. The log was built on the session, so it goes first; destroying the
    // session waits for its thread, so nothing more is sent when the server's errors are judged;
    // the server goes last.
    void TearDown() override
    {
        log.reset();
        session.reset();
        // Whatever a test did, the client never broke the protocol.
        if (server) {
            // A test that makes the server complain on purpose has to call clearProtocolErrors
            // before it returns, or it fails here although its own checks passed.
            EXPECT_TRUE(server->protocolErrors().isEmpty())
                << server->protocolErrors().join('\n').toStdString();
        }
        server.reset();
    }

    std::unique_ptr<CLocalFileServer> server;
    std::unique_ptr<CIMFileSession> session;
    std::unique_ptr<SessionLog> log;
};

} // namespace

TEST_F(FileSessionTest, stateMessageBytesOnTheWire)
{
    connectAndWait();
    // The arguments run state, user, task, whereas the packet carries the task "t" ahead of the
    // user "u".
    session->SendFileState(CFileStateParam(CLIENT_FILE_STATE_DONE, "u", "t"));
    // 18 bytes are the whole packet: 5 of header, 11 of body and 2 of CRC.
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->rawReceived().size() >= 18; }));
    // After the type 21, which is '!', the length 0b announces 11 bytes: 00 01 07 for sequence and
    // command, 08 04 for the state, 12 01 74 for the task and 1a 01 75 for the user. The CRC comes
    // last and is not part of the length.
    EXPECT_EQ(peer()->rawReceived().toHex(' '),
        QByteArray("21 00 00 00 0b 00 01 07 08 04 12 01 74 1a 01 75 85 f1"));
    ASSERT_EQ(peer()->messages().size(), 1);
    EXPECT_EQ(peer()->messages().first().command, FileState);
}

TEST_F(FileSessionTest, closeStillSendsWhatWasQueuedBeforeIt)
{
    connectAndWait();
    // A long pass: the message and the close both wait for the same next pass. The interval
    // takes effect at the next pass.
    session->setTickInterval(300);
    // One pass has to go by before the 300 ms apply. Without it the request and the close could
    // fall into different passes, and their order within one pass would go untested.
    ASSERT_TRUE(waitPasses(session.get(), 1));
    session->SendPullDataReq(CDataReqParam("x", "bob", FILE_TYPE_ONLINE, 1, 65536, 0x77));
    session->closeSocket();
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished(); }));
    // The session can be finished before the server has read the last bytes, so the arrival gets a
    // wait of its own.
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->messages().size() == 1; }, 2000))
        << "an online receiver's last acknowledgement was dropped by the close";
    EXPECT_EQ(peer()->messages().first().command, PullDataReq);
    EXPECT_EQ(peer()->messages().first().seq, 0x77);
    server->clearProtocolErrors(); // an acknowledgement out of a transfer is not the point here
}

TEST_F(FileSessionTest, requestsCarryTheirSequenceNumbers)
{
    connectAndWait();
    session->setAppKey(QStringLiteral("velka-test"));
    session->SendFileReq(CSendFileParam("alice", "tok", "bob", "a.txt", 3, "m", FILE_TYPE_ONLINE));
    session->SendReceiveFileReq(CRecFileParam("bob", "x", FILE_TYPE_ONLINE));
    // A pull request and a block answer carry the sequence number given as their last argument.
    // The send, receive and state requests are given none and go out with 1.
    session->SendPullDataReq(CDataReqParam("x", "bob", FILE_TYPE_ONLINE, 0, 65536, 0x1234));
    char byte = 'q';
    session->SendPullDataRsp(CDataRspParam(0, "x", "bob", 0, &byte, 1, 0xBEEF));
    session->SendFileState(CFileStateParam(CLIENT_FILE_STATE_STOP, "bob", "x"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->messages().size() == 5; }));
    const QList<CLocalFileMessage> got = peer()->messages();
    // Both arrays run parallel to the five calls above, since one connection keeps their order.
    // 0x1234 and 0xBEEF have different high and low bytes, so swapped bytes would show, and 0xBEEF
    // also has its top bit set.
    const int commands[] = { SendFileReq, ReceiveFileReq, PullDataReq, PullDataRsp, FileState };
    const uint16_t seqs[] = { 1, 1, 0x1234, 0xBEEF, 1 };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].command, commands[i]) << i;
        EXPECT_EQ(got[i].seq, seqs[i]) << i;
    }
    EXPECT_EQ(got[0].text(SFQ_APP_KEY), "velka-test");
    server->clearProtocolErrors(); // the server's answers to this mix are not the point here
}

TEST_F(FileSessionTest, heartbeatsOnlineOnly)
{
    // With a controlled clock the limits can be hit to the millisecond, without waiting ten real
    // seconds.
    kxtest::FakeClock clock;
    for (const bool online : { true, false }) {
        SCOPED_TRACE(online ? "online" : "offline");
        makeSession();
        // Set before connecting, because an online session sends its first heartbeat on
        // connecting, with no clock step needed.
        session->setOnline(online);
        connectAndWait();
        if (online) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets('d') == 1; }));
            // The 7-byte heartbeat: 64 00 00 00 00 FF FF.
            EXPECT_EQ(peer()->rawReceived().toHex(' '), QByteArray("64 00 00 00 00 ff ff"));
        }
        // Passes that could send a heartbeat, and all they sent taken by the server.
        const auto settle
            = [&] { return waitPasses(session.get()) && waitDelivered(session.get(), peer()); };
        // Exactly 10000 ms after the first heartbeat is not yet enough. The single millisecond
        // added below makes 10001 and brings the second one, so the interval has to be exceeded,
        // not just reached.
        clock.advanceMs(10000);
        ASSERT_TRUE(settle());
        EXPECT_EQ(peer()->countPackets('d'), online ? 1 : 0);
        clock.advanceMs(1);
        // Online there is an arrival to wait for. Offline nothing should come, so the branch lets
        // passes and deliveries settle instead, which gives an unwanted heartbeat the time to show
        // up.
        if (online) {
            EXPECT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets('d') == 2; }));
        } else {
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(peer()->countPackets('d'), online ? 2 : 0);
        // Switched off once the transfer is complete: no more.
        session->setOnline(false);
        // Twice the interval, so a session that still counted as online would certainly send
        // again.
        clock.advanceMs(20000);
        ASSERT_TRUE(settle());
        EXPECT_EQ(peer()->countPackets('d'), online ? 2 : 0);
        log.reset();
        session.reset();
    }
}

TEST_F(FileSessionTest, packetsAreReassembled)
{
    connectAndWait();
    const QByteArray a = dataFrame(stateBody(1, "first"));
    const QByteArray b = dataFrame(stateBody(1, "second"));
    const QByteArray c = dataFrame(stateBody(1, "third"));

    // In three reads: 2 bytes, 9 bytes, the rest; dispatched once, when complete.
    const qint64 before = session->receivedBytes();
    // The first cut falls inside the 5-byte header, the second after 11 bytes, which is six bytes
    // into the body. Waiting for the byte count between the sends keeps TCP from joining the
    // pieces into one read.
    peer()->sendRaw(a.left(2));
    ASSERT_TRUE(waitReceived(session.get(), before + 2));
    peer()->sendRaw(a.mid(2, 9));
    ASSERT_TRUE(waitReceived(session.get(), before + 11));
    EXPECT_EQ(log->states.size(), 0);
    peer()->sendRaw(a.mid(11));
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == 1; }));
    EXPECT_EQ(log->states[0].strTaskID, "first");

    // Two packets in one read, then a header without a body followed by a packet: the header is
    // a whole packet of 5 bytes, so the packet after it is framed right.
    peer()->sendRaw(b + c);
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == 3; }));
    EXPECT_EQ(log->states[1].strTaskID, "second");
    EXPECT_EQ(log->states[2].strTaskID, "third");
    peer()->sendRaw(CLocalFrame::header('d', 0) + a);
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == 4; }));
    EXPECT_EQ(log->states[3].strTaskID, "first");
    // With task ids of 5, 6 and 5 characters the frames take 26, 27 and 26 bytes, so the total is
    // 52 + 27 + 26 + 5 = 110. The bare header counts here although it reports nothing.
    ASSERT_TRUE(waitReceived(session.get(), before + 2 * a.size() + b.size() + c.size() + 5));
    // Four messages from five packets: the header without a body produced none.
    EXPECT_EQ(log->messages(), 4);
    EXPECT_EQ(log->states[0].pSession, session.get());
}

// What the session thread reports reaches the thread the session object lives on, in the order
// it happened: the messages of one read, then the server's close after them.
TEST_F(FileSessionTest, reportsReachTheSessionsThreadInOrder)
{
    connectAndWait();
    QStringList order;
    QList<QThread *> threads;
    // Declared after the two lists the lambdas capture, so it is destroyed before them and takes
    // the connections with it while the lists still exist.
    QObject context;
    // A direct connection runs the lambda on whichever thread emits the signal. A queued one would
    // move the call to the thread of context, and the thread check at the end would then hold no
    // matter who emitted.
    QObject::connect(
        session.get(), &CIMFileSession::FileState, &context,
        [&](CFileStateRsp rsp) {
            order << rsp.strTaskID;
            threads << QThread::currentThread();
        },
        Qt::DirectConnection);
    QObject::connect(
        session.get(), &CIMFileSession::SessionDisconnected, &context,
        [&](CIMFileSession *) {
            order << QStringLiteral("disconnected");
            threads << QThread::currentThread();
        },
        Qt::DirectConnection);
    // All three packets go out in one write, so the session can find several messages in a single
    // read and has to report them in turn.
    peer()->sendRaw(dataFrame(stateBody(1, "one")) + dataFrame(stateBody(2, "two"))
        + dataFrame(stateBody(3, "three")));
    ASSERT_TRUE(kxtest::waitUntil([&] { return order.size() == 3; }));
    peer()->close();
    ASSERT_TRUE(kxtest::waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, QStringList({ "one", "two", "three", "disconnected" }));
    // The qualified call takes QObject's own thread(), the thread the session object belongs to.
    for (QThread *thread : qAsConst(threads))
        EXPECT_EQ(thread, session->QObject::thread());
}

TEST_F(FileSessionTest, aHeaderWithoutBodyLeavesTheTicket)
{
    kxtest::FakeClock clock;
    kxtest::CoreDebugLines debug;
    connectAndWait();
    // The ticket is a time in whole seconds, and connecting sets it to the current clock time.
    // That gives the base for the comparisons below.
    const unsigned connectedAt = session->getLastTicket();
    EXPECT_EQ(connectedAt, unsigned(CKxClock::currentSecsSinceEpoch()));
    // Five seconds pass first, so a ticket moved by the heartbeat would differ from connectedAt.
    clock.advanceMs(5000);

    kxtest::MessageCapture capture;
    peer()->sendHeartbeat();
    // The heartbeat raises no signal to wait for, so the session's log line shows that it was
    // read: 0 is the body length and 100 the code of 'd'.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return capture.text().contains("file header readed:0,100"); }));
    capture.stop();
    EXPECT_EQ(session->getLastTicket(), connectedAt);
    EXPECT_EQ(log->messages(), 0);

    peer()->sendRaw(dataFrame(stateBody(1, "t")));
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == 1; }));
    // The packet with a body moves the ticket to the present, five seconds after connecting.
    EXPECT_EQ(session->getLastTicket(), connectedAt + 5);
}

TEST_F(FileSessionTest, crcCases)
{
    kxtest::FakeClock clock;
    connectAndWait();
    const unsigned connectedAt = session->getLastTicket();
    const QByteArray body = stateBody(1, "t");
    const uint16_t crc = CLocalFrame::crc16(body);
    // The wrong CRC differs from the right one in a single bit of its high byte, and the swapped
    // one has both bytes right but in the wrong order. A check of one byte, or one that ignored
    // order, would let one of them through.
    const struct
    {
        const char *name;
        QByteArray frame;
        bool delivered;
    } cases[] = {
        { "correct CRC", CLocalFrame::encodeWithCrc('!', body, crc), true },
        { "CRC 00 00 is not checked", CLocalFrame::encodeWithCrc('!', body, 0), true },
        { "wrong CRC", CLocalFrame::encodeWithCrc('!', body, uint16_t(crc ^ 0x0100)), false },
        { "CRC bytes swapped",
            CLocalFrame::encodeWithCrc('!', body, uint16_t((crc << 8) | (crc >> 8))), false },
        // The type byte is not examined.
        { "any type byte", CLocalFrame::encodeWithCrc('x', body, crc), true },
    };
    // Counts the messages over all rounds, because the session and its log stay the same: 2, 4, 5,
    // 6 and 8 after the five cases.
    int expected = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock.advanceMs(1000);
        // Index of the first message this round can add, used to tell the tested packet from the
        // "after" that follows it.
        const int before = log->states.size();
        // The packet after a dropped one is still read correctly.
        peer()->sendRaw(c.frame + dataFrame(stateBody(1, "after")));
        expected += c.delivered ? 2 : 1;
        ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == expected; }));
        EXPECT_EQ(log->states.last().strTaskID, "after");
        if (c.delivered) {
            EXPECT_EQ(log->states[before].strTaskID, "t");
        }
    }
    // Only accepted packets moved the ticket.
    EXPECT_EQ(session->getLastTicket(), connectedAt + 5);
    EXPECT_TRUE(session->isConnected());
}

TEST_F(FileSessionTest, bodiesThatAreNotMessagesAreIgnored)
{
    connectAndWait();
    // Has state and user but no task id, which makes it well formed and still incomplete.
    CLocalFileMessage noTask;
    noTask.command = FileState;
    noTask.set(FS_STATE, StateDone).setText(FS_USER_ID, "alice");
    QByteArray noTaskBytes;
    CLocalFileWire::encode(noTask, noTaskBytes);
    // Each body is framed with a correct CRC below, so it passes the frame check and has to be
    // turned away as a message. Index 2 in the first entry is the command byte, behind the two
    // sequence bytes.
    const QByteArray bodies[] = {
        stateBody(1, "t").replace(2, 1, "\x03"), // command 3 is the client's own request
        CLocalFileWire::body(1, 1, QByteArray()), // command 1, likewise
        CLocalFileWire::body(1, 9, "xyz"), // no such command
        QByteArray("\x00\x01", 2), // no room for the command
        QByteArray("\x07", 1),
        CLocalFileWire::body(1, FileState, noTaskBytes), // lacks a required field
        CLocalFileWire::body(1, FileState, "\xff\xff"), // does not parse
    };
    QByteArray all;
    for (const QByteArray &b : bodies)
        all += dataFrame(b);
    const QByteArray sent = all + dataFrame(stateBody(1, "valid"));
    const qint64 before = session->receivedBytes();
    peer()->sendRaw(sent);
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == 1; }));
    // Ignored bytes are counted too. Reaching the full size shows that the whole stream was read
    // before the messages are counted.
    ASSERT_TRUE(waitReceived(session.get(), before + sent.size()));
    EXPECT_EQ(log->messages(), 1);
    EXPECT_EQ(log->states[0].strTaskID, "valid");
    EXPECT_TRUE(session->isConnected());
}

TEST_F(FileSessionTest, announcedBodyLengthIsBounded)
{
    // 0xFFFFFFFF is there because it becomes -1 when taken as a signed 32-bit number and would
    // then slip under a plain upper bound.
    const struct
    {
        const char *name;
        uint32_t length;
        bool closes;
    } cases[] = {
        { "exactly the bound is a packet", CIMFileSession::MAX_BODY_LENGTH, false },
        { "one byte more closes the session", CIMFileSession::MAX_BODY_LENGTH + 1, true },
        { "the largest 32-bit length", 0xFFFFFFFFu, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeSession();
        connectAndWait();
        if (c.closes) {
            // Capturing starts before the header is sent, so the warning cannot be written too
            // early to be seen.
            kxtest::MessageCapture capture;
            peer()->sendOversizedHeader(c.length);
            ASSERT_TRUE(kxtest::waitUntil([&] { return !log->errors.isEmpty(); }));
            EXPECT_EQ(log->errors.first(), int(QAbstractSocket::UnknownSocketError));
            EXPECT_TRUE(capture.text().contains("closing the session"))
                << capture.text().toStdString();
            // The error can be reported while the thread is still ending, so the final state is
            // looked at only after it has finished.
            ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished(); }));
            EXPECT_FALSE(session->isConnected());
            EXPECT_EQ(session->getLastTicket(), 0u);
        } else {
            // A body of exactly the bound (an ignored command), then a message: both read.
            QByteArray big = CLocalFileWire::body(1, 3, QByteArray());
            // The sequence and command bytes count towards the bound, so the filler is three bytes
            // shorter than the announced length.
            big.append(QByteArray(int(c.length) - big.size(), 'b'));
            peer()->sendRaw(dataFrame(big) + dataFrame(stateBody(1, "after")));
            ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == 1; }));
            EXPECT_TRUE(session->isConnected());
        }
        log.reset();
        session.reset();
    }
}

TEST_F(FileSessionTest, silenceEndsOnlyAJudgedSession)
{
    kxtest::FakeClock clock;
    for (const bool judged : { true, false }) {
        SCOPED_TRACE(judged ? "judged" : "not judged");
        makeSession();
        session->setJudgeTimeout(judged);
        connectAndWait();
        // A step of the wall clock is no silence.
        clock.setDateTime(CKxClock::now().addDays(3));
        ASSERT_TRUE(waitPasses(session.get()));
        // 60000 ms of silence are still tolerated. The further second below makes 61000 and ends a
        // judged session.
        clock.advanceMs(60000);
        ASSERT_TRUE(waitPasses(session.get()));
        EXPECT_EQ(log->count("timeout"), 0);
        clock.advanceMs(1000);
        if (judged) {
            ASSERT_TRUE(kxtest::waitUntil([&] { return log->count("timeout") == 1; }));
            // Disconnected first, then the time-out.
            const int disconnected = log->events.indexOf("disconnected");
            // indexOf gives -1 for a missing entry, which is less than any position, so without
            // this check the comparison below would also pass if no disconnect had been logged.
            ASSERT_GE(disconnected, 0);
            EXPECT_LT(disconnected, log->events.indexOf("timeout"));
            ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished(); }));
            EXPECT_FALSE(session->isConnected());
            EXPECT_EQ(session->getLastTicket(), 0u);
        } else {
            // Brings the silence to 661 seconds in all, far beyond the limit that ended the judged
            // session.
            clock.advanceMs(600000);
            ASSERT_TRUE(waitPasses(session.get()));
            EXPECT_EQ(log->count("timeout"), 0);
            EXPECT_TRUE(session->isConnected());
        }
        log.reset();
        session.reset();
    }
}

TEST_F(FileSessionTest, trafficKeepsAJudgedSessionAlive)
{
    kxtest::FakeClock clock;
    makeSession();
    session->setJudgeTimeout(true);
    session->setSilenceTimeout(2000);
    connectAndWait();
    // Three steps of 1500 ms add up to 4500, more than twice the limit, but no single gap reaches
    // 2000. Each message has to be seen before the next step, or the clock could run 3000 ms ahead
    // of the last one read.
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(1500);
        peer()->sendRaw(dataFrame(stateBody(1, "t")));
        ASSERT_TRUE(kxtest::waitUntil([&] { return log->states.size() == i + 1; }));
    }
    EXPECT_EQ(log->count("timeout"), 0);
    // A bad CRC is no sign of life.
    clock.advanceMs(1500);
    // The CRC must not be 0 here, as a zero CRC is not checked and the packet would be accepted.
    const QByteArray badCrc = CLocalFrame::encodeWithCrc('!', stateBody(1, "t"), 0x1234);
    const qint64 before = session->receivedBytes();
    peer()->sendRaw(badCrc);
    ASSERT_TRUE(waitReceived(session.get(), before + badCrc.size()));
    // Now 2100 ms have passed since the last good packet. Had the bad one counted, it would be
    // just 600 and no time-out would come.
    clock.advanceMs(600);
    EXPECT_TRUE(kxtest::waitUntil([&] { return log->count("timeout") == 1; }));
}

TEST_F(FileSessionTest, requestsQueuedBeforeTheAttemptAreDroppedThoseDuringItAreSent)
{
    StalledListener stalled;
    ASSERT_TRUE(stalled.isValid());
    // Replaces the server from SetUp by one that takes over the stalled listener's descriptor. The
    // session can thus connect to one port that first leaves it hanging and later lets it in.
    server = std::make_unique<CLocalFileServer>();
    ASSERT_TRUE(server->listenDescriptor(stalled.takeDescriptor()));
    server->pauseAccepting();

    makeSession();
    session->SendFileState(CFileStateParam(CLIENT_FILE_STATE_STOP, "u", "before"));
    session->connect(QStringLiteral("127.0.0.1"), stalled.port());
    // The attempt has started once the earlier request is gone.
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->getQueuedCount() == 0; }));
    session->SendFileState(CFileStateParam(CLIENT_FILE_STATE_STOP, "u", "during"));
    ASSERT_TRUE(waitPasses(session.get()));
    EXPECT_FALSE(session->isConnected());
    // The request is still queued after full passes, so a pass during the attempt neither sends
    // nor drops it.
    EXPECT_EQ(session->getQueuedCount(), 1);

    server->resumeAccepting();
    stalled.releaseFillers();
    // All connections are searched, because the session's own need not be the newest. The longer
    // limit leaves TCP time to repeat a handshake that went unanswered.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            for (CLocalFileConnection *c : server->connections())
                if (c->countMessages(FileState) > 0)
                    return true;
            return false;
        },
        15000));
    QStringList tasks;
    for (CLocalFileConnection *c : server->connections())
        for (const CLocalFileMessage &m : c->messages())
            tasks << QString::fromUtf8(m.text(FS_TASK_ID));
    // Collected over all connections, so "before" would show up whichever one had carried it.
    EXPECT_EQ(tasks, QStringList { "during" });
    EXPECT_EQ(log->count("connected"), 1);
}

TEST_F(FileSessionTest, aConnectThatCannotCompleteIsASessionError)
{
    const struct
    {
        const char *name;
        int error;
    } cases[] = {
        { "refused", int(QAbstractSocket::ConnectionRefusedError) },
        { "never answered within the wait", int(QAbstractSocket::SocketTimeoutError) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::ClosedPort closed;
        StalledListener stalled;
        ASSERT_TRUE(closed.isValid() && stalled.isValid());
        // Picks the port for the round: a closed one refuses at once, a stalled one stays silent
        // until the 300 ms are over.
        const bool refused = c.error == int(QAbstractSocket::ConnectionRefusedError);
        makeSession();
        session->setConnectTimeout(300);
        session->connect(QStringLiteral("127.0.0.1"), refused ? closed.port() : stalled.port());
        ASSERT_TRUE(kxtest::waitUntil([&] { return !log->errors.isEmpty(); }));
        // Comparing the whole list also checks that the failure was reported once and not followed
        // by a second error.
        EXPECT_EQ(log->errors, QList<int> { c.error });
        ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished(); }));
        EXPECT_EQ(log->count("connected"), 0);
        EXPECT_FALSE(session->isConnected());
        log.reset();
        session.reset();
    }
}

TEST_F(FileSessionTest, aSessionStartsAgainAfterItsThreadEnded)
{
    connectAndWait();
    // Ended by the server.
    server->dropAll();
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->count("disconnected") == 1; }));
    // The disconnect is reported before the thread is known to have ended, so both are awaited
    // before the same object connects again.
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished(); }));
    EXPECT_FALSE(session->isConnected());
    EXPECT_EQ(session->getLastTicket(), 0u);

    session->connect(QStringLiteral("127.0.0.1"), server->port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->count("connected") == 2; }));
    session->SendFileState(CFileStateParam(CLIENT_FILE_STATE_STOP, "u", "again"));
    // Until the second connection is accepted, peer() still means the first, so the size is tested
    // before its messages. It is 2 because the server keeps dropped connections in its list.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return server->connections().size() == 2 && peer()->countMessages(FileState) == 1;
    }));

    // Ended by the client: the next pass closes it.
    session->closeSocket();
    // Already false right after the call, although the socket is closed later by the thread.
    EXPECT_FALSE(session->isConnected());
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->count("disconnected") == 2; }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished() && !peer()->isOpen(); }));

    // And once more; a connect right after a close is not lost.
    session->closeSocket();
    // The close just above finds the session finished. If it stayed pending and hit the new
    // attempt, the third connection would not come.
    session->connect(QStringLiteral("127.0.0.1"), server->port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return log->count("connected") == 3; }));
    EXPECT_EQ(server->acceptedCount(), 3);
}

TEST_F(FileSessionTest, destroyedWhileConnectedOrConnecting)
{
    connectAndWait();
    session->SendFileState(CFileStateParam(CLIENT_FILE_STATE_STOP, "u", "t"));
    session.reset(); // waits for the thread; nothing is reported after
    EXPECT_TRUE(kxtest::waitUntil([&] { return !peer()->isOpen(); }));

    StalledListener stalled;
    makeSession();
    session->connect(QStringLiteral("127.0.0.1"), stalled.port());
    // Connecting, while the thread passes; then gone: whatever it emitted before is delivered.
    ASSERT_TRUE(waitPasses(session.get(), 1));
    session.reset();
    // Delivers what the old thread had still queued, so that a late report would reach the log
    // before it is checked. Error 5 is Qt's SocketTimeoutError: giving up an attempt must not look
    // like a time-out.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log->count("error:5"), 0);
}

TEST(FileSessionTypes, answersCrossThreadsUnderTheirOwnNames)
{
    CIMFileSession session(QStringLiteral("types"));
    EXPECT_EQ(session.getSessionId(), "types");
    EXPECT_FALSE(session.isConnected());
    EXPECT_EQ(session.getLastTicket(), 0u);
    // Queued connections look argument types up by the name written in the signal, so each of
    // these names has to be registered. An unregistered name gives UnknownType.
    for (const char *name : { "CSendFileRsp", "CRecFileRsp", "CFileStateRsp", "CDataReqRsp",
             "CDataRspRsp", "CIMFileSession*", "QAbstractSocket::SocketError" })
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    EXPECT_EQ(QMetaType::type("CDataRspRsp"), qMetaTypeId<CDataRspRsp>());
    // A copy made by the meta-type system keeps the bytes.
    CDataRspRsp block(&session, 0, "t", "u", 5, QByteArray("a\0b", 3), 3, 7);
    const QVariant v = QVariant::fromValue(block);
    // The explicit length of 3 matters, since a literal read up to its first zero would compare
    // just "a".
    EXPECT_EQ(v.value<CDataRspRsp>().strData, QByteArray("a\0b", 3));
    EXPECT_EQ(v.value<CDataRspRsp>().pSession, &session);
}

TEST(FileFrameReader, aHeaderWithoutBodyIsWholeOnlyWhenAsked)
{
    // The file server's 5-byte packet, then a data packet.
    const QByteArray next = dataFrame(stateBody(1, "t"));
    for (const bool whole : { true, false }) {
        SCOPED_TRACE(whole ? "file rule" : "message rule");
        QByteArray bytes = CLocalFrame::header('d', 0) + next;
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        CIMPacketFrameReader reader;
        reader.setZeroLengthIsWhole(whole);
        CIMRawPacket packet;
        ASSERT_EQ(reader.next(device, packet), CIMPacketFrameReader::Packet);
        EXPECT_EQ(packet.type, 'd');
        EXPECT_TRUE(packet.body.isEmpty());
        // With the rule on, the reader stops behind the 5 header bytes and the data packet follows
        // intact. With it off, two more bytes are taken as a CRC, namely the type and first length
        // byte of the next packet, which makes the position 7.
        if (whole) {
            EXPECT_EQ(device.pos(), 5);
            ASSERT_EQ(reader.next(device, packet), CIMPacketFrameReader::Packet);
            EXPECT_EQ(packet.body, stateBody(1, "t"));
            EXPECT_TRUE(CIMPacketFrame::crcAccepted(packet));
        } else {
            // Under the message session's rule two CRC bytes follow: the stream is misread.
            EXPECT_EQ(device.pos(), 7);
        }
    }
}

// A block answer framed around the block where it was read carries the bytes SendPullDataRsp
// would send for it: block lengths at the edges of the length's varint, a task id cut at its
// zero byte, an offset above 4 GiB.
TEST(FileSessionFrames, aBlockAnswerFramedInPlaceIsTheOneBuiltFromItsValue)
{
    const QString task = QStringLiteral("task-7");
    const QString user = QStringLiteral("alice") + QChar(0) + QStringLiteral("x");
    // A varint holds seven bits a byte, so 127 takes one length byte, 128 and 16383 two, 16384 and
    // 65536 three. Each step shifts whatever stands in front of the block.
    for (const uint32_t length : { 0u, 1u, 127u, 128u, 16383u, 16384u, 65536u }) {
        for (const uint64_t offset : { uint64_t(0), (uint64_t(1) << 32) + 3 }) {
            SCOPED_TRACE(QString::asprintf(
                "%u bytes at %llu", length, static_cast<unsigned long long>(offset))
                             .toStdString());
            QByteArray block(int(length), Qt::Uninitialized);
            for (uint32_t i = 0; i < length; ++i)
                block[int(i)] = char(i * 31 + 7);
            const uint16_t seq = 0x1234;
            const std::string message = CIMFileMessages::build(
                CDataRspParam(0, task, user, offset, block.data(), length, seq))
                                            .SerializeAsString();
            // The prefix is the sequence number with its high byte first, then the command byte of
            // a block answer.
            const QByteArray expected = CIMPacketFrame::encode(
                '!', QByteArray("\x12\x34\x06", 3) + QByteArray::fromStdString(message));

            const std::string fields = CIMFileMessages::pullDataRspFields(0, task, user, offset);
            const int dataAt = CIMFileSession::blockAnswerRoom(fields, length);
            // The two extra bytes are for the CRC behind the block. The filler makes a byte that
            // was never written show up in the comparison.
            QByteArray buffer(dataAt + int(length) + 2, '\xee');
            std::memcpy(buffer.data() + dataAt, block.constData(), length);
            // Room for exactly the length: the packet fills the buffer.
            EXPECT_EQ(CIMFileSession::frameBlockAnswer(buffer, dataAt, length, fields, seq), 0);
            EXPECT_EQ(buffer.toHex(), expected.toHex());
            // Room for a longer block than was read: the packet begins further in.
            const int roomy = CIMFileSession::blockAnswerRoom(fields, 65536);
            QByteArray wide(roomy + int(length) + 2, '\xee');
            std::memcpy(wide.data() + roomy, block.constData(), length);
            // The room was measured for 65536, with three length bytes. A block of 127 needs one,
            // so its packet begins at 2; one of 128 begins at 1, and from 16384 on it begins at 0.
            const int at = CIMFileSession::frameBlockAnswer(wide, roomy, length, fields, seq);
            ASSERT_GE(at, 0);
            EXPECT_EQ(wide.mid(at).toHex(), expected.toHex());
        }
    }
}
