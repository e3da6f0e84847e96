// The local test server itself: what it writes on one connection, its port options and the
// servers its login reply names. Read with the server's own frame parser over real sockets.
#include "KxTestSupport.h"
#include "LocalFileServer.h"
#include "LocalFixture.h"
#include "LocalFrame.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The tests start servers inside the test process, or the server program as a child, and check
// what comes back over TCP or on its output. Replies gather in a CLocalFrameParser until a whole
// packet is there, as one read may hold a part of a packet or several. In-process servers start
// from this JSON, with its "servers" replaced where the login reply is under test. They listen on
// port 0, so the system picks a free port, which is asked for afterwards.
const char kFixture[] = R"({
  "im": {"key": "VelkaTestKey0001", "heartbeatReply": "e"},
  "users": [{"username": "alice", "password": "alice-pass"}]
})";

class LocalImServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        server = std::make_unique<CLocalImServer>(fixture);
        ASSERT_TRUE(server->listen(0));
        client.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        // Both ends are awaited: the system can complete the client's connection before the server
        // has accepted it, and peer() would then have nothing to return.
        ASSERT_TRUE(kxtest::waitUntil([this] {
            return client.state() == QAbstractSocket::ConnectedState && server->lastConnection();
        }));
        // Arriving bytes are only handed to the parser here; takePackets() cuts them into packets
        // later.
        QObject::connect(&client, &QTcpSocket::readyRead, [this] { parser.append(client.readAll()); });
    }

    // Every packet the client has read so far, or false at the first bytes that are no packet.
    bool takePackets()
    {
        for (;;) {
            CLocalPacket packet;
            // One call yields at most one packet, so the loop goes on until the parser needs more
            // bytes.
            const CLocalFrameParser::Result r = parser.next(packet);
            if (r == CLocalFrameParser::NeedMore)
                return true;
            // This is how mixed packets are noticed: foreign bytes inside a packet upset its
            // length or its checksum.
            if (r == CLocalFrameParser::TooLong || !packet.crcOk)
                return false;
            received.append(packet);
        }
    }

    // Waits for n packets in total since received was last cleared, not for n more. Bad bytes end
    // the wait at once instead of using up the time-out.
    bool waitPackets(int n)
    {
        bool sound = true;
        kxtest::waitUntil([&] {
            sound = takePackets();
            return !sound || received.size() >= n;
        });
        // Checked again here because the wait may also have ended by time-out, with too few
        // packets.
        return sound && received.size() >= n;
    }

    // The server's end of the fixture's connection; client is the only socket that connects to
    // this server.
    CLocalImConnection *peer() { return server->lastConnection(); }

    std::unique_ptr<CLocalImServer> server;
    QTcpSocket client;
    // Keeps the bytes of an unfinished packet between reads.
    CLocalFrameParser parser;
    QList<CLocalPacket> received;
};

} // namespace

