// The downloader's socket: lines of a control channel, a closed peer, and waits that a stop or
// an abort from another thread ends.
#include "KxTestLoop.h"
#include "LoopbackPeer.h"

#include "updater/app/CManualResetEvent.h"
#include "updater/app/CSocketClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using kxtest::LoopbackPeer;

namespace {

// A peer that sends its script on each connection and keeps the connection until the client
// closes it (closing: at once).
LoopbackPeer::Handler saying(const QByteArray &script, bool close = false)
{
    // The script and the flag are captured by value because the handler runs after this function
    // has returned, when a temporary passed as the argument is already gone. With close set, the
    // handler simply returns after sending, so the client meets the end of the stream right behind
    // the script.
    return [script, close](LoopbackPeer::Connection &connection) {
        connection.send(script);
        if (!close)
            connection.waitForClose();
    };
}

// A socket that knocks on port without waiting for the answer.
int knock(quint16 port)
{
    // SOCK_NONBLOCK makes the connect below return at once even when no answer comes, so its
    // result is left unread. The caller owns the descriptor and has to close it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port and address go into the structure in network byte order; without htons a little-endian
    // machine would knock on another port.
    address.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

} // namespace

TEST(SocketClient, RefusesAnEmptyHostAndPortZeroWithoutTheNetwork)
{
    CSocketClient socket;
    EXPECT_FALSE(socket.ConnectTo(0, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(socket.ConnectTo(21, QString()));
    EXPECT_FALSE(socket.Connected());
    // With no connection Receive answers -1 and even a single byte cannot be sent, whereas a send
    // of zero bytes succeeds before the missing connection matters.
    EXPECT_EQ(socket.Receive(nullptr, 0), -1);
    EXPECT_FALSE(socket.SendAll("x", 1));
    EXPECT_TRUE(socket.SendAll(nullptr, 0)); // nothing to do
}

TEST(SocketClient, HandsOutReplyLinesOneAtATime)
{
    // Both replies leave in one send and the peer then stays connected, so the second line has to
    // come from what the first read left over and not from a closing stream.
    LoopbackPeer peer(saying("220 Ready\r\n331 Password please\r\n"));
    ASSERT_TRUE(peer.ok());
    CSocketClient socket;
    ASSERT_TRUE(socket.ConnectTo(peer.port(), QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(socket.Connected());
    EXPECT_EQ(socket.PeerAddress(), QStringLiteral("127.0.0.1"));
    QString line;
    // The number at the start of the line is the return value; the text comes back without its CR
    // LF.
    EXPECT_EQ(socket.ReadReply(&line), 220);
    EXPECT_EQ(line, QStringLiteral("220 Ready"));
    // The second line came with the first and is handed out from the buffer.
    EXPECT_EQ(socket.ReplyBuffer(), QByteArray("331 Password please\r\n"));
    // ExpectReply takes the waiting line out of the buffer, which is why the buffer is empty
    // afterwards.
    EXPECT_TRUE(socket.ExpectReply(331, &line));
    EXPECT_EQ(line, QStringLiteral("331 Password please"));
    EXPECT_TRUE(socket.ReplyBuffer().isEmpty());
    socket.CloseSocket();
    EXPECT_FALSE(socket.Connected());

    // A code followed by a hyphen, as in "220-Welcome", opens a reply of several lines that runs
    // on to "220 Ready". The line "  220 inside" does not end it, although leading blanks are
    // skipped in a reply of one line. A reply cut off by the peer gives code 0 and no text, even
    // when its digits had arrived.
    const struct
    {
        const char *row;
        QByteArray script;
        int code;
        const char *line;
    } rows[] = {
        { "leading blanks", "  230 Logged in\r\n", 230, "  230 Logged in" },
        { "a letter first", "Hello\r\n", 0, "Hello" },
        { "several lines count as the last",
            "220-Welcome\r\n220-more\r\n  220 inside\r\n220 Ready\r\n", 220, "220 Ready" },
        { "the peer closes before a line ends", "220 no end", 0, "" },
        { "the peer closes within several lines", "220-Welcome\r\n220-", 0, "" },
    };
    for (const auto &row : rows) {
        // The peer closes right after the script, so a row without a finished line ends with 0
        // instead of waiting for more.
        LoopbackPeer once(saying(row.script, true));
        CSocketClient client;
        ASSERT_TRUE(client.ConnectTo(once.port(), QStringLiteral("127.0.0.1"))) << row.row;
        EXPECT_EQ(client.ReadReply(&line), row.code) << row.row;
        // The variable is shared by the rows and still holds "220 Ready" when the first cut reply
        // is read, so the empty text also shows that ReadReply clears what it was given.
        EXPECT_EQ(line, QString::fromUtf8(row.line)) << row.row;
    }
}

TEST(SocketClient, FindsAHostByName)
{
    LoopbackPeer peer(saying("220 Ready\r\n"));
    CSocketClient socket;
    ASSERT_TRUE(socket.ConnectTo(peer.port(), QStringLiteral("localhost")));
    EXPECT_EQ(socket.ReadReply(), 220);
    // Names under .invalid are reserved and never resolve, so this fails in the lookup. The port
    // is one that does answer, which leaves the name as the reason.
    EXPECT_FALSE(socket.ConnectTo(peer.port(), QStringLiteral("no-such-host.invalid")));
}

TEST(SocketClient, SendsWholeCommandsAndRefusesBrokenOnes)
{
    // A plain QByteArray can be shared with the peer's handler here because it is filled before
    // the atomic flag is stored, and the test reads it only after it has seen the flag set.
    QByteArray received;
    std::atomic<bool> closed { false };
    LoopbackPeer peer([&](LoopbackPeer::Connection &connection) {
        received = connection.readAll();
        closed = true;
    });
    CSocketClient socket;
    ASSERT_TRUE(socket.ConnectTo(peer.port(), QStringLiteral("127.0.0.1")));
    // A line break may stand only at the end of a command. One in the middle, whether CR LF or a
    // bare LF, would let one call send two commands.
    EXPECT_FALSE(socket.SendCommand(QStringLiteral("USER a\r\nPASS b\r\n")));
    EXPECT_FALSE(socket.SendCommand(QStringLiteral("USER a\nb\r\n")));
    // Here the command has 6 + 4100 + 2 = 4108 bytes and is refused. The next one has 6 + 4087 + 2
    // = 4095 and passes, line end included in the count.
    EXPECT_FALSE(socket.SendCommand(
        QStringLiteral("RETR /") + QString(4100, QLatin1Char('a')) + QStringLiteral("\r\n")));
    EXPECT_TRUE(socket.SendCommand(
        QStringLiteral("RETR /") + QString(4087, QLatin1Char('a')) + QStringLiteral("\r\n")));
    EXPECT_TRUE(socket.SendCommand(QStringLiteral("NOOP\r\n")));
    // Closing ends the stream the peer is reading, so its handler gets past readAll and sets the
    // flag awaited next.
    socket.CloseSocket();
    ASSERT_TRUE(kxtest::waitUntil([&] { return closed.load(); }, 30000));
    // The exact comparison shows that the three refused commands left no byte on the connection.
    EXPECT_EQ(received, "RETR /" + QByteArray(4087, 'a') + "\r\nNOOP\r\n");
}

// A connect that the system keeps waiting (the listener's queue is full) ends when another
// thread cancels it or sets the stop event.
TEST(SocketClient, AStopOrACancelEndsAConnect)
{
    LoopbackPeer peer(LoopbackPeer::Handler(), 0, true);
    ASSERT_TRUE(peer.ok());
    // These two connections take up the room in the listener's queue, so the connect under test
    // gets no answer and stays blocked.
    const int first = knock(peer.port());
    const int second = knock(peer.port());
    for (const bool byCancel : { true, false }) {
        CManualResetEvent stop;
        CSocketClient socket;
        socket.SetStopEvent(&stop);
        // The start value -1 stands for a thread that has not finished, apart from 0 for a failed
        // connect and 1 for a successful one.
        std::atomic<int> connected { -1 };
        std::thread connecting([&] {
            connected = socket.ConnectTo(peer.port(), QStringLiteral("127.0.0.1")) ? 1 : 0;
        });
        // The cancel has to wait until the thread is inside its blocking call, since a cancel that
        // comes earlier would meet nothing and the connect would go on waiting. The result is only
        // noted here: leaving the test by an ASSERT while the thread is joinable would end the
        // whole process.
        const bool waiting = kxtest::waitUntil([&] { return socket.IsBlocking(); }, 30000);
        if (byCancel)
            socket.CancelBlockingCall();
        else
            stop.Set();
        connecting.join();
        EXPECT_TRUE(waiting) << byCancel;
        EXPECT_EQ(connected, 0) << byCancel;
        EXPECT_FALSE(socket.Connected()) << byCancel;
    }
    ::close(first);
    ::close(second);
}

TEST(SocketClient, AStopOrACancelEndsAReceiveAndTheSendPause)
{
    LoopbackPeer peer([](LoopbackPeer::Connection &connection) { connection.waitForClose(); });
    for (const bool byCancel : { true, false }) {
        CManualResetEvent stop;
        CSocketClient socket;
        socket.SetStopEvent(&stop);
        ASSERT_TRUE(socket.ConnectTo(peer.port(), QStringLiteral("127.0.0.1")));
        // The peer never sends, so Receive can return only through the cancel or the event; the
        // start value 1 cannot be mistaken for the -1 expected later.
        std::atomic<int> received { 1 };
        std::thread receiving([&] {
            char buffer[16];
            received = socket.Receive(buffer, sizeof buffer);
        });
        const bool waiting = kxtest::waitUntil([&] { return socket.IsBlocking(); }, 30000);
        if (byCancel)
            socket.CancelBlockingCall();
        else
            stop.Set();
        receiving.join();
        EXPECT_TRUE(waiting) << byCancel;
        EXPECT_EQ(received, -1) << byCancel;
        // A cancel ends only the call it met; the stop event stays set.
        QString line;
        if (byCancel) {
            // No call is blocking at this moment, so the cancel must leave no mark behind: the
            // command that follows still goes out.
            socket.CancelBlockingCall();
            EXPECT_TRUE(socket.SendCommand(QStringLiteral("NOOP\r\n")));
        } else {
            // With the event still set, a new wait ends at once with -1, which keeps a stop apart
            // from the 0 that a closing peer gives.
            EXPECT_EQ(socket.ReadReply(&line), -1);
        }
        socket.CloseSocket();
    }
}
