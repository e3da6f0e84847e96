// The message session over real sockets on 127.0.0.1 against the local test server.
#include "KxTestSupport.h"
#include "LocalCipher.h"
#include "LocalFrame.h"
#include "LocalImServer.h"
#include "session/json/CJsonParam.h"
#include "session/net/CIMMsgSession.h"
#include "session/net/NetLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"map_server": {"url": "http://127.0.0.1/api/"}},
  "users": [{"username": "alice", "password": "alice-pass", "mobile": "1380",
             "accessToken": "alice-access-token-123", "secretKey": "alice-secret-456"}]
})";

QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

std::string loginText(int sq, const char *password)
{
    return std::string(R"({"cid":"login","data":{"login":{"account":"alice","appKey":"velka-test","token":")")
           + password + R"("}},"sid":"auth","sq":)" + std::to_string(sq) + "}";
}

class SessionTest : public ::testing::Test
{
protected:
    void start(bool encrypt = false, int tickMs = 10)
    {
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        fixture.encrypt = encrypt;
        server = std::make_unique<CLocalImServer>(fixture);
        ASSERT_TRUE(server->listen(0));
        makeSession(tickMs);
    }

    void makeSession(int tickMs)
    {
        session = std::make_unique<CIMMsgSession>();
        session->setSessionKey("VelkaTestKey0001");
        session->setTickInterval(tickMs);
        session->setConnectTimeout(3000);
        QObject::connect(session.get(), &CIMMsgSession::CmdJsonDataReaded, &ctx,
                         [this](const std::string &t) { texts.append(t); });
        QObject::connect(session.get(), &CIMMsgSession::connected, &ctx, [this] { ++connectedCount; });
        QObject::connect(session.get(), &CIMMsgSession::disconnected, &ctx, [this] { ++disconnectedCount; });
        QObject::connect(session.get(), &CIMMsgSession::error, &ctx, [this](int c) { errors.append(c); });
        QObject::connect(session.get(), &CIMMsgSession::CommandSendFailed, &ctx,
                         [this](int id) { failed.append(id); });
    }

    // A fresh session connected to a peer of the given port, reading up to `bound` ahead.
    void connectTo(quint16 port, qint64 bound = CIMMsgSession::DEFAULT_RECEIVE_BOUND)
    {
        makeSession(10);
        // These peers speak only the frame: no answer to the request for encryption.
        session->setEncryptionWait(0);
        session->setReceiveBound(bound);
        session->connectServer("127.0.0.1", port);
        ASSERT_TRUE(kxtest::waitUntil([this] { return connectedCount > 0; }));
    }

    void connectAndWait()
    {
        session->connectServer("127.0.0.1", server->port());
        ASSERT_TRUE(kxtest::waitUntil([this] { return connectedCount > 0 && server->lastConnection(); }));
    }

    CLocalImConnection *peer() { return server->lastConnection(); }

    bool waitTexts(int n) { return kxtest::waitUntil([&] { return texts.size() >= n; }); }
    bool waitServerTexts(int n)
    {
        return kxtest::waitUntil([&] { return peer() && peer()->texts().size() >= n; });
    }

    void TearDown() override
    {
        session.reset();
        server.reset();
    }

    QObject ctx;
    std::unique_ptr<CLocalImServer> server;
    std::unique_ptr<CIMMsgSession> session;
    QList<std::string> texts;
    int connectedCount = 0;
    int disconnectedCount = 0;
    QList<int> errors;
    QList<int> failed;
};

} // namespace

TEST_F(SessionTest, helloAndHeartbeatBytesOnTheWire)
{
    start();
    connectAndWait();
    EXPECT_EQ(session->getLocalAddress(), "127.0.0.1");
    // 'f' with the body '*' first, then the heartbeat 64 00 00 00 00 FF FF.
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->rawReceived().size() >= 15; }));
    EXPECT_EQ(peer()->rawReceived().left(15).toHex(' '),
              hexBytes("66000000012a9f3e" "6400000000ffff").toHex(' '));
}

TEST_F(SessionTest, heartbeatEveryThreeSecondsOfTheInjectedClock)
{
    kxtest::FakeClock clock;
    start();
    connectAndWait();
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets('d') == 1; }));
    clock.advanceMs(2900);
    // Ticks that would beat now, then a marker sent after them: once it is in, so would be a beat.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session->runTick());
    session->addCmd(R"({"marker":1})", 1, 300);
    ASSERT_TRUE(session->runTick());
    ASSERT_TRUE(waitServerTexts(1));
    EXPECT_EQ(peer()->countPackets('d'), 1);
    clock.advanceMs(200);
    EXPECT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets('d') == 2; }));
    session.reset(); // before the clock goes
}