// A packet going out in pieces holds back what is sent after it, whichever switch sends that:
// a merged write, a plain one or raw bytes never land in the middle of its bytes. (A split
// heartbeat reply with a merged write in its middle made the session's tests flaky.)
TEST_F(LocalImServerTest, PacketsNeverInterleaveOnOneConnection)
{
    const QByteArray split = R"({"n":1,"pad":"aaaaaaaaaaaaaaaaaaaa"})";
    const struct
    {
        const char *name;
        // Gets the server's live switches as well, so a case can change the way of writing while
        // the split packet is still on its way.
        std::function<void(CLocalImConnection *, CLocalImFailures &)> sendAfter;
        QList<QByteArray> bodies; // after the split packet
    } cases[] = {
        { "merged write while a split packet is pending",
            [](CLocalImConnection *c, CLocalImFailures &f) {
                // The three packets are sent with merging on and released by flushMerged(). The
                // empty body expected between the two JSON bodies is the 'e' packet, so their own
                // order is checked too.
                f.mergeWrites = true;
                c->sendJson(R"({"n":3})");
                c->sendPacket('e', QByteArray());
                c->sendJson(R"({"n":4})");
                c->flushMerged();
            },
            { R"({"n":3})", "", R"({"n":4})" } },
        { "plain write while a split packet is pending",
            [](CLocalImConnection *c, CLocalImFailures &) { c->sendJson(R"({"n":5})"); },
            { R"({"n":5})" } },
        { "raw bytes while a split packet is pending",
            [](CLocalImConnection *c, CLocalImFailures &) {
                // Encoded by hand as a whole packet, so that the parser can still read what went
                // out as raw bytes.
                c->sendRaw(CLocalFrame::encode(' ', R"({"n":6})"));
            },
            { R"({"n":6})" } },
        { "another split packet behind it",
            [](CLocalImConnection *c, CLocalImFailures &f) {
                f.splitChunk = 2;
                c->sendJson(R"({"n":7,"pad":"bbbbbbbb"})");
            },
            { R"({"n":7,"pad":"bbbbbbbb"})" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        CLocalImFailures &f = server->failures();
        // Every case starts from default switches, so none set by the case before it has an
        // effect.
        f = CLocalImFailures();
        f.splitChunk = 3;
        // Its first 3 bytes leave now, the rest on the split timer: the next write comes
        // while the packet is unfinished.
        peer()->sendJson(split);
        // Splitting is off again before the next write, so only the first packet goes out in
        // pieces unless the case turns it on itself.
        f.splitChunk = 0;
        c.sendAfter(peer(), f);
        // The split packet and those behind it: the merged case has three bodies and waits for
        // four packets.
        ASSERT_TRUE(waitPackets(1 + c.bodies.size()));
        // waitPackets() is content with more than it asked for. The exact count rules out extra
        // packets and keeps the at() calls below in range.
        ASSERT_EQ(received.size(), 1 + c.bodies.size());
        EXPECT_EQ(received.at(0).body, split);
        for (int i = 0; i < c.bodies.size(); ++i)
            EXPECT_EQ(received.at(i + 1).body, c.bodies.at(i)) << i;
        f = CLocalImFailures();
    }
}

namespace {

// Signs in as alice over a raw socket and returns the reply's "servers".
QJsonObject loginReplyServers(quint16 imPort)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), imPort);
    // Failure gives an empty object, which the callers' comparisons then report as a mismatch.
    if (!kxtest::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return QJsonObject();
    // The two literals join into one JSON text. Account and token have to match the user in
    // kFixture.
    socket.write(CLocalFrame::encode(' ', R"({"sid":"auth","cid":"login","sq":1,"data":{"login":)"
                                          R"({"account":"alice","token":"alice-pass"}}})"));
    CLocalFrameParser parser;
    CLocalPacket packet;
    // The first whole packet on the connection is taken as the login reply.
    const bool got = kxtest::waitUntil([&] {
        parser.append(socket.readAll());
        return parser.next(packet) == CLocalFrameParser::Packet;
    });
    if (!got)
        return QJsonObject();
    // A body that is no JSON, or lacks a level, gives an empty object in the end, so no step needs
    // its own check.
    return QJsonDocument::fromJson(packet.body)
        .object()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("servers"))
        .toObject();
}

} // namespace

