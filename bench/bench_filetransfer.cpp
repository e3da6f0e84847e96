// A 200 MB file through the transfer manager over loopback, offline upload then download, with
// the local test server in a process of its own, in two configurations in one run:
// - as shipped (20 ms pass, 200 ms tick), beside a paced raw exchange of the same bytes between
//   two bare loopback sockets (windows of 50 blocks of 64 KiB, one window per 20 ms pass,
//   request then answer); goal: each direction at two thirds of the paced rate or better;
// - pass and tick at 1 ms, beside the raw steps of the same bytes measured in the same run (a
//   loopback socket copy, the CRC of every block on both ends, protobuf encoding and decoding of
//   the data messages, the file write); goal: within 2 times their sum.
#include "filetransfer/CIMFileMessages.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "filetransfer/IM.File.pb.h"
#include "lifecycle/KxCore.h"
#include "session/net/CIMPacketFrame.h"
#include "KxBenchRatios.h"
#include "KxBenchTime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

const qint64 kSize = 200LL * 1000 * 1000;
const int kBlock = 65536;
const int kWindow = 50;
const int kBlocks = int((kSize + kBlock - 1) / kBlock);

using kxbench::Clock;
using kxbench::msBetween;
using kxbench::msSince;
using kxbench::tempDir;

// The length of the block at the offset: the last one ends with the file.
int blockLength(qint64 offset)
{
    return int(qMin<qint64>(kBlock, kSize - offset));
}

QByteArray blockOf(int index)
{
    QByteArray b(kBlock, Qt::Uninitialized);
    uint32_t x = 2654435761u * uint32_t(index + 1);
    for (int i = 0; i < kBlock; i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        std::memcpy(b.data() + i, &x, 4);
    }
    return b;
}

const QString &sourceFile()
{
    static QString path;
    if (path.isEmpty()) {
        path = tempDir().filePath(QStringLiteral("source.bin"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < kBlocks; ++i)
            f.write(blockOf(i).left(blockLength(qint64(i) * kBlock)));
    }
    return path;
}

struct Directions
{
    double upMs = 0;
    double downMs = 0;
    // From the start to FilePrepared: the wait for the first tick, the open and the request.
    double upStartMs = 0;
    double downStartMs = 0;
};

// The local server in a process of its own, so that its work does not share the manager's
// thread; its file port.
QProcess *g_server = nullptr;

quint16 fileServerPort()
{
    static quint16 port = 0;
    if (port)
        return port;
    g_server = new QProcess();
    QProcess &server = *g_server;
    server.start(QStringLiteral(KX_LOCALSERVER_PROGRAM),
        { QStringLiteral("--fixture"), QStringLiteral(KX_LOCALSERVER_FIXTURE),
            QStringLiteral("--file-store"), tempDir().filePath(QStringLiteral("store")) });
    server.waitForStarted(5000);
    QByteArray out;
    while (!out.contains("file_port=") || !out.endsWith('\n')) {
        if (!server.waitForReadyRead(10000))
            break;
        out += server.readAllStandardOutput();
    }
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("file_port="))
            port = quint16(line.mid(10).toUInt());
    if (!port)
        std::fprintf(stderr, "kx-localserver did not start\n");
    return port;
}

// One offline upload and its download through the manager; the time of each.
Directions throughManager(int passMs, int tickMs, int round)
{
    Directions d;
    CIMFileTransferManager *m = CIMFileTransferManager::GetInstance();
    m->setFileServer(QStringLiteral("127.0.0.1"), fileServerPort());
    m->setAppKey(QStringLiteral("velka-test"));
    m->setSessionTickInterval(passMs);
    m->setTickInterval(tickMs);
    // A recipient of its own: the store would take the same file again as complete at once.
    const QString to = QStringLiteral("bob%1").arg(round);
    QString ended;
    QString taskId;
    QEventLoop loop;
    const auto done = [&](const QString &id, CIMFileTaskParam &task) {
        ended = id;
        taskId = task.getTaskId();
        loop.quit();
    };
    QObject::connect(m, &CIMFileTransferManager::FileTaskFinished, &loop, done);
    QObject::connect(m, &CIMFileTransferManager::FileTaskError, &loop,
        [&](const QString &id, CIMFileTaskParam &) {
            ended = id + QStringLiteral("!");
            loop.quit();
        });
    Clock::time_point prepared;
    QObject::connect(m, &CIMFileTransferManager::FilePrepared, &loop,
        [&](const QString &) { prepared = Clock::now(); });
    // The loop sleeps until something happens, as the client's does.
    const auto wait = [&](const QString &id) {
        if (ended != id && ended != id + QStringLiteral("!"))
            loop.exec();
        return ended == id;
    };
    // One direction: its whole time and the time to its FilePrepared.
    const auto timed = [&](const char *what, const std::function<QString()> &begin, double &ms,
                           double &startMs) {
        const auto start = Clock::now();
        if (!wait(begin()))
            std::fprintf(stderr, "%s failed\n", what);
        ms = msSince(start);
        startMs = msBetween(start, prepared);
    };
    timed("upload",
        [&] { return m->uploadOfflineFile(sourceFile(), "alice", to, "", "", 0, "", true); },
        d.upMs, d.upStartMs);
    const QString target = tempDir().filePath(QStringLiteral("target%1.bin").arg(round));
    timed("download",
        [&] { return m->downloadOfflineFile(target, taskId, to, "", "", 0, "", true); }, d.downMs,
        d.downStartMs);
    CIMFileTransferManager::Release();
    QFile::remove(target);
    return d;
}