TEST_F(SessionTest, loginRepliesArriveAsTexts)
{
    start();
    connectAndWait();
    session->addCmd(loginText(1, "alice-pass"), 1, 1);
    session->addCmd(loginText(2, "wrong"), 2, 1);
    ASSERT_TRUE(waitTexts(2));
    Json::Value ok;
    Json::Value bad;
    ASSERT_TRUE(CJsonParam::parseJson(texts[0], ok));
    ASSERT_TRUE(CJsonParam::parseJson(texts[1], bad));
    EXPECT_EQ(ok["sq"].asInt(), 1);
    EXPECT_EQ(ok["data"]["loginRes"]["userInfo"]["username"].asString(), "alice");
    EXPECT_EQ(ok["data"]["loginRes"]["accessToken"].asString(), "alice-access-token-123");
    EXPECT_EQ(bad["sq"].asInt(), 2);
    EXPECT_EQ(bad["err"]["code"].asInt(), 12001);
    // Sent plain: ' ' packets.
    EXPECT_EQ(peer()->countPackets(' '), 2);
    EXPECT_EQ(peer()->texts().first().toStdString(), loginText(1, "alice-pass"));

    // The server ends alice's session with the "kicked" push.
    EXPECT_EQ(server->kick("alice"), 1);
    ASSERT_TRUE(waitTexts(3));
    Json::Value kicked;
    ASSERT_TRUE(CJsonParam::parseJson(texts[2], kicked));
    EXPECT_EQ(kicked["cid"].asString(), "kicked");
}

TEST_F(SessionTest, encryptionSwitchedOnAndOff)
{
    start(true);
    connectAndWait();
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));

    session->addCmd(R"({"cid":"x","sid":"y","sq":5})", 5, 300);
    ASSERT_TRUE(waitServerTexts(1));
    EXPECT_EQ(peer()->countPackets('*'), 1);
    EXPECT_EQ(peer()->texts().at(0), QByteArray(R"({"cid":"x","sid":"y","sq":5})"));
    // The reply came back encrypted; the text keeps the peer's final NUL.
    ASSERT_TRUE(waitTexts(1));
    EXPECT_EQ(texts[0].back(), '\0');
    Json::Value reply;
    ASSERT_TRUE(CJsonParam::parseJson(std::string(texts[0].c_str()), reply));
    EXPECT_EQ(reply["err"]["code"].asInt(), 403);

    // An empty text is still sent plain, even while encryption is on.
    session->addCmd(std::string(), 6, 300);
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets(' ') == 1; }));

    // A plain-typed packet is decrypted too while the flag is on.
    QByteArray sealed;
    ASSERT_TRUE(CLocalCipher::seal("VelkaTestKey0001", R"({"cid":"msg","n":1})", sealed));
    peer()->sendRaw(CLocalFrame::encode(' ', sealed));
    ASSERT_TRUE(waitTexts(2));
    EXPECT_STREQ(texts[1].c_str(), R"({"cid":"msg","n":1})");

    peer()->setEncryption(false);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !session->isEncrypted(); }));
    session->addCmd(R"({"plain":true})", 7, 300);
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets(' ') == 2; }));
    EXPECT_EQ(peer()->texts().last(), QByteArray(R"({"plain":true})"));
}

TEST_F(SessionTest, encryptionFlagSurvivesAReconnect)
{
    start(true);
    connectAndWait();
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));
    // The next connection is not switched by the server: its 'g' never comes.
    server->mutableFixture().encrypt = false;
    server->failures().holdEncryptionSwitch = true;
    session->setEncryptionWait(50);
    server->dropAll();
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount > 0; }));
    session->connectServer("127.0.0.1", server->port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return connectedCount == 2 && server->connections().size() == 2; }));
    EXPECT_TRUE(session->isEncrypted());
    session->addCmd(R"({"after":"reconnect"})", 9, 300);
    ASSERT_TRUE(waitServerTexts(1));
    EXPECT_EQ(peer()->countPackets('*'), 1);
}

TEST_F(SessionTest, splitAndMergedPackets)
{
    start();
    connectAndWait();
    server->failures().splitChunk = 3;
    peer()->sendJson(R"({"n":1,"pad":"aaaaaaaaaaaaaaaaaaaa"})");
    peer()->sendJson(R"({"n":2})");
    ASSERT_TRUE(waitTexts(2));
    EXPECT_EQ(texts[0], R"({"n":1,"pad":"aaaaaaaaaaaaaaaaaaaa"})");
    EXPECT_EQ(texts[1], R"({"n":2})");

    server->failures().splitChunk = 0;
    server->failures().mergeWrites = true;
    peer()->sendJson(R"({"n":3})");
    peer()->sendPacket('e', QByteArray());
    peer()->sendJson(R"({"n":4})");
    peer()->flushMerged();
    ASSERT_TRUE(waitTexts(4));
    EXPECT_EQ(texts[2], R"({"n":3})");
    EXPECT_EQ(texts[3], R"({"n":4})");
}