// A server the fixture names without a port is this test server's own listener, so a client
// told to go there comes back to it; a port the fixture sets is sent as it is.
TEST(LocalServerSet, LoginNamesTheLivePortsUnlessTheFixtureSetsThem)
{
    // Stands for a port known only once the servers listen. It is negative because 0 already means
    // that there is no entry.
    enum { Live = -1 };
    const struct
    {
        const char *name;
        const char *servers;
        int imPorts[2]; // 0: no such entry
        // 0 means no user server: reading its missing port below gives 0 as well.
        int userPort;
    } cases[] = {
        { "no ports", R"({"im_server":[{"ip":"127.0.0.1"}],"user_server":{"ip":"127.0.0.1"}})",
            { Live, 0 }, Live },
        { "port 0", R"({"im_server":[{"ip":"127.0.0.1","port":0}],"user_server":{"port":0}})",
            { Live, 0 }, Live },
        { "explicit ports",
            R"({"im_server":[{"ip":"10.0.0.1","port":7000}],"user_server":{"ip":"u","port":8443}})",
            { 7000, 0 }, 8443 },
        { "one of each",
            R"({"im_server":[{"ip":"10.0.0.1","port":7000},{"ip":"127.0.0.1"}],"file_server":{"ip":"f"}})",
            { 7000, Live }, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        // Replaced before the set starts, as start() is given the fixture.
        fixture.servers = QJsonDocument::fromJson(c.servers).object();
        CLocalServerSet set;
        QString error;
        ASSERT_TRUE(set.start(fixture, CLocalServerOptions(), &error)) << error.toStdString();
        // The live ports can be read only now, after start() has opened the listeners.
        const int imLive = set.imServer()->port();
        const int httpLive = set.httpServer()->httpPort();
        const QJsonObject servers = loginReplyServers(set.imServer()->port());
        const QJsonArray im = servers.value(QStringLiteral("im_server")).toArray();
        for (int i = 0; i < 2; ++i) {
            const int expected = c.imPorts[i] == Live ? imLive : c.imPorts[i];
            // A 0 ends the list, so its size must be the index reached. For { Live, 0 } entry 0 is
            // compared with the live port, and at i = 1 the size must be 1.
            if (expected == 0) {
                EXPECT_EQ(im.size(), i);
                break;
            }
            EXPECT_EQ(im.at(i).toObject().value(QStringLiteral("port")).toInt(), expected) << i;
        }
        const int user = servers.value(QStringLiteral("user_server")).toObject().value(
            QStringLiteral("port")).toInt(0);
        EXPECT_EQ(user, c.userPort == Live ? httpLive : c.userPort);
        // A file server without a port gets the live file listener's; the rest stays as it is.
        QJsonObject file = fixture.servers.value(QStringLiteral("file_server")).toObject();
        // The port is added only if the fixture names a file server; otherwise both sides must be
        // empty objects. For {"ip":"f"} the reply must hold "f" and the live port, and nothing
        // else.
        if (fixture.servers.contains(QStringLiteral("file_server")))
            file.insert(QStringLiteral("port"), int(set.fileServer()->port()));
        EXPECT_EQ(servers.value(QStringLiteral("file_server")).toObject(), file);
    }
}

// A map server without an address is the listener's own app management.
TEST(LocalServerSet, MapServerWithoutAnAddressIsTheLiveAppManagement)
{
    const struct
    {
        const char *servers;
        const char *url; // %1: the live HTTP port
    } cases[] = {
        { R"({"map_server":{}})", "http://127.0.0.1:%1/mam-api" },
        { R"({"map_server":{"url":""}})", "http://127.0.0.1:%1/mam-api" },
        { R"({"map_server":{"url":"http://map.example/api/"}})", "http://map.example/api/" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.servers);
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        fixture.servers = QJsonDocument::fromJson(c.servers).object();
        CLocalServerSet set;
        ASSERT_TRUE(set.start(fixture, CLocalServerOptions()));
        const QJsonObject servers = loginReplyServers(set.imServer()->port());
        QString url = QString::fromLatin1(c.url);
        // replace() leaves a text without the marker alone, as in the third case, whose address
        // must come back unchanged.
        url.replace(QStringLiteral("%1"), QString::number(set.httpServer()->httpPort()));
        EXPECT_EQ(servers.value(QStringLiteral("map_server")).toObject().value("url").toString(),
                  url);
    }
}

// Runs the real program. Values that are no port must end it with an exit code and a message; the
// default must bring it up and make it print the port it got.
TEST(LocalServerProgram, PortOptionsAreValidated)
{
    const struct
    {
        const char *option;
        // One past the highest port, a negative number, digits with text behind them, nothing at
        // all, and 2^32 + 1, which would turn into 1 if it were cut to 32 bits.
        const char *value;
    } refused[] = {
        { "--im-port", "65536" },
        { "--im-port", "-1" },
        { "--http-port", "80x" },
        { "--https-port", "" },
        { "--http-port", "4294967297" },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.option) + "=" + c.value);
        QProcess program;
        // Option and value are joined into one argument, so that "-1" is not read as an option of
        // its own and the empty value still reaches the program.
        program.start(QStringLiteral(KX_LOCALSERVER_PROGRAM),
                      { QString::fromLatin1(c.option) + QLatin1Char('=') + QString::fromLatin1(c.value) });
        ASSERT_TRUE(program.waitForFinished(20000));
        // Checked as well because an exit code means something only after a normal exit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2);
        const QByteArray err = program.readAllStandardError();
        EXPECT_TRUE(err.contains("must be a port from 1 to 65535 (0: any free port)")) << err.constData();
        // A refused start must not print a port line that a caller could take for a running
        // server.
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    }

    // 0, the default, still takes any free port.
    QProcess program;
    program.start(QStringLiteral(KX_LOCALSERVER_PROGRAM), { QStringLiteral("--im-port=0") });
    QByteArray out;
    // Output can arrive in pieces, so it is gathered until a line is complete. A program that has
    // quit ends the wait early.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        out += program.readAllStandardOutput();
        return out.contains('\n') || program.state() == QProcess::NotRunning;
    }, 20000));
    EXPECT_TRUE(out.startsWith("im_port=")) << out.constData();
    // "im_port=" has 8 characters. In "im_port=40123\n" the line break is at 13, so 13 - 8 = 5
    // characters are read, "40123". Text that is no number gives 0 and fails.
    EXPECT_GT(out.mid(8, out.indexOf('\n') - 8).toUInt(), 0u);
    // The program is still serving at this point, so it is killed, then waited for so that the
    // QProcess is not destroyed while it runs.
    program.kill();
    program.waitForFinished(5000);
}

