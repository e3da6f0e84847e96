// The message session over loopback with 1 KB JSON texts, plain and encrypted, with logging as
// shipped and off, beside plain versions of the same work in the same run:
//  - receiving: a plain socket reader of the same frames on a thread of its own (CRC checked,
//    bodies decrypted with bare zlib and OpenSSL), alone and handing each text to the main
//    thread (a locked queue and one wake-up per batch, the least a hand-off can cost);
//  - sending: a plain writer of the same frames on the calling thread, coalescing them in its
//    socket's buffer and flushing every 64 KiB, without Nagle's delay;
//  - peak memory receiving 100,000 texts, each reader in a process of its own;
//  - a cold start: a process that starts the core and signs in against the local test server,
//    from its start to the login reply, beside a process that only makes its QCoreApplication
//    (no goal: the session acts on a connect request at its next 500 ms tick, as it must).
// The server side is plain blocking sockets on threads of their own.
#include "KxBenchRatios.h"
#include "KxBenchSockets.h"
#include "KxRawCodec.h"
#include "LocalFixture.h"
#include "LocalImServer.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/net/CIMCrc16.h"
#include "session/net/CIMMsgSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kKey[] = "VelkaTestKey0001";
const int kBatch = 1000; // texts per iteration
const int kMemoryTexts = 100000; // texts of a peak-memory run
const int kWaitMs = 120000;
const qint64 kFlushBytes = 64 * 1024;

std::string jsonText1K()
{
    std::string text = R"({"sid":"talk","cid":"msg","sq":0,"data":{"body":")";
    // Letters from a fixed pseudo-random sequence: compresses about as well as real chat text.
    uint32_t seed = 12345;
    while (text.size() < 1024 - 3) {
        seed = seed * 1103515245u + 12345u;
        text.push_back(char('a' + (seed >> 16) % 26));
    }
    text += "\"}}";
    return text;
}

// ---- frames, written and read the plain way -------------------------------------------------

void appendFrame(std::string &out, char type, const char *body, size_t n)
{
    const size_t at = out.size();
    out.resize(at + n + 7);
    char *p = &out[at];
    p[0] = type;
    p[1] = char(n >> 24);
    p[2] = char(n >> 16);
    p[3] = char(n >> 8);
    p[4] = char(n);
    std::memcpy(p + 5, body, n);
    const uint16_t crc = n ? calcCRC16(body, n) : 0xFFFF;
    std::memcpy(p + 5 + n, &crc, 2); // swapped already: memory order is wire order
}

// The frame of a text as the server sends it, encrypted or not.
std::string textFrame(const std::string &text, bool encrypted, kxbench::RawCodec &codec)
{
    std::string frame;
    if (!encrypted) {
        appendFrame(frame, ' ', text.data(), text.size());
        return frame;
    }
    std::vector<unsigned char> body;
    const size_t n = codec.encode(text.data(), text.size(), body);
    appendFrame(frame, '*', reinterpret_cast<const char *>(body.data()), n);
    return frame;
}

// ---- the server side ------------------------------------------------------------------------

// One client accepted on a thread of its own, served there by serve() until it returns.
class OneClientServer
{
public:
    virtual ~OneClientServer() = default;
    quint16 port() const { return m_listener.port(); }

protected:
    void start()
    {
        m_thread = std::thread([this] {
            const int conn = m_listener.accept();
            if (conn < 0)
                return;
            m_conn = conn;
            serve(conn);
        });
    }
    // From the destructor of the class that serves: ends the connection and the thread.
    void stop()
    {
        m_listener.stop();
        if (m_conn >= 0)
            ::shutdown(m_conn, SHUT_RDWR);
        m_thread.join();
        if (m_conn >= 0)
            ::close(m_conn);
    }
    virtual void serve(int conn) = 0;

private:
    kxbench::Listener m_listener;
    std::atomic<int> m_conn { -1 };
    std::thread m_thread;
};

// Writes a batch of bytes the asked number of times, on each request.
class FrameSource : public OneClientServer
{
public:
    FrameSource() { start(); }
    ~FrameSource() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        stop();
    }
    void send(const std::string *bytes, int times)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bytes = bytes;
            m_times += times;
        }
        m_wake.notify_all();
    }