TEST_F(SessionTest, crcCases)
{
    start();
    connectAndWait();
    struct Case
    {
        const char *name;
        bool zero;
        bool corrupt;
        bool delivered;
    };
    const Case cases[] = {
        {"correct CRC delivered", false, false, true},
        {"CRC 00 00 accepted", true, false, true},
        {"bad CRC dropped", false, true, false},
    };
    for (const Case &c : cases) {
        server->failures().zeroCrc = c.zero;
        server->failures().corruptCrc = c.corrupt;
        const QByteArray text = QByteArray("{\"case\":\"") + c.name + "\"}";
        peer()->sendJson(text);
        server->failures().zeroCrc = false;
        server->failures().corruptCrc = false;
        // The next packet is always read: the framing is not disturbed by a drop.
        peer()->sendJson(R"({"next":true})");
        ASSERT_TRUE(kxtest::waitUntil([&] { return !texts.isEmpty() && texts.last() == R"({"next":true})"; }))
            << c.name;
        const bool found = texts.contains(text.toStdString());
        EXPECT_EQ(found, c.delivered) << c.name;
        texts.clear();
    }
    // A 'g' packet is never CRC-checked.
    server->failures().corruptCrc = true;
    peer()->setEncryption(true);
    EXPECT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));
    EXPECT_EQ(connectedCount, 1);
    EXPECT_EQ(disconnectedCount, 0);
}

TEST_F(SessionTest, heartbeatTypesWithABodyAreTexts)
{
    start();
    connectAndWait();
    peer()->sendPacket('d', R"({"from":"d"})");
    peer()->sendPacket('e', QByteArray());
    peer()->sendPacket('e', R"({"from":"e"})");
    peer()->sendPacket('q', R"({"from":"q"})");
    ASSERT_TRUE(waitTexts(3));
    EXPECT_EQ(texts[0], R"({"from":"d"})");
    EXPECT_EQ(texts[1], R"({"from":"e"})");
    EXPECT_EQ(texts[2], R"({"from":"q"})");
}

TEST_F(SessionTest, announcedLengthIsBounded)
{
    start();
    connectAndWait();
    peer()->sendOversizedHeader(CIMPacketFrame::MAX_BODY_LENGTH + 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }));
    EXPECT_TRUE(kxtest::waitUntil([&] { return !peer()->isOpen(); }));
    EXPECT_TRUE(texts.isEmpty());

    // A smaller bound (injected) applies the same way, and the session connects again.
    session->setMaxBodyLength(100);
    session->connectServer("127.0.0.1", server->port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return connectedCount == 2 && server->connections().size() == 2; }));
    peer()->sendJson(QByteArray(R"({"small":1})"));
    ASSERT_TRUE(waitTexts(1));
    peer()->sendJson(QByteArray("{\"big\":\"") + QByteArray(200, 'b') + "\"}");
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 2; }));
    EXPECT_EQ(texts.size(), 1);
}

TEST_F(SessionTest, oversizedEncryptedBodyDroppedAndNextRead)
{
    start(true);
    connectAndWait();
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));
    peer()->sendRaw(CLocalFrame::encode(' ', QByteArray(204816, '\x33')));
    peer()->sendJson(R"({"after":"big"})");
    ASSERT_TRUE(waitTexts(1));
    EXPECT_STREQ(texts[0].c_str(), R"({"after":"big"})");
    EXPECT_EQ(disconnectedCount, 0);
}

TEST_F(SessionTest, textTooLongToEncryptIsReportedNotSent)
{
    start(true);
    connectAndWait();
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));
    std::string random(300000, '\0');
    for (char &c : random)
        c = char('!' + QRandomGenerator::global()->bounded(90));
    session->addCmd(random, 41, 300);
    session->addCmd(R"({"small":true})", 42, 300);
    ASSERT_TRUE(kxtest::waitUntil([&] { return failed.contains(41); }));
    ASSERT_TRUE(waitServerTexts(1));
    EXPECT_EQ(peer()->texts().size(), 1);
    EXPECT_FALSE(failed.contains(42));
}

