// The receive path: 10,000 message pushes (100 pushes of 100 messages) framed by the local
// server and written to a loopback connection by a thread of their own, read from the socket,
// cut from the byte stream and CRC-checked as the session does, handed to the dispatcher,
// through parsing, the receipt, the duplicate check and the history write; beside the history
// write alone (the same items checked and added) in the same run. Messages per second and the
// process's peak memory are printed with the ratio: the median over nine pairs run in turn of
// the wall time (the thread's CPU time beside it).
#include "KxBenchRatios.h"
#include "KxBenchSockets.h"
#include "KxBenchTime.h"
#include "LocalFrame.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/ICommandContext.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageParam.h"
#include "session/messaging/CIMMsgRecvHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "session/net/CIMPacketFrame.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/IUserAccountHost.h"
#include "store/messages/CMessageItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kPushes = 100;
const int kPerPush = 100;
const int kMessages = kPushes * kPerPush;

using kxbench::Clock;
using kxbench::msSince;
using kxbench::tempDir;

// This thread's CPU time, printed beside the wall time. Both sides run on this one thread.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

class Host : public IUserAccountHost, public ICommandContext
{
public:
    Host()
    {
        static int n = 0;
        m_folder = tempDir().filePath(QStringLiteral("f%1/").arg(++n));
        QDir().mkpath(m_folder);
        account = std::make_unique<CUserAccount>(this);
        account->changeCurrentAccount(QStringLiteral("me"), QStringLiteral("pw"), 1);
    }
    QString userHomePath(const QString &) const override { return m_folder; }
    QString displayNameOfUser(const QString &id) const override { return id; }
    CSystemSettings *commandSystemSettings() const override { return nullptr; }
    CUserAccount *commandUserAccount() const override { return account.get(); }
    QString commandResString(const QString &key) const override { return key; }

    QString m_folder;
    std::unique_ptr<CUserAccount> account;
};

std::string message(int i)
{
    return R"({"mid":"m)" + std::to_string(i)
        + R"(","type":1,"subType":1,"scene":"p2p","fId":"bob","toId":"me","body":"message number )"
        + std::to_string(i) + R"( with some ordinary text","timestamp":1767000000})";
}

// The pushes as the server writes them to the connection.
QByteArray pushes()
{
    QByteArray out;
    for (int p = 0; p < kPushes; ++p) {
        std::string msgs = "[";
        for (int i = 0; i < kPerPush; ++i)
            msgs += (i ? "," : "") + message(p * kPerPush + i);
        msgs += "]";
        const std::string text = R"({"sid":"talk","cid":"msg","sq":)"
            + std::to_string(1000000000 + p) + R"(,"data":{"msgs":)" + msgs + R"(,"tids":["t)"
            + std::to_string(p) + R"("]}})";
        out += CLocalFrame::encode(' ', QByteArray::fromStdString(text));
    }
    return out;
}