private:
    void serve(int conn) override
    {
        std::thread([conn] { // the client's hello and heartbeats
            char buf[4096];
            while (::recv(conn, buf, sizeof(buf), 0) > 0) { }
        })
            .detach();
        for (;;) {
            const std::string *bytes = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || m_times > 0; });
                if (m_stop)
                    return;
                --m_times;
                bytes = m_bytes;
            }
            if (::send(conn, bytes->data(), bytes->size(), MSG_NOSIGNAL) != ssize_t(bytes->size()))
                return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    const std::string *m_bytes = nullptr;
    int m_times = 0;
    bool m_stop = false;
};

// Switches the client's encryption on when asked, and counts the text frames (' ' and '*') it
// sends.
class FrameSink : public OneClientServer
{
public:
    explicit FrameSink(bool encrypt)
        : m_encrypt(encrypt)
    {
        start();
    }
    ~FrameSink() override { stop(); }
    bool waitFor(long long target)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_reached.wait_for(
            lock, std::chrono::milliseconds(kWaitMs), [&] { return m_count >= target; });
    }

private:
    void serve(int conn) override
    {
        if (m_encrypt) {
            std::string on;
            appendFrame(on, 'g', "*", 1);
            ::send(conn, on.data(), on.size(), MSG_NOSIGNAL);
        }
        std::vector<char> buf(1 << 20);
        size_t have = 0;
        for (;;) {
            const ssize_t got = ::recv(conn, buf.data() + have, buf.size() - have, 0);
            if (got <= 0)
                return;
            have += size_t(got);
            size_t pos = 0;
            long long texts = 0;
            while (have - pos >= 5) {
                const auto *h = reinterpret_cast<const unsigned char *>(buf.data() + pos);
                const size_t n
                    = (size_t(h[1]) << 24) | (size_t(h[2]) << 16) | (size_t(h[3]) << 8) | h[4];
                if (have - pos < n + 7) {
                    if (n + 7 > buf.size())
                        buf.resize(n + 7);
                    break;
                }
                if (h[0] == ' ' || h[0] == '*')
                    ++texts;
                pos += n + 7;
            }
            std::memmove(buf.data(), buf.data() + pos, have - pos);
            have -= pos;
            if (texts > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_count += texts;
                m_reached.notify_all();
            }
        }
    }

    bool m_encrypt;
    std::mutex m_mutex;
    std::condition_variable m_reached;
    long long m_count = 0;
};

// ---- the receivers --------------------------------------------------------------------------

// Counts texts on the main thread and ends a wait once the target is reached.
class Arrivals
{
public:
    void expect(long long more) { m_target = m_count + more; }
    void add(long long n = 1)
    {
        m_count += n;
        if (m_count >= m_target)
            m_loop.quit();
    }
    bool wait()
    {
        if (m_count >= m_target)
            return true;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(kWaitMs);
        m_loop.exec();
        return m_count >= m_target;
    }

private:
    QEventLoop m_loop;
    long long m_count = 0;
    long long m_target = 0;
};