TEST_F(SessionTest, connectRequestWhileConnectedIsIgnored)
{
    start();
    connectAndWait();
    session->connectServer("127.0.0.1", server->port());
    // The next ticks take the request up; a text queued after them goes out on the connection
    // that is then open.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session->runTick());
    session->addCmd(R"({"after":"request"})", 2, 300);
    ASSERT_TRUE(session->runTick());
    ASSERT_TRUE(waitServerTexts(1));
    EXPECT_EQ(peer(), server->connections().first());
    EXPECT_EQ(server->acceptedCount(), 1);
    EXPECT_EQ(peer()->countPackets('f'), 1);
    EXPECT_EQ(connectedCount, 1);
    EXPECT_EQ(disconnectedCount, 0);
}

TEST_F(SessionTest, silenceLeadsToDisconnected)
{
    start();
    connectAndWait();
    session->setSilenceTimeout(300);
    server->failures().silent = true;
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }));
    EXPECT_TRUE(kxtest::waitUntil([&] { return !peer()->isOpen(); }));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session->runTick());
    QCoreApplication::processEvents(); // what those ticks emitted
    EXPECT_EQ(disconnectedCount, 1); // reported once
}

TEST_F(SessionTest, heartbeatRepliesKeepTheSessionAlive)
{
    start();
    session->setHeartbeatInterval(50);
    session->setSilenceTimeout(1000);
    connectAndWait();
    // Beats for well past the silence limit; a silent server would have been cut off by then.
    // Counted, not timed, so a loaded machine cannot fail it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return peer()->countPackets('d') >= 30; }, 20000));
    EXPECT_EQ(disconnectedCount, 0);
}

TEST_F(SessionTest, closeRequestAndRefusedConnect)
{
    start();
    connectAndWait();
    session->requestClose();
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }));
    EXPECT_TRUE(kxtest::waitUntil([&] { return !peer()->isOpen(); }));

    // Nothing listens there: the connect fails with an error and disconnected. The port stays
    // held, so no test running beside this one can start listening on it meanwhile.
    server.reset();
    kxtest::ClosedPort closed;
    ASSERT_TRUE(closed.isValid());
    session->connectServer("127.0.0.1", closed.port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 2; }));
    EXPECT_TRUE(errors.contains(int(QAbstractSocket::ConnectionRefusedError)));
}

TEST_F(SessionTest, serverDropIsReportedAndQueuedTextsOfAConnectAreDropped)
{
    start();
    connectAndWait();
    server->dropAll();
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }));
    // Texts queued while disconnected are dropped silently by the next connect.
    session->addCmd(R"({"stale":1})", 77, 300);
    session->connectServer("127.0.0.1", server->port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return connectedCount == 2 && server->connections().size() == 2; }));
    session->addCmd(R"({"fresh":1})", 78, 300);
    ASSERT_TRUE(waitServerTexts(1));
    EXPECT_EQ(peer()->texts(), QList<QByteArray>{QByteArray(R"({"fresh":1})")});
    EXPECT_TRUE(failed.isEmpty());
}

namespace {

// A listener whose accept queue is full: a client's connect then hangs (its SYNs are dropped)
// until the queue is freed, so a test can act while the session is inside its connect wait.
class StalledListener
{
public:
    StalledListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        m_addr.sin_family = AF_INET;
        m_addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&m_addr), sizeof(m_addr)) != 0
            || ::listen(m_listener, 0) != 0)
            return;
        socklen_t len = sizeof(m_addr);
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&m_addr), &len);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        m_ok = ::connect(m_filler, reinterpret_cast<sockaddr *>(&m_addr), sizeof(m_addr)) == 0;
    }
    ~StalledListener()
    {
        for (int fd : {m_conn, m_filler, m_listener})
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return m_ok; }
    quint16 port() const { return ntohs(m_addr.sin_port); }

    // Frees the queue; a retried SYN of the client then completes and is accepted here.
    bool release()
    {
        const int first = ::accept(m_listener, nullptr, nullptr);
        if (first < 0)
            return false;
        ::close(first);
        ::fcntl(m_listener, F_SETFL, O_NONBLOCK);
        return true;
    }
    bool acceptClient()
    {
        const bool got = kxtest::waitUntil([&] {
            m_conn = ::accept(m_listener, nullptr, nullptr);
            return m_conn >= 0;
        }, 10000);
        if (got)
            ::fcntl(m_conn, F_SETFL, O_NONBLOCK);
        return got;
    }
    // Reads from the accepted client until `needle` has arrived.
    bool readUntil(const QByteArray &needle, QByteArray &got)
    {
        return kxtest::waitUntil([&] {
            char buf[4096];
            const ssize_t n = ::read(m_conn, buf, sizeof(buf));
            if (n > 0)
                got.append(buf, int(n));
            return got.contains(needle);
        }, 10000);
    }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_conn = -1;
    sockaddr_in m_addr{};
    bool m_ok = false;
};

} // namespace

