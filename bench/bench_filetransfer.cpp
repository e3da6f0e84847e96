// A 200 MB file through the transfer manager over loopback, offline upload then download, with
// the local test server in a process of its own, beside a plain file-to-TCP-to-file copy of the
// same file in the same run: a thread reads the file in blocks of 64 KiB, computes each block's
// CRC with calcCRC16 and writes block and CRC to a loopback socket; another reads them, computes
// the CRC again, compares and writes the block to the target file. The upload is compared with
// a copy into a plain file, the download (which puts its file in place complete and synced)
// with a copy committed through QSaveFile.
// - As shipped (20 ms pass, 200 ms tick): the ratio is printed without a goal, since the pacing
//   (a window of 50 blocks per pass) sets the rate.
// - Pass and tick at 1 ms: goal within 1.5 times the plain copy.
// Each run is repeated as the command line says; medians and ranges are printed at the end.
#include "KxBenchRatios.h"
#include "KxBenchSockets.h"
#include "KxBenchTime.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "lifecycle/KxCore.h"
#include "session/net/CIMCrc16.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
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
        const bool done = wait(begin());
        ms = done ? msSince(start) : -1;
        startMs = msBetween(start, prepared);
        if (!done)
            std::fprintf(stderr, "%s failed\n", what);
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
    kxbench::Listener listener;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(listener.port());
    a = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(a, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    b = listener.accept();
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

// The plain copy: the source file read block by block on a thread of its own, each block's CRC
// computed and sent after it over a loopback socket; here each block read, its CRC computed
// again and compared, and the block written to the target, committed through QSaveFile when
// `commit` (synced, then renamed into place). The time to the closed target; -1 on a failure.
double plainCopy(const QString &target, bool commit)
{
    int sending = -1;
    int receiving = -1;
    socketPair(sending, receiving);
    const auto start = Clock::now();
    std::thread sender([sending] {
        QFile in(sourceFile());
        if (!in.open(QIODevice::ReadOnly))
            return;
        std::vector<char> block(kBlock + 2);
        for (qint64 offset = 0; offset < kSize; offset += kBlock) {
            const int n = blockLength(offset);
            if (in.read(block.data(), n) != n)
                return;
            const uint16_t crc = calcCRC16(block.data(), size_t(n));
            std::memcpy(block.data() + n, &crc, 2);
            if (!writeAll(sending, block.data(), size_t(n) + 2))
                return;
        }
    });
    std::unique_ptr<QFileDevice> out;
    if (commit)
        out = std::make_unique<QSaveFile>(target);
    else
        out = std::make_unique<QFile>(target);
    bool ok = out->open(QIODevice::WriteOnly);
    std::vector<char> block(kBlock + 2);
    for (qint64 offset = 0; ok && offset < kSize; offset += kBlock) {
        const int n = blockLength(offset);
        uint16_t crc = 0;
        ok = readAll(receiving, block.data(), size_t(n) + 2)
            && (std::memcpy(&crc, block.data() + n, 2), crc == calcCRC16(block.data(), size_t(n)))
            && out->write(block.data(), n) == n;
    }
    if (commit)
        ok = ok && static_cast<QSaveFile *>(out.get())->commit();
    else
        out->close();
    const double ms = msSince(start);
    ::shutdown(receiving, SHUT_RDWR);
    sender.join();
    ::close(sending);
    ::close(receiving);
    QFile::remove(target);
    return ok ? ms : -1;
}

// Every run's times by name, over the repetitions, for the medians and ranges at the end.
std::map<std::string, std::vector<double>> g_ms;

// Rounds of every run and repetition, each with a recipient of its own.
int g_round = 0;

void runManager(benchmark::State &state, const std::string &name, int passMs, int tickMs)
{
    Directions d;
    for (auto _ : state) {
        d = throughManager(passMs, tickMs, g_round++);
        if (d.upMs <= 0 || d.downMs <= 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        g_ms[name + " up"].push_back(d.upMs);
        g_ms[name + " down"].push_back(d.downMs);
        g_ms[name + " up start"].push_back(d.upStartMs);
        g_ms[name + " down start"].push_back(d.downStartMs);
    }
    state.counters["up_MBps"] = kSize / 1e3 / d.upMs;
    state.counters["down_MBps"] = kSize / 1e3 / d.downMs;
}

void BM_ManagerAsShipped(benchmark::State &state)
{
    runManager(state, "shipped", 20, 200);
}
BENCHMARK(BM_ManagerAsShipped)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ManagerAtOneMillisecond(benchmark::State &state)
{
    runManager(state, "fast", 1, 1);
}
BENCHMARK(BM_ManagerAtOneMillisecond)->Unit(benchmark::kMillisecond)->Iterations(1);

// Argument: 0 copies into a plain file, 1 commits the target through QSaveFile.
void BM_PlainCopy(benchmark::State &state)
{
    const bool commit = state.range(0) != 0;
    double ms = 0;
    for (auto _ : state) {
        ms = plainCopy(tempDir().filePath(QStringLiteral("plain-copy.bin")), commit);
        if (ms <= 0) {
            state.SkipWithError("the plain copy failed");
            return;
        }
        g_ms[commit ? "plain committed" : "plain"].push_back(ms);
    }
    state.counters["MBps"] = kSize / 1e3 / ms;
}
BENCHMARK(BM_PlainCopy)
    ->ArgName("commit")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// "median ms (min-max)" of a run, or nothing when it did not run.
std::string figure(const std::string &name)
{
    const auto found = g_ms.find(name);
    if (found == g_ms.end() || found->second.empty())
        return "-";
    const auto &v = found->second;
    const auto range = std::minmax_element(v.begin(), v.end());
    return QString::asprintf("%.0f ms (%.0f-%.0f)", median(v), *range.first, *range.second)
        .toStdString();
}

void printRatios()
{
    const auto ratio
        = [](const char *what, const std::string &ours, const std::string &base, double goal) {
              const double a = median(g_ms[ours]);
              const double b = median(g_ms[base]);
              if (a > 0 && b > 0)
                  kxbench::printRatio(what, a / b, goal);
          };
    ratio("1 ms pass and tick, upload / plain copy", "fast up", "plain", 1.5);
    ratio(
        "1 ms pass and tick, download / plain copy committed", "fast down", "plain committed", 1.5);
    ratio("as shipped, upload / plain copy", "shipped up", "plain", 0);
    ratio("as shipped, download / plain copy committed", "shipped down", "plain committed", 0);
    std::printf(
        "medians (ranges) of %zu rounds: 1 ms upload %s, download %s; as shipped upload %s, "
        "download %s; plain copy %s, committed %s\n",
        g_ms["fast up"].size(), figure("fast up").c_str(), figure("fast down").c_str(),
        figure("shipped up").c_str(), figure("shipped down").c_str(), figure("plain").c_str(),
        figure("plain committed").c_str());
    std::printf("as shipped, the start (first tick, open, request): upload %s, download %s; the "
                "end is reported on the next tick\n",
        figure("shipped up start").c_str(), figure("shipped down start").c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    sourceFile();
    kxbench::RatioOptions options;
    options.printMore = printRatios;
    const int rc = kxbench::runBenchmarks(argc, argv, {}, options);
    KxCore::shutdown();
    if (g_server) {
        g_server->kill();
        g_server->waitForFinished(5000);
        delete g_server;
    }
    return rc;
}