// The plain reader: a socket on a thread of its own that cuts frames, checks their CRC, decrypts
// encrypted bodies, and either counts the texts there or hands each to the main thread.
class PlainReader : public QObject
{
public:
    PlainReader(quint16 port, bool encrypted, bool handOver, Arrivals *arrivals)
        : m_encrypted(encrypted)
        , m_handOver(handOver)
        , m_arrivals(arrivals)
        , m_codec(kKey)
    {
        m_thread.start();
        moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            this, [this, port] { open(port); }, Qt::BlockingQueuedConnection);
    }
    ~PlainReader() override
    {
        QMetaObject::invokeMethod(
            this, [this] { delete m_socket; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Main thread: what the reader thread counted since the last call, for a reader that does
    // not hand over.
    void expectCounted(long long target) { m_target = target; }

private:
    void open(quint16 port)
    {
        m_socket = new QTcpSocket;
        QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket->waitForConnected(5000);
    }

    void read()
    {
        for (;;) {
            if (m_need < 0) {
                if (m_socket->bytesAvailable() < 5)
                    return;
                unsigned char h[5];
                m_socket->read(reinterpret_cast<char *>(h), 5);
                m_need = (qint64(h[1]) << 24) | (qint64(h[2]) << 16) | (qint64(h[3]) << 8) | h[4];
            }
            if (m_socket->bytesAvailable() < m_need + 2)
                return;
            m_body.resize(size_t(m_need));
            m_socket->read(&m_body[0], m_need);
            uint16_t crc = 0;
            m_socket->read(reinterpret_cast<char *>(&crc), 2);
            const bool ok = crc == calcCRC16(m_body.data(), m_body.size());
            m_need = -1;
            if (!ok)
                continue;
            std::string text;
            if (m_encrypted) {
                const size_t n
                    = m_codec.decode(reinterpret_cast<const unsigned char *>(m_body.data()),
                        m_body.size(), m_plain, m_out);
                text.assign(m_out.data(), n);
            } else {
                text = m_body;
            }
            deliver(std::move(text));
        }
    }

    void deliver(std::string &&text)
    {
        if (!m_handOver) {
            benchmark::DoNotOptimize(text.data());
            if (++m_counted == m_target.load())
                QMetaObject::invokeMethod(
                    qApp, [this] { m_arrivals->add(m_target); }, Qt::QueuedConnection);
            return;
        }
        bool wake = false;
        {
            QMutexLocker lock(&m_mutex);
            wake = m_queue.empty();
            m_queue.push_back(std::move(text));
        }
        if (wake)
            QMetaObject::invokeMethod(
                qApp, [this] { drain(); }, Qt::QueuedConnection);
    }

    // Main thread.
    void drain()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_taken.swap(m_queue);
        }
        const long long n = (long long)m_taken.size();
        for (const std::string &text : m_taken)
            benchmark::DoNotOptimize(text.data());
        m_taken.clear();
        m_arrivals->add(n);
    }

    bool m_encrypted;
    bool m_handOver;
    Arrivals *m_arrivals;
    QThread m_thread;
    QTcpSocket *m_socket = nullptr;
    kxbench::RawCodec m_codec;
    qint64 m_need = -1;
    std::string m_body;
    std::vector<unsigned char> m_plain;
    std::vector<char> m_out;
    std::atomic<long long> m_counted { 0 };
    std::atomic<long long> m_target { 0 };
    QMutex m_mutex;
    std::vector<std::string> m_queue;
    std::vector<std::string> m_taken;
};

enum Receiver { PlainAlone, PlainHandOver, Session };
enum Logging { AsShipped, Off };

void setLogging(Logging logging)
{
    // As shipped: the categories' defaults (the core's debug lines off, info and above on).
    QLoggingCategory::setFilterRules(logging == Off ? QStringLiteral("*.debug=false\n*.info=false\n"
                                                                     "*.warning=false")
                                                    : QString());
}

// One receiver connected to its source; receive(n) sends n batches and waits for their texts.
class ReceiveRig
{
public:
    ReceiveRig(Receiver receiver, bool encrypted)
        : m_receiver(receiver)
    {
        kxbench::RawCodec codec(kKey);
        const std::string frame = textFrame(jsonText1K(), encrypted, codec);
        if (encrypted)
            appendFrame(m_switch, 'g', "*", 1);
        for (int i = 0; i < kBatch; ++i)
            m_batch += frame;
        if (receiver == Session) {
            m_session = std::make_unique<CIMMsgSession>();
            m_session->setSessionKey(kKey);
            // The source speaks the frame only: the switch is sent below, not as an answer.
            m_session->setEncryptionWait(0);
            QObject::connect(m_session.get(), &CIMMsgSession::CmdJsonDataReaded, &m_context,
                [this](const std::string &text) {
                    benchmark::DoNotOptimize(text.data());
                    m_arrivals.add();
                });
            bool up = false;
            QObject::connect(
                m_session.get(), &CIMMsgSession::connected, &m_context, [&up] { up = true; });
            m_session->setTickInterval(10);
            m_session->connectServer(QStringLiteral("127.0.0.1"), m_source.port());
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (up && (!encrypted || m_session->isEncrypted()))
                    loop.quit();
                else if (encrypted && up && !m_switched) {
                    m_switched = true;
                    m_source.send(&m_switch, 1);
                }
            });
            poll.start(5);
            loop.exec();
            m_session->setTickInterval(CIMMsgSession::DEFAULT_TICK_MS);
        } else {
            m_reader = std::make_unique<PlainReader>(
                m_source.port(), encrypted, receiver == PlainHandOver, &m_arrivals);
        }
    }

    bool receive(int batches)
    {
        const long long n = (long long)batches * kBatch;
        m_arrivals.expect(n);
        if (m_reader)
            m_reader->expectCounted(m_received += n);
        m_source.send(&m_batch, batches);
        return m_arrivals.wait();
    }