TEST_F(SessionTest, staleLoginQueuedDuringConnectIsRemoved)
{
    start(false, 10);
    StalledListener listener;
    ASSERT_TRUE(listener.ok());

    session->addCmd("marker", 1, 300);
    session->connectServer("127.0.0.1", listener.port());
    // The queue is cleared right before the connect starts.
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->getQueuedCount() == 0; }));
    session->addCmd(loginText(2, "old"), 2, 1);
    session->addCmd(R"({"keep":true})", 3, 300);

    ASSERT_TRUE(listener.release());
    ASSERT_TRUE(listener.acceptClient());
    QByteArray got;
    ASSERT_TRUE(listener.readUntil(CLocalFrame::encode(' ', R"({"keep":true})"), got));
    EXPECT_TRUE(got.startsWith(hexBytes("66000000012a9f3e")));
    EXPECT_FALSE(got.contains("login"));
    session.reset();
}

TEST_F(SessionTest, connectWaitRunsOutAndALaterConnectWorks)
{
    start(false, 10);
    StalledListener listener;
    ASSERT_TRUE(listener.ok());
    session->setConnectTimeout(150);
    session->connectServer("127.0.0.1", listener.port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }));
    EXPECT_EQ(connectedCount, 0);

    // The timed-out attempt left nothing half-open behind: the next request connects.
    session->connectServer("127.0.0.1", server->port());
    ASSERT_TRUE(kxtest::waitUntil([&] { return connectedCount == 1 && server->lastConnection(); }));
    EXPECT_EQ(server->acceptedCount(), 1);
}

TEST_F(SessionTest, receivedSecretsAreMaskedInTheDebugOutput)
{
    kxtest::CoreDebugLines debugLines;
    kxtest::MessageCapture capture;
    start();
    connectAndWait();
    session->addCmd(loginText(1, "alice-pass"), 1, 1);
    ASSERT_TRUE(waitTexts(1));
    ASSERT_NE(texts[0].find("alice-access-token-123"), std::string::npos);
    session.reset();
    capture.stop();
    const QString all = capture.text();
    EXPECT_TRUE(all.contains("emit CmdJsonDataReaded:"));
    EXPECT_FALSE(all.contains("alice-access-token-123"));
    EXPECT_FALSE(all.contains("alice-secret-456"));
}

// The program itself, with the fixture it ships: the printed port works and users can sign in
// by user id, mobile or e-mail.
TEST_F(SessionTest, localServerProgramWithTheShippedFixture)
{
    QProcess program;
    program.start(QStringLiteral(KX_LOCALSERVER_PROGRAM),
                  {QStringLiteral("--fixture"), QStringLiteral(KX_LOCALSERVER_FIXTURE),
                   QStringLiteral("--im-port"), QStringLiteral("0")});
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(kxtest::waitUntil([&] {
        out += program.readAllStandardOutput();
        return out.contains('\n');
    }, 10000));
    const QByteArray line = out.left(out.indexOf('\n')).trimmed();
    ASSERT_TRUE(line.startsWith("im_port=")) << line.constData();
    const quint16 port = quint16(line.mid(8).toUInt());
    ASSERT_GT(port, 0);

    makeSession(10);
    session->connectServer("127.0.0.1", port);
    ASSERT_TRUE(kxtest::waitUntil([&] { return connectedCount == 1; }));
    const auto login = [](int sq, const char *account, const char *password, const char *appKey) {
        return std::string(R"({"cid":"login","data":{"login":{"account":")") + account
               + R"(","appKey":")" + appKey + R"(","token":")" + password + R"("}},"sid":"auth","sq":)"
               + std::to_string(sq) + "}";
    };
    session->addCmd(login(1, "13800000001", "alice-pass", "velka-test"), 1, 1);
    session->addCmd(login(2, "bob@velka.test", "bob-pass", ""), 2, 1);
    session->addCmd(login(3, "alice", "alice-pass", "other-enterprise"), 3, 1);
    session->addCmd(login(4, "carol", "carol-pass", "velka-test"), 4, 1);
    ASSERT_TRUE(waitTexts(4));
    QMap<int, Json::Value> replies;
    for (const std::string &t : texts) {
        Json::Value v;
        ASSERT_TRUE(CJsonParam::parseJson(t, v));
        replies.insert(v["sq"].asInt(), v);
    }
    EXPECT_EQ(replies[1]["data"]["loginRes"]["userInfo"]["username"].asString(), "alice");
    EXPECT_EQ(replies[1]["data"]["servers"]["im_server"][0]["port"].asInt(), port); // the live one
    EXPECT_EQ(replies[2]["data"]["loginRes"]["userInfo"]["username"].asString(), "bob");
    EXPECT_EQ(replies[3]["err"]["code"].asInt(), 12002);
    EXPECT_EQ(replies[4]["err"]["code"].asInt(), 12005);
    session.reset();
    program.kill();
    program.waitForFinished(5000);
}