// Writes the stream to the one connection it accepts on 127.0.0.1, from a thread of its own,
// as the server would; then closes it.
class StreamSource
{
public:
    explicit StreamSource(const QByteArray &stream)
    {
        m_thread = std::thread([this, stream] {
            const int conn = m_listener.accept();
            if (conn < 0)
                return;
            const char *p = stream.constData();
            size_t left = size_t(stream.size());
            while (left > 0) {
                const ssize_t n = ::send(conn, p, left, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                p += n;
                left -= size_t(n);
            }
            ::shutdown(conn, SHUT_WR);
            char sink[256];
            while (::recv(conn, sink, sizeof(sink), 0) > 0) { }
            ::close(conn);
        });
    }
    ~StreamSource()
    {
        m_listener.stop();
        m_thread.join();
    }
    quint16 port() const { return m_listener.port(); }

private:
    kxbench::Listener m_listener;
    std::thread m_thread;
};

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

const int kRuns = 9;

// One timed run: wall and this thread's CPU time, in milliseconds.
struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

class Stopwatch
{
public:
    Timing elapsed() const { return { msSince(m_start), threadCpuMs() - m_cpuStart }; }

private:
    Clock::time_point m_start = Clock::now();
    double m_cpuStart = threadCpuMs();
};

// The history write alone: the very items the receive path stores, made the way it makes them
// beforehand, checked and added.
Timing historyWriteAlone(bool *ok)
{
    Host host;
    std::vector<CMessageItem> items(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        Json::Value json;
        CMessageParam param;
        if (!CJsonParam::parseJson(message(i), json) || !param.getFromJson(json)
            || !items[i].cloneFromJsonMessage(&param))
            *ok = false;
    }
    CMessageHistoryManager *history = host.account->getMessageHistoryManager();
    const Stopwatch watch;
    for (CMessageItem &item : items) {
        if (!history->checkMessageHistoryExist(item.m_strMsgID))
            history->addMessageHistory(&item);
    }
    history->saveCacheToDB();
    return watch.elapsed();
}

// The receive path from the bytes on the wire to the history.
Timing receivePath(const QByteArray &stream, bool *ok)
{
    auto host = std::make_unique<Host>();
    CIMCommandHandler::setContext(host.get());
    CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
    Timing timing;
    {
        CIMMsgSendHandler sender;
        CIMMsgRecvHandler recv(&sender);
        recv.registerPushes();
        StreamSource source(stream);
        const Stopwatch watch;
        QTcpSocket wire;
        wire.connectToHost(QStringLiteral("127.0.0.1"), source.port());
        CIMPacketFrameReader reader;
        CIMRawPacket packet;
        int delivered = 0;
        if (!wire.waitForConnected(10000))
            *ok = false;
        while (delivered < kPushes && wire.waitForReadyRead(10000)) {
            while (reader.next(wire, packet) == CIMPacketFrameReader::Packet) {
                if (!CIMPacketFrame::crcAccepted(packet))
                    continue;
                dispatcher->SLOT_CmdJsonDataReaded(
                    std::string(packet.body.constData(), size_t(packet.body.size())));
                ++delivered;
            }
        }
        host->account->getMessageHistoryManager()->saveCacheToDB();
        timing = watch.elapsed();
        wire.abort();
        if (delivered != kPushes)
            *ok = false;
    }
    CIMCommandHandler::setContext(nullptr);
    KxCore::shutdown();
    return timing;
}

// What the pairs measured besides their wall-time ratio.
double g_cpuRatio = 0;
double g_writeMsgsPerS = 0;
double g_receiveMsgsPerS = 0;

void report(benchmark::State &state, const std::vector<double> &wallMs)
{
    state.counters["msgs_per_s"] = kMessages / (kxbench::median(wallMs) / 1000.0);
}

void BM_HistoryWriteAlone(benchmark::State &state)
{
    std::vector<double> wall;
    bool ok = true;
    for (auto _ : state) {
        const Timing t = historyWriteAlone(&ok);
        state.SetIterationTime(t.wallMs / 1000.0);
        wall.push_back(t.wallMs);
    }
    if (!ok)
        state.SkipWithError("a message does not read");
    report(state, wall);
}
BENCHMARK(BM_HistoryWriteAlone)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

void BM_ReceivePath(benchmark::State &state)
{
    const QByteArray stream = pushes();
    std::vector<double> wall;
    bool ok = true;
    for (auto _ : state) {
        const Timing t = receivePath(stream, &ok);
        state.SetIterationTime(t.wallMs / 1000.0);
        wall.push_back(t.wallMs);
    }
    if (!ok)
        state.SkipWithError("the frames did not all come through");
    report(state, wall);
}
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

// The ratio: the two sides run in turn, so that both meet the machine as it is at that moment;
// the median of the pairs' ratios of the wall time.
void BM_ReceiveBesideWrite(benchmark::State &state)
{
    const QByteArray stream = pushes();
    std::vector<double> cpuRatios, wallRatios, receiveWall, writeWall;
    bool ok = true;
    for (auto _ : state) {
        const Timing write = historyWriteAlone(&ok);
        const Timing receive = receivePath(stream, &ok);
        state.SetIterationTime((write.wallMs + receive.wallMs) / 1000.0);
        cpuRatios.push_back(receive.cpuMs / write.cpuMs);
        wallRatios.push_back(receive.wallMs / write.wallMs);
        receiveWall.push_back(receive.wallMs);
        writeWall.push_back(write.wallMs);
    }
    if (!ok)
        state.SkipWithError("the paths did not do their work");
    state.counters["ratio"] = kxbench::median(wallRatios);
    g_cpuRatio = kxbench::median(cpuRatios);
    g_writeMsgsPerS = kMessages / (kxbench::median(writeWall) / 1000.0);
    g_receiveMsgsPerS = kMessages / (kxbench::median(receiveWall) / 1000.0);
}
BENCHMARK(BM_ReceiveBesideWrite)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.runRatioWhat = "receive path / history write alone, wall time";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        if (g_cpuRatio > 0) {
            kxbench::printRatio("receive path / history write alone, thread CPU", g_cpuRatio);
            std::printf("history write alone: %.0f msgs/s, receive path: %.0f msgs/s\n",
                g_writeMsgsPerS, g_receiveMsgsPerS);
        }
        std::printf("peak memory (VmHWM): %ld kB\n", peakKb());
    };
    return kxbench::runBenchmarks(argc, argv, {}, options);
}