private:
    Receiver m_receiver;
    FrameSource m_source;
    std::string m_batch;
    std::string m_switch;
    bool m_switched = false;
    Arrivals m_arrivals;
    QObject m_context;
    std::unique_ptr<CIMMsgSession> m_session;
    std::unique_ptr<PlainReader> m_reader;
    long long m_received = 0;
};

void BM_Receive(benchmark::State &state)
{
    const auto receiver = Receiver(state.range(0));
    const bool encrypted = state.range(1) != 0;
    setLogging(Logging(state.range(2)));
    {
        ReceiveRig rig(receiver, encrypted);
        for (auto _ : state) {
            if (!rig.receive(1)) {
                state.SkipWithError("texts not delivered");
                break;
            }
        }
    }
    setLogging(AsShipped);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// ---- sending --------------------------------------------------------------------------------

void BM_Send(benchmark::State &state)
{
    const bool session = state.range(0) != 0;
    const bool encrypted = state.range(1) != 0;
    setLogging(Logging(state.range(2)));
    const std::string text = jsonText1K();
    {
        FrameSink sink(encrypted);
        long long sent = 0;
        if (session) {
            CIMMsgSession msg;
            msg.setSessionKey(kKey);
            msg.setEncryptionWait(0); // the sink does not answer the request for encryption
            bool up = false;
            QObject context;
            QObject::connect(&msg, &CIMMsgSession::connected, &context, [&up] { up = true; });
            msg.setTickInterval(5);
            msg.connectServer(QStringLiteral("127.0.0.1"), sink.port());
            while (!up || msg.isEncrypted() != encrypted)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            msg.setTickInterval(CIMMsgSession::DEFAULT_TICK_MS);
            for (auto _ : state) {
                for (int i = 0; i < kBatch; ++i)
                    msg.addCmd(text, i, 300);
                if (!sink.waitFor(sent += kBatch)) {
                    state.SkipWithError("texts not received");
                    break;
                }
            }
        } else {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), sink.port());
            socket.waitForConnected(5000);
            // Nagle's algorithm off, as a writer that wants each batch out at once sets it: with
            // it on, the last part of a batch here waited for the reader's delayed acknowledgement
            // (20 ms and more in most runs), and this floor was no floor.
            socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            socket.waitForReadyRead(encrypted ? 5000 : 0); // the switch; not read further
            kxbench::RawCodec codec(kKey);
            std::vector<unsigned char> body;
            std::string frame;
            qint64 flushedTo = 0;
            for (auto _ : state) {
                for (int i = 0; i < kBatch; ++i) {
                    frame.clear();
                    if (encrypted) {
                        const size_t n = codec.encode(text.data(), text.size(), body);
                        appendFrame(frame, '*', reinterpret_cast<const char *>(body.data()), n);
                    } else {
                        appendFrame(frame, ' ', text.data(), text.size());
                    }
                    socket.write(frame.data(), qint64(frame.size()));
                    if (socket.bytesToWrite() > flushedTo + kFlushBytes) { // the session's policy
                        socket.flush();
                        flushedTo = socket.bytesToWrite();
                    }
                }
                flushedTo = 0;
                socket.flush();
                while (socket.bytesToWrite() > 0)
                    socket.waitForBytesWritten(kWaitMs);
                if (!sink.waitFor(sent += kBatch)) {
                    state.SkipWithError("texts not received");
                    break;
                }
            }
        }
    }
    setLogging(AsShipped);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// ---- peak memory ----------------------------------------------------------------------------

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

const char kPeakOption[] = "--kx-peak-memory=";

// In a process of its own: one receiver takes 100,000 texts; prints the process's peak resident
// memory and what it held before the texts came.
int peakMemoryChild(Receiver receiver)
{
    ReceiveRig rig(receiver, false);
    const qint64 startKb = statusKb("VmRSS:");
    if (!rig.receive(kMemoryTexts / kBatch))
        return 1;
    std::printf("peak_kb=%lld start_kb=%lld\n", (long long)statusKb("VmHWM:"), (long long)startKb);
    return 0;
}