namespace {

// A server on a thread of its own with plain blocking sockets: it keeps sending while the test's
// thread runs no event loop, so the session's receiving side can be held still. It accepts one
// client, drops what the client sends, and writes what it is given in pieces of the given sizes.
class ThreadPeer
{
public:
    ThreadPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        m_ok = ::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0
               && ::listen(m_listener, 1) == 0
               && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len) == 0;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ThreadPeer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_conn >= 0)
            ::shutdown(m_conn, SHUT_RDWR);
        m_thread.join();
        if (m_reader.joinable())
            m_reader.join();
        for (int fd : {m_conn.load(), m_listener})
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return m_ok; }
    quint16 port() const { return m_port; }

    // Writes the bytes in pieces whose sizes cycle through `pieces`; closes afterwards if asked.
    void send(const QByteArray &bytes, std::vector<int> pieces, bool closeAfter = false)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back({bytes, std::move(pieces), closeAfter});
        }
        m_wake.notify_all();
    }
    qint64 written() const { return m_written; }

private:
    struct Job
    {
        QByteArray bytes;
        std::vector<int> pieces;
        bool closeAfter;
    };

    void serve()
    {
        const int conn = ::accept(m_listener, nullptr, nullptr);
        if (conn < 0)
            return;
        m_conn = conn;
        // The client's hello and heartbeats; joined before the socket is closed.
        m_reader = std::thread([conn] {
            char buf[4096];
            while (::recv(conn, buf, sizeof(buf), 0) > 0) {
            }
        });
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_stop)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.erase(m_jobs.begin());
            }
            size_t next = 0;
            for (int pos = 0; pos < job.bytes.size();) {
                const int piece = job.pieces[next++ % job.pieces.size()];
                const int size = qMin(piece, job.bytes.size() - pos);
                if (::send(conn, job.bytes.constData() + pos, size_t(size), MSG_NOSIGNAL) != size)
                    return;
                pos += size;
                m_written += size;
            }
            if (job.closeAfter)
                ::shutdown(conn, SHUT_WR);
        }
    }

    int m_listener = -1;
    std::atomic<int> m_conn{-1};
    quint16 m_port = 0;
    bool m_ok = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Job> m_jobs;
    bool m_stop = false;
    std::atomic<qint64> m_written{0};
    std::thread m_thread;
    std::thread m_reader;
};

// Polls without running this thread's event loop, so that nothing is delivered meanwhile.
bool waitHoldingTheEventLoop(const std::function<bool()> &cond, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Text number i of a burst, of a size between 60 and about `maxSize` bytes.
QByteArray burstText(int i, int maxSize)
{
    const int pad = (i * 7919) % qMax(1, maxSize - 60);
    return "{\"n\":" + QByteArray::number(i) + ",\"pad\":\"" + QByteArray(pad, char('a' + i % 26))
           + "\"}";
}

int numberOf(const std::string &text)
{
    Json::Value v;
    return CJsonParam::parseJson(std::string(text.c_str()), v) ? v["n"].asInt() : -1;
}

} // namespace

// Texts cut into pieces of every size and merged many to a write, a few larger than the
// socket's read buffer, plain and encrypted: each arrives once, in order.
TEST_F(SessionTest, handOverKeepsOrderAcrossSplitAndMergedReads)
{
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        texts.clear();
        ThreadPeer peer;
        ASSERT_TRUE(peer.ok());
        connectTo(peer.port());
        connectedCount = 0;

        QByteArray stream;
        std::vector<QByteArray> sent;
        if (encrypted)
            stream += CLocalFrame::encode('g', "*");
        for (int i = 0; i < 3000; ++i) {
            // Every 500th text is large: 150 KB encrypted (the cipher's limit), 600 KB plain.
            QByteArray text = burstText(i, 2000);
            if (i % 500 == 250)
                text = burstText(i, encrypted ? 150000 : 600000);
            QByteArray body = text;
            if (encrypted) {
                ASSERT_TRUE(CLocalCipher::seal("VelkaTestKey0001", text, body));
            }
            stream += CLocalFrame::encode(' ', body);
            sent.push_back(text);
        }
        peer.send(stream, {1, 3, 7, 700, 5000, 64 * 1024, 3 * 1024 * 1024});
        ASSERT_TRUE(kxtest::waitUntil([&] { return texts.size() == int(sent.size()); }, 60000));
        for (int i = 0; i < texts.size(); ++i) {
            // An encrypted text keeps the peer's final NUL.
            const std::string expected = sent[size_t(i)].toStdString()
                                         + (encrypted ? std::string(1, '\0') : std::string());
            ASSERT_EQ(texts[i], expected) << i;
        }
        EXPECT_EQ(disconnectedCount, 0);
        session.reset();
    }
}

