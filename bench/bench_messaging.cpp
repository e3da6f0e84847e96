// The receive path: 10,000 message pushes (100 pushes of 100 messages) as the session hands
// their texts to the dispatcher, through parsing, the receipt, the duplicate check and the
// history write, beside the history write alone (the same items checked and added) in the
// same run. Messages per second and the process's peak memory are printed with the ratio.
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/ICommandContext.h"
#include "session/messaging/CIMMsgRecvHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/IUserAccountHost.h"
#include "store/messages/CMessageItem.h"
#include "KxBenchRatios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kPushes = 100;
const int kPerPush = 100;
const int kMessages = kPushes * kPerPush;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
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

std::vector<std::string> pushes()
{
    std::vector<std::string> out;
    for (int p = 0; p < kPushes; ++p) {
        std::string msgs = "[";
        for (int i = 0; i < kPerPush; ++i)
            msgs += (i ? "," : "") + message(p * kPerPush + i);
        msgs += "]";
        out.push_back(R"({"sid":"talk","cid":"msg","sq":)" + std::to_string(1000000000 + p)
            + R"(,"data":{"msgs":)" + msgs + R"(,"tids":["t)" + std::to_string(p) + R"("]}})");
    }
    return out;
}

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

double g_writeMs = 0;
double g_receiveMs = 0;

void BM_HistoryWriteAlone(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Host host;
        std::vector<CMessageItem> items(kMessages);
        for (int i = 0; i < kMessages; ++i) {
            items[i].m_strMsgID = QStringLiteral("m%1").arg(i);
            items[i].m_strFromJID = QStringLiteral("bob");
            items[i].m_strToJID = QStringLiteral("me");
            items[i].m_strBody = QStringLiteral("message number %1 with some ordinary text").arg(i);
        }
        CMessageHistoryManager *history = host.account->getMessageHistoryManager();
        state.ResumeTiming();
        const auto start = Clock::now();
        for (CMessageItem &item : items) {
            if (!history->checkMessageHistoryExist(item.m_strMsgID))
                history->addMessageHistory(&item);
        }
        history->saveCacheToDB();
        g_writeMs = msSince(start);
    }
    state.counters["msgs_per_s"] = kMessages / (g_writeMs / 1000.0);
}
BENCHMARK(BM_HistoryWriteAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReceivePath(benchmark::State &state)
{
    const std::vector<std::string> texts = pushes();
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<Host>();
        CIMCommandHandler::setContext(host.get());
        CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
        CIMMsgSendHandler sender;
        CIMMsgRecvHandler recv(&sender);
        recv.registerPushes();
        state.ResumeTiming();
        const auto start = Clock::now();
        for (const std::string &text : texts)
            dispatcher->SLOT_CmdJsonDataReaded(text);
        host->account->getMessageHistoryManager()->saveCacheToDB();
        g_receiveMs = msSince(start);
        state.PauseTiming();
        CIMCommandHandler::setContext(nullptr);
        KxCore::shutdown();
        state.ResumeTiming();
    }
    state.counters["msgs_per_s"] = kMessages / (g_receiveMs / 1000.0);
    state.counters["ratio"] = g_receiveMs / g_writeMs;
}
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kxbench::RatioOptions options;
    options.runRatioWhat = "receive path / history write alone";
    options.runRatioGoal = 1.5;
    options.printMore = [] {
        std::printf("history write alone: %.0f msgs/s\n", kMessages / (g_writeMs / 1000.0));
        std::printf("receive path:        %.0f msgs/s\n", kMessages / (g_receiveMs / 1000.0));
        std::printf("peak memory (VmHWM): %ld kB\n", peakKb());
    };
    return kxbench::runBenchmarks(argc, argv, {}, options);
}