// A connected pair of loopback sockets.
void socketPair(int &a, int &b)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    ::listen(listener, 1);
    socklen_t len = sizeof(addr);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    a = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(a, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    b = ::accept(listener, nullptr, nullptr);
    ::close(listener);
}

// Repeats the read or write until all n bytes went; false at the end of the stream or an error.
template <class Byte, class Io> bool allOf(int fd, Byte *p, size_t n, Io io)
{
    while (n > 0) {
        const ssize_t r = io(fd, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

bool readAll(int fd, char *p, size_t n)
{
    return allOf(fd, p, n, ::read);
}

bool writeAll(int fd, const char *p, size_t n)
{
    return allOf(fd, p, n, ::write);
}

// The bytes in windows of 50 blocks, one window per pass: 50 requests, then 50 answers.
double pacedExchange(int passMs)
{
    int requester = -1;
    int answerer = -1;
    socketPair(requester, answerer);
    const QByteArray block = blockOf(0);
    std::thread answers([&] {
        char request[16];
        while (readAll(answerer, request, sizeof(request))) {
            uint32_t size;
            std::memcpy(&size, request + 8, 4);
            writeAll(answerer, block.constData(), size);
        }
    });
    std::vector<char> in(kBlock);
    const auto start = Clock::now();
    auto pass = start;
    for (int first = 0; first < kBlocks; first += kWindow) {
        const int n = qMin(kWindow, kBlocks - first);
        for (int k = 0; k < n; ++k) {
            char request[16] = {};
            const uint64_t offset = uint64_t(first + k) * kBlock;
            const uint32_t size = uint32_t(blockLength(qint64(offset)));
            std::memcpy(request, &offset, 8);
            std::memcpy(request + 8, &size, 4);
            writeAll(requester, request, sizeof(request));
        }
        for (int k = 0; k < n; ++k) {
            const uint64_t offset = uint64_t(first + k) * kBlock;
            readAll(requester, in.data(), size_t(blockLength(qint64(offset))));
        }
        pass += std::chrono::milliseconds(passMs);
        std::this_thread::sleep_until(pass);
    }
    const double ms = msSince(start);
    ::shutdown(requester, SHUT_WR);
    answers.join();
    ::close(requester);
    ::close(answerer);
    return ms;
}

struct RawSteps
{
    double copyMs = 0;
    double crcMs = 0;
    double protobufMs = 0;
    double writeMs = 0;
    double sum() const { return copyMs + crcMs + protobufMs + writeMs; }
};

RawSteps rawSteps()
{
    RawSteps s;
    std::vector<QByteArray> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(blockOf(i % 64));
    // A loopback socket copy of the bytes.
    {
        int a = -1;
        int b = -1;
        socketPair(a, b);
        const auto start = Clock::now();
        std::thread reader([&] {
            std::vector<char> in(kBlock);
            for (int i = 0; i < kBlocks; ++i)
                readAll(b, in.data(), kBlock);
        });
        for (int i = 0; i < kBlocks; ++i)
            writeAll(a, blocks[size_t(i)].constData(), kBlock);
        reader.join();
        s.copyMs = msSince(start);
        ::close(a);
        ::close(b);
    }
    // The CRC of every block, on the sending and on the receiving end.
    {
        unsigned char crc[2];
        unsigned sink = 0;
        const auto start = Clock::now();
        for (int end = 0; end < 2; ++end)
            for (const QByteArray &b : blocks) {
                CIMPacketFrame::crcBytes(b.constData(), uint32_t(b.size()), crc);
                sink += crc[0];
            }
        s.crcMs = msSince(start);
        benchmark::DoNotOptimize(sink);
    }
    // Encoding and decoding of the data messages.
    {
        const auto start = Clock::now();
        for (int i = 0; i < kBlocks; ++i) {
            QByteArray &b = blocks[size_t(i)];
            const CDataRspParam param(
                0, "task", "alice", uint64_t(i) * kBlock, b.data(), uint64_t(b.size()), 7);
            const std::string bytes = CIMFileMessages::build(param).SerializeAsString();
            CDataRspRsp rsp;
            CIMFileMessages::read(bytes.data(), int(bytes.size()), rsp);
            benchmark::DoNotOptimize(rsp.strData.size());
        }
        s.protobufMs = msSince(start);
    }
    // The file write.
    {
        QFile f(tempDir().filePath(QStringLiteral("raw-write.bin")));
        f.open(QIODevice::WriteOnly);
        const auto start = Clock::now();
        for (const QByteArray &b : blocks)
            f.write(b);
        f.flush();
        s.writeMs = msSince(start);
        f.close();
        f.remove();
    }
    return s;
}

Directions g_shipped;
Directions g_fast;
double g_pacedMs = 0;
RawSteps g_raw;

// Rounds of every run and repetition, each with a recipient of its own.
int g_round = 0;

// The last round's times.
void runManager(benchmark::State &state, Directions &out, int passMs, int tickMs)
{
    for (auto _ : state)
        out = throughManager(passMs, tickMs, g_round++);
    state.counters["up_MBps"] = kSize / 1e3 / out.upMs;
    state.counters["down_MBps"] = kSize / 1e3 / out.downMs;
}

void BM_ManagerAsShipped(benchmark::State &state)
{
    runManager(state, g_shipped, 20, 200);
}
BENCHMARK(BM_ManagerAsShipped)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PacedRawExchange(benchmark::State &state)
{
    for (auto _ : state)
        g_pacedMs = pacedExchange(20);
    state.counters["MBps"] = kSize / 1e3 / g_pacedMs;
}
BENCHMARK(BM_PacedRawExchange)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManagerAtOneMillisecond(benchmark::State &state)
{
    runManager(state, g_fast, 1, 1);
}
BENCHMARK(BM_ManagerAtOneMillisecond)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawSteps(benchmark::State &state)
{
    for (auto _ : state)
        g_raw = rawSteps();
    state.counters["copy_ms"] = g_raw.copyMs;
    state.counters["crc_ms"] = g_raw.crcMs;
    state.counters["protobuf_ms"] = g_raw.protobufMs;
    state.counters["write_ms"] = g_raw.writeMs;
}
BENCHMARK(BM_RawSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sourceFile();
    kxbench::RatioOptions options;
    options.printMore = [] {
        // Only the ratios whose two sides ran.
        const auto ratio = [](const char *what, double ours, double base, double goal) {
            if (ours > 0 && base > 0)
                kxbench::printRatio(
                    QString::asprintf("%s (%.0f / %.0f ms)", what, ours, base).toStdString(),
                    ours / base, goal);
        };
        ratio("as shipped, upload / paced raw exchange", g_shipped.upMs, g_pacedMs, 1.5);
        ratio("as shipped, download / paced raw exchange", g_shipped.downMs, g_pacedMs, 1.5);
        ratio("1 ms pass and tick, upload / raw steps", g_fast.upMs, g_raw.sum(), 2.0);
        ratio("1 ms pass and tick, download / raw steps", g_fast.downMs, g_raw.sum(), 2.0);
        std::printf("as shipped, the start (first tick, open, request): upload %.0f ms, download "
                    "%.0f ms; the end is reported on the next tick and a download is synced to "
                    "disk\n",
            g_shipped.upStartMs, g_shipped.downStartMs);
        std::printf("raw steps: copy %.0f ms, CRC %.0f ms, protobuf %.0f ms, write %.0f ms\n",
            g_raw.copyMs, g_raw.crcMs, g_raw.protobufMs, g_raw.writeMs);
    };
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    KxCore::shutdown();
    if (g_server) {
        g_server->kill();
        g_server->waitForFinished(5000);
        delete g_server;
    }
    return rc;
}