// A burst of 10,000 texts while the receiving thread runs no event loop: reading stops at the
// bound and stays stopped, the paused time is not the server's silence, and once the thread
// runs again every text arrives in order.
TEST_F(SessionTest, burstWithTheReceiverHeldStopsAtTheBoundAndLosesNothing)
{
    kxtest::FakeClock clock;
    const qint64 bound = 64 * 1024;
    ThreadPeer peer;
    ASSERT_TRUE(peer.ok());
    connectTo(peer.port(), bound);
    session->setSilenceTimeout(1000);

    const int count = 10000;
    QByteArray stream;
    for (int i = 0; i < count; ++i)
        stream += CLocalFrame::encode(' ', burstText(i, 1024));
    peer.send(stream, {1000, 333, 64 * 1024});

    ASSERT_TRUE(waitHoldingTheEventLoop([&] { return session->isReadingPaused(); }));
    const qint64 held = session->getUndeliveredBytes();
    EXPECT_GT(held, bound);
    EXPECT_LT(held, bound + 2048); // one text past the bound at most
    // Counted ticks with the clock far past the silence limit: nothing more is read, and the
    // connection stays (a loss would be reported after the texts held).
    clock.advanceMs(5000);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(session->runTick());
    EXPECT_EQ(session->getUndeliveredBytes(), held);
    EXPECT_TRUE(session->isReadingPaused());
    EXPECT_TRUE(texts.isEmpty());

    ASSERT_TRUE(kxtest::waitUntil([&] { return texts.size() == count; }, 60000));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(numberOf(texts[i]), i);
    EXPECT_EQ(peer.written(), stream.size());
    EXPECT_FALSE(session->isReadingPaused());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session->runTick());
    QCoreApplication::processEvents(); // what those ticks reported
    EXPECT_EQ(disconnectedCount, 0);
    session.reset(); // before the clock goes
}

// The server sends a burst and closes while reading waits at the bound: what it sent still
// arrives, then the connection is reported lost.
TEST_F(SessionTest, textsSentBeforeACloseArriveAfterAPause)
{
    ThreadPeer peer;
    ASSERT_TRUE(peer.ok());
    connectTo(peer.port(), 16 * 1024);
    const int count = 2000;
    QByteArray stream;
    for (int i = 0; i < count; ++i)
        stream += CLocalFrame::encode(' ', burstText(i, 600));
    peer.send(stream, {int(stream.size())}, true);
    ASSERT_TRUE(waitHoldingTheEventLoop([&] { return session->isReadingPaused(); }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }, 30000));
    ASSERT_EQ(texts.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(numberOf(texts[i]), i);
}

// The signals keep the order of what happened on the connection: texts the server sent before
// it closed arrive before the loss is reported, also at the dispatcher, which takes them queued.
TEST_F(SessionTest, textsBeforeALossArriveBeforeTheLoss)
{
    start();
    connectAndWait();
    QList<QString> seen;
    QObject::connect(session.get(), &CIMMsgSession::CmdJsonDataReaded, &ctx,
                     [&seen](const std::string &t) { seen.append(QString::fromStdString(t)); },
                     Qt::QueuedConnection);
    QObject::connect(session.get(), &CIMMsgSession::disconnected, &ctx,
                     [&seen] { seen.append(QStringLiteral("lost")); }, Qt::QueuedConnection);
    for (int i = 0; i < 200; ++i)
        peer()->sendJson("{\"n\":" + QByteArray::number(i) + "}");
    peer()->close();
    ASSERT_TRUE(kxtest::waitUntil([&] { return seen.contains(QStringLiteral("lost")); }));
    // The server's close is abrupt, so how many texts its kernel got out first varies (under the
    // sanitizers markedly); what the session received comes whole, in order, before the loss.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.last(), QStringLiteral("lost"));
    for (int i = 0; i + 1 < seen.size(); ++i)
        EXPECT_EQ(seen.at(i), QStringLiteral("{\"n\":%1}").arg(i));
}

