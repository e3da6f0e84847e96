// The remote-help repeater over real sockets: two ends with one id meet and talk, others wait
// or are dropped.
#include "KxTestSupport.h"
#include "LocalVncRepeater.h"

#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plain TCP ends connect to a repeater, send it a greeting of fixed size with an id in it, and the
// tests follow the outcome through its signals, its counts and the state of the sockets.
// greeting() writes the id over the start of a zero-filled block, so the id must fit into
// GreetingSize for the block to keep its size. A last test starts the server program and reads the
// repeater's port from its output.
QByteArray greeting(const QByteArray &id)
{
    QByteArray block(CLocalVncRepeater::GreetingSize, '\0');
    block.replace(0, id.size(), id);
    return block;
}

class LocalVncRepeaterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(repeater.listen(0)); }

    // The socket stays owned by ends. The returned pointer survives growth of the vector, as only
    // the unique_ptr moves. A failed connection is reported by EXPECT, because ASSERT cannot be
    // used in a function that returns a value.
    QTcpSocket *connectEnd()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), repeater.port());
        EXPECT_TRUE(socket->waitForConnected(5000));
        ends.push_back(std::move(socket));
        return ends.back().get();
    }

    // Reads until the end holds n bytes or closes.
    static QByteArray readBytes(QTcpSocket *end, int n)
    {
        QByteArray got;
        kxtest::waitUntil([&] {
            // Reading comes before the state check, so bytes that arrive together with the close
            // are still returned. The result can be longer than n, or shorter after a close or
            // time-out.
            got += end->readAll();
            return got.size() >= n || end->state() != QAbstractSocket::ConnectedState;
        });
        return got;
    }

    CLocalVncRepeater repeater;
    std::vector<std::unique_ptr<QTcpSocket>> ends;
};

} // namespace

TEST_F(LocalVncRepeaterTest, endsWithOneIdAreJoinedAndRelayBothWays)
{
    QStringList paired;
    QObject::connect(
        &repeater, &CLocalVncRepeater::paired, [&paired](const QString &id) { paired << id; });
    QTcpSocket *server = connectEnd();
    // The sharing side speaks first: its protocol version follows the greeting at once, split
    // across writes, before the viewer is there.
    const QByteArray hello = greeting("ID:167772161");
    server->write(hello.left(100));
    server->flush();
    // Only the first part of the greeting has been sent, so an end counts as waiting before its
    // greeting is whole.
    ASSERT_TRUE(kxtest::waitUntil([&] { return repeater.waitingCount() == 1; }));
    // The greeting's end and the version share one write: the repeater has to cut between them and
    // keep the version until a viewer comes.
    server->write(hello.mid(100) + "RFB 003.008\n");
    QTcpSocket *stranger = connectEnd();
    stranger->write(greeting("ID:-1062731510"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return repeater.waitingCount() == 2; }));
    EXPECT_EQ(paired.count(), 0) << "different ids stay apart";

    QTcpSocket *viewer = connectEnd();
    viewer->write(greeting("ID:167772161"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return paired.count() == 1; }));
    EXPECT_EQ(repeater.pairedIds(), QStringList { "ID:167772161" });
    // The stranger is the one still waiting.
    EXPECT_EQ(repeater.waitingCount(), 1);
    // The version line is 12 bytes long. It must come first, so the greeting itself is not passed
    // on.
    EXPECT_EQ(readBytes(viewer, 12), QByteArray("RFB 003.008\n"));

    QByteArray large(300000, 'x');
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats, which shows up
    // bytes in the wrong place. At i = 37 the product 259 is stored as 3.
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7);
    viewer->write(large);
    EXPECT_EQ(readBytes(server, large.size()), large);

    // One end leaves: the other is closed after what was on its way.
    server->write("bye");
    // disconnectFromHost() sends what is still to be written before it closes, so "bye" goes out
    // first.
    server->disconnectFromHost();
    EXPECT_EQ(readBytes(viewer, 3), QByteArray("bye"));
    EXPECT_TRUE(
        kxtest::waitUntil([&] { return viewer->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(kxtest::waitUntil([&] { return repeater.relayCount() == 0; }));
}

TEST_F(LocalVncRepeaterTest, unpairedAndMalformedEndsAreDropped)
{
    const struct
    {
        const char *name;
        QByteArray sent;
        // 1 ms makes the first two cases run out at once. With 60000 a prompt drop can only come
        // from the greeting itself.
        int timeoutMs;
        // Empty where no usable id was received, also for "ID:2", whose greeting never became
        // whole.
        QString droppedId;
    } cases[] = {
        { "no partner within the time-out", greeting("ID:1"), 1, QStringLiteral("ID:1") },
        { "no whole greeting within the time-out", QByteArray("ID:2"), 1, QString() },
        { "a greeting without an id", QByteArray(CLocalVncRepeater::GreetingSize, '\0'), 60000,
            QString() },
        { "an id that is no text", greeting("ID:\x01"), 60000, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the end connects, so that its wait falls under this case's limit.
        repeater.setPairTimeout(c.timeoutMs);
        QStringList dropped;
        const QMetaObject::Connection watch = QObject::connect(&repeater,
            &CLocalVncRepeater::dropped, [&dropped](const QString &id) { dropped << id; });
        QTcpSocket *end = connectEnd();
        end->write(c.sent);
        ASSERT_TRUE(kxtest::waitUntil([&] { return dropped.count() == 1; }));
        EXPECT_EQ(dropped.at(0), c.droppedId);
        EXPECT_TRUE(
            kxtest::waitUntil([&] { return end->state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(repeater.waitingCount(), 0);
        // The lambda refers to this round's list, so it must be disconnected before the list goes
        // out of scope.
        QObject::disconnect(watch);
    }
    EXPECT_TRUE(repeater.pairedIds().isEmpty());
}

TEST(LocalServerProgram, printsTheRepeatersPort)
{
    QProcess program;
    program.start(
        QStringLiteral(KX_LOCALSERVER_PROGRAM), { QStringLiteral("--vnc-repeater-port=0") });
    QByteArray out;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            out += program.readAllStandardOutput();
            // Other lines may be printed too. Waiting for a final line break makes sure the port's
            // line is not cut short.
            return (out.contains("vnc_repeater_port=") && out.endsWith('\n'))
                || program.state() == QProcess::NotRunning;
        },
        20000));
    const int at = out.indexOf("vnc_repeater_port=");
    ASSERT_GE(at, 0) << out.constData();
    const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
    // "vnc_repeater_port=" has 18 characters, so the number starts at index 18 of the line.
    EXPECT_GT(line.mid(18).toUInt(), 0u) << line.constData();
    program.kill();
    program.waitForFinished(5000);
}