void BM_PeakMemory(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(kPeakOption) + QString::number(state.range(0)) });
        if (!child.waitForFinished(kWaitMs) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2) {
            state.SkipWithError("no measurement");
            break;
        }
        const double peak = fields[0].mid(8).toDouble() / 1024;
        const double start = fields[1].mid(9).toDouble() / 1024;
        state.counters["peak_MB"] = peak;
        state.counters["growth_MB"] = peak - start;
    }
}

// ---- cold start -----------------------------------------------------------------------------

const char kColdStartOption[] = "--kx-cold-start=";
const char kBareStartOption[] = "--kx-bare-start";

// Prints the login result once it reaches the bus, and ends the event loop.
class LoginWatcher : public CIMEventHandler
{
public:
    LoginWatcher() { subscribeEvent(IMEVENT_LOGIN_RESULT); }
    void HandleEvent(CIMEvent *event) override
    {
        const auto *login = dynamic_cast<CIMLoginResultEvent *>(event);
        std::printf("login=%d\n", login ? int(login->getLoginResult()) : -1);
        std::fflush(stdout);
        QCoreApplication::quit();
    }
};

// In a process of its own, as the client starts: the core with an installation of its own,
// then a sign-in against the IM server on the port; ends at the login reply.
int coldStartChild(quint16 imPort)
{
    QTemporaryDir root;
    auto folders = std::make_shared<CKnownFolders>(root.path());
    KxPlatform::setKnownFolders(folders);
    const QString ini = folders->applicationDir() + QStringLiteral("/settings/sys_prod.ini");
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write("[sys]\r\nAppKey=velka-test\r\n") < 0)
        return 1;
    file.close();
    CIMModels *hub = CIMModels::GetInstance();
    if (!hub->init(
            QStringLiteral("VelkaConnect"), QStringLiteral("Velka"), QStringLiteral("1.0.0")))
        return 1;
    hub->getSystemSettings()->setMsgServers(
        { new CServerInfo(QStringLiteral("127.0.0.1"), imPort) });
    CIMEventBus::GetInstance()->startEventBus();
    int rc = 0;
    {
        LoginWatcher watcher;
        CIMBussHandlers::GetInstance()->GetConnectHandler()->Login(
            QStringLiteral("alice"), QStringLiteral("alice-pass"));
        rc = QCoreApplication::exec();
    }
    KxCore::shutdown();
    return rc;
}

// The local IM server with one user, for the signing-in processes.
CLocalImServer &coldStartServer()
{
    static std::unique_ptr<CLocalImServer> server;
    if (!server) {
        CLocalFixture fixture;
        fixture.loadJson(R"({"enterprise": {"appKey": "velka-test"},
            "users": [{"username": "alice", "password": "alice-pass"}]})");
        server = std::make_unique<CLocalImServer>(fixture);
        server->listen(0);
    }
    return *server;
}

// Wall time from the start of a process to its first line; the event loop runs meanwhile, so
// the server in this process answers. Empty line when the process gave none.
QByteArray timeToFirstLine(const QStringList &arguments, double &ms)
{
    QProcess child;
    QEventLoop loop;
    QByteArray out;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += child.readAllStandardOutput();
        if (out.contains('\n'))
            loop.quit();
    });
    QObject::connect(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
        &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kWaitMs);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    loop.exec();
    ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(kWaitMs);
    return out.left(out.indexOf('\n'));
}