// With the default 30-second connect wait, closing or destroying the session while the server
// does not answer returns at once; a close reports the connection as not made.
TEST_F(SessionTest, closeOrDestroyDuringAPendingConnectReturnsAtOnce)
{
    start();
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "close");
        StalledListener listener;
        ASSERT_TRUE(listener.ok());
        makeSession(10);
        session->setConnectTimeout(CIMMsgSession::DEFAULT_CONNECT_WAIT_MS);
        connectedCount = disconnectedCount = 0;
        session->connectServer("127.0.0.1", listener.port());
        ASSERT_TRUE(session->runTick()); // the connect is under way after this tick
        QElapsedTimer timer;
        timer.start();
        if (destroy) {
            session.reset();
            EXPECT_LT(timer.elapsed(), 1000);
            continue;
        }
        session->requestClose();
        ASSERT_TRUE(session->runTick());
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount == 1; }, 1000));
        EXPECT_EQ(connectedCount, 0);

        // The connect given up left nothing behind: the next one works.
        session->connectServer("127.0.0.1", server->port());
        ASSERT_TRUE(kxtest::waitUntil([&] { return connectedCount == 1; }));
        session.reset();
    }
}

// With debug lines off, as shipped, connecting, sending, receiving and dropping bad packets
// formats no debug text at all; with them on, the same run does.
TEST_F(SessionTest, noDebugTextIsFormattedWhileDebugLinesAreOff)
{
    for (const bool debugOn : {false, true}) {
        SCOPED_TRACE(debugOn ? "debug on" : "debug off");
        std::unique_ptr<kxtest::CoreDebugLines> debug;
        if (debugOn)
            debug = std::make_unique<kxtest::CoreDebugLines>();
        texts.clear();
        connectedCount = 0;
        const quint64 before = netDebugTextCount();
        start(true);
        connectAndWait();
        ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));
        session->addCmd(loginText(1, "alice-pass"), 1, 1);
        ASSERT_TRUE(waitTexts(1));
        server->failures().corruptCrc = true;
        peer()->sendJson(R"({"dropped":"crc"})");
        server->failures().corruptCrc = false;
        peer()->sendRaw(CLocalFrame::encode(' ', QByteArray(64, '\x22'))); // not decryptable
        peer()->setEncryption(false);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !session->isEncrypted(); }));
        peer()->sendJson(R"({"plain":1})");
        ASSERT_TRUE(waitTexts(2));
        session->requestClose();
        ASSERT_TRUE(kxtest::waitUntil([&] { return disconnectedCount > 0; }));
        session.reset();
        if (debugOn)
            EXPECT_GT(netDebugTextCount(), before + 5);
        else
            EXPECT_EQ(netDebugTextCount(), before);
        disconnectedCount = 0;
    }
}

// Texts queued in one go, of lengths from none to more than a flush's worth, plain and with
// encryption on: every text leaves as its own packet, in the order queued, and a peer reading
// the stream on its own finds each header, body and CRC right.
TEST_F(SessionTest, queuedTextsLeaveFramedOneByOneInOrder)
{
    for (const bool encrypted : { false, true }) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        start(encrypted);
        connectAndWait();
        ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted() == encrypted; }));
        QList<QByteArray> queued;
        for (const int length : { 0, 1, 7, 1024, 70000, 0, 3 })
            queued << QByteArray(length, 'x').append(QByteArray::number(queued.size()));
        queued[0].clear();
        queued[5].clear();
        for (int i = 0; i < 300; ++i)
            queued << burstText(i, 200);
        for (int i = 0; i < queued.size(); ++i)
            session->addCmd(queued[i].toStdString(), 100 + i, 300);

        // Packets other than texts (the hello, heartbeats) are left out of the comparison.
        QList<CLocalPacket> sent;
        ASSERT_TRUE(kxtest::waitUntil([&] {
            CLocalFrameParser parser;
            parser.append(peer()->rawReceived());
            sent.clear();
            CLocalPacket packet;
            while (parser.next(packet) == CLocalFrameParser::Packet)
                if (packet.type == ' ' || packet.type == '*')
                    sent << packet;
            return sent.size() >= queued.size();
        }));
        ASSERT_EQ(sent.size(), queued.size());
        for (int i = 0; i < queued.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(sent[i].crcOk);
            // While encryption is on only an empty text goes plain.
            const bool sealed = encrypted && !queued[i].isEmpty();
            EXPECT_EQ(sent[i].type, sealed ? '*' : ' ');
            QByteArray text = sent[i].body;
            if (sealed) { // the text and its final NUL, which opening removes
                ASSERT_TRUE(CLocalCipher::open("VelkaTestKey0001", sent[i].body, text));
            }
            EXPECT_EQ(text, queued[i]);
        }
        EXPECT_TRUE(failed.isEmpty());
        TearDown();
        connectedCount = 0;
    }
}