// A login counts as a phone when its "os" is a phone system; presence answers say so.
TEST(LocalImServerPresence, APhoneLoginIsMobileOnline)
{
    const struct
    {
        const char *os;
        int pc;
        int mobile;
    } cases[] = {
        { "Windows", 1, 0 }, { "", 1, 0 }, { "Android", 0, 1 }, { "iOS", 0, 1 },
        { "android", 1, 0 }, // the names are the systems' own, case and all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.os);
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        // A new server for each case, so alice's login from the case before cannot count as online
        // here.
        CLocalImServer server(fixture);
        ASSERT_TRUE(server.listen(0));
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        // Lives outside nextBody, so bytes read beyond one packet are kept for the next call.
        CLocalFrameParser parser;
        const auto nextBody = [&] {
            CLocalPacket packet;
            const bool got = kxtest::waitUntil([&] {
                parser.append(socket.readAll());
                return parser.next(packet) == CLocalFrameParser::Packet;
            });
            // A time-out gives an empty object, which fails the checks on the body.
            return got ? QJsonDocument::fromJson(packet.body).object() : QJsonObject();
        };
        const QJsonObject login { { "sid", "auth" }, { "cid", "login" }, { "sq", 1 },
            { "data",
                QJsonObject { { "login",
                    QJsonObject {
                        { "account", "alice" }, { "token", "alice-pass" }, { "os", c.os } } } } } };
        socket.write(CLocalFrame::encode(' ', QJsonDocument(login).toJson(QJsonDocument::Compact)));
        // The reply is awaited first, so that the server has handled the login before its state is
        // asked for.
        ASSERT_TRUE(nextBody().contains(QStringLiteral("data")));
        EXPECT_TRUE(server.isOnline(QStringLiteral("alice")));
        EXPECT_EQ(server.isPcOnline(QStringLiteral("alice")), c.pc == 1);
        EXPECT_EQ(server.isMobileOnline(QStringLiteral("alice")), c.mobile == 1);

        // The same state is now asked for over the connection, and the answer must agree with the
        // server's own methods above.
        const QJsonObject ask { { "sid", "user" }, { "cid", "refreshOnlineStatus" }, { "sq", 2 },
            { "data",
                QJsonObject {
                    { "users", QJsonArray { "alice" } }, { "appkeys", QJsonArray { "" } } } } };
        socket.write(CLocalFrame::encode(' ', QJsonDocument(ask).toJson(QJsonDocument::Compact)));
        const QJsonObject status = nextBody()
                                       .value(QStringLiteral("data"))
                                       .toObject()
                                       .value(QStringLiteral("users"))
                                       .toArray()
                                       .at(0)
                                       .toObject();
        // The default of -1 tells a missing field from a real 0.
        EXPECT_EQ(status.value(QStringLiteral("pc_online_status")).toInt(-1), c.pc);
        EXPECT_EQ(status.value(QStringLiteral("mobile_online_status")).toInt(-1), c.mobile);
    }
}