// Argument 0: a process that makes its QCoreApplication and says so; 1: a process that starts
// the core and signs in.
void BM_ColdStart(benchmark::State &state)
{
    const bool signIn = state.range(0) != 0;
    const QStringList arguments = signIn ? QStringList { QString::fromLatin1(kColdStartOption)
        + QString::number(coldStartServer().port()) }
                                         : QStringList { QString::fromLatin1(kBareStartOption) };
    for (auto _ : state) {
        double ms = 0;
        const QByteArray line = timeToFirstLine(arguments, ms);
        if (line != (signIn ? "login=0" : "up")) {
            state.SkipWithError("the process did not get there");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

} // namespace

BENCHMARK(BM_Receive)
    ->ArgNames({ "reader", "encrypted", "logging" })
    ->Args({ PlainAlone, 0, AsShipped })
    ->Args({ PlainHandOver, 0, AsShipped })
    ->Args({ Session, 0, AsShipped })
    ->Args({ Session, 0, Off })
    ->Args({ PlainAlone, 1, AsShipped })
    ->Args({ PlainHandOver, 1, AsShipped })
    ->Args({ Session, 1, AsShipped })
    ->Args({ Session, 1, Off })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_Send)
    ->ArgNames({ "session", "encrypted", "logging" })
    ->Args({ 0, 0, AsShipped })
    ->Args({ 1, 0, AsShipped })
    ->Args({ 1, 0, Off })
    ->Args({ 0, 1, AsShipped })
    ->Args({ 1, 1, AsShipped })
    ->Args({ 1, 1, Off })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_ColdStart)
    ->ArgNames({ "signin" })
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK(BM_PeakMemory)
    ->ArgNames({ "reader" })
    ->Arg(PlainAlone)
    ->Arg(PlainHandOver)
    ->Arg(Session)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], kPeakOption, std::strlen(kPeakOption)) == 0)
        return peakMemoryChild(Receiver(std::atoi(argv[1] + std::strlen(kPeakOption))));
    if (argc == 2 && std::strcmp(argv[1], kBareStartOption) == 0) {
        std::printf("up\n");
        return 0;
    }
    if (argc == 2 && std::strncmp(argv[1], kColdStartOption, std::strlen(kColdStartOption)) == 0)
        return coldStartChild(quint16(std::atoi(argv[1] + std::strlen(kColdStartOption))));

    const std::string plainAlone = "BM_Receive/reader:0/encrypted:";
    const std::string plainHandOver = "BM_Receive/reader:1/encrypted:";
    const std::string session = "BM_Receive/reader:2/encrypted:";
    return kxbench::runBenchmarks(argc, argv,
        {
            { "receive, plain, logging as shipped / plain reader with hand-off",
                session + "0/logging:0", plainHandOver + "0/logging:0", "", 1.5 },
            { "receive, plain, logging off / plain reader with hand-off", session + "0/logging:1",
                plainHandOver + "0/logging:0", "", 0 },
            { "receive, encrypted, logging as shipped / plain reader with hand-off",
                session + "1/logging:0", plainHandOver + "1/logging:0", "", 1.5 },
            { "receive, encrypted, logging off / plain reader with hand-off",
                session + "1/logging:1", plainHandOver + "1/logging:0", "", 0 },
            { "receive, plain, logging as shipped / plain reader alone", session + "0/logging:0",
                plainAlone + "0/logging:0", "", 0 },
            { "receive, encrypted, logging as shipped / plain reader alone",
                session + "1/logging:0", plainAlone + "1/logging:0", "", 0 },
            { "send, plain, logging as shipped / plain writer",
                "BM_Send/session:1/encrypted:0/logging:0",
                "BM_Send/session:0/encrypted:0/logging:0", "", 1.3 },
            { "send, plain, logging off / plain writer", "BM_Send/session:1/encrypted:0/logging:1",
                "BM_Send/session:0/encrypted:0/logging:0", "", 0 },
            { "send, encrypted, logging as shipped / plain writer",
                "BM_Send/session:1/encrypted:1/logging:0",
                "BM_Send/session:0/encrypted:1/logging:0", "", 1.3 },
            { "send, encrypted, logging off / plain writer",
                "BM_Send/session:1/encrypted:1/logging:1",
                "BM_Send/session:0/encrypted:1/logging:0", "", 0 },
            { "peak memory, 100,000 texts / plain reader", "BM_PeakMemory/reader:2",
                "BM_PeakMemory/reader:0", "peak_MB", 1.5 },
            { "peak memory, 100,000 texts / plain reader with hand-off", "BM_PeakMemory/reader:2",
                "BM_PeakMemory/reader:1", "peak_MB", 0 },
            { "memory growth, 100,000 texts / plain reader", "BM_PeakMemory/reader:2",
                "BM_PeakMemory/reader:0", "growth_MB", 0 },
            { "cold start to the login reply / a bare QCoreApplication's start",
                "BM_ColdStart/signin:1", "BM_ColdStart/signin:0", "", 0 },
        });
}
