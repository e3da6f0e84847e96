// Events posted and delivered per second by the event bus, with the dispatch passes driven
// directly (the 200 ms timer is what limits a running client; this measures the bus itself).
#include "lifecycle/KxCore.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

namespace {

class CountingHandler : public CIMEventHandler
{
public:
    void HandleEvent(CIMEvent *pEvent) override { m_nSum += pEvent->GetEventType(); }
    long long m_nSum = 0;
};

void drain(CIMEventBus *bus)
{
    while (bus->dispatchPendingEvents() > 0) {
    }
}

// Post a burst of N events of one type, then run passes until all are delivered.
void BM_PostAndDeliver(benchmark::State &state)
{
    CIMEventBus::Release();
    CIMEventBus *bus = CIMEventBus::GetInstance();
    CountingHandler handlers[3];
    for (CountingHandler &h : handlers)
        h.subscribeEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED);
    const int burst = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i)
            bus->postEvent(new CIMBaseEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED));
        drain(bus);
    }
    benchmark::DoNotOptimize(handlers[0].m_nSum);
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PostAndDeliver)->Arg(21)->Arg(1000)->Arg(10000);

// Other events overtaking a queue of message events that wait for the team list.
void BM_DeliverPastWaitingMessages(benchmark::State &state)
{
    CIMEventBus::Release();
    CIMEventBus *bus = CIMEventBus::GetInstance();
    bus->setGroupGotCheck([] { return false; });
    CountingHandler handler;
    handler.subscribeEvent(IMEVENT_ROSTER_ROSTER_ADDED);
    for (int i = 0; i < state.range(0); ++i)
        bus->postEvent(new CIMBaseEvent(IMEVENT_NEW_MESSAGE_GOT));
    for (auto _ : state) {
        for (int i = 0; i < CIMEventBus::MaxEventsPerPass; ++i)
            bus->postEvent(new CIMBaseEvent(IMEVENT_ROSTER_ROSTER_ADDED));
        bus->dispatchPendingEvents();
    }
    state.SetItemsProcessed(state.iterations() * CIMEventBus::MaxEventsPerPass);
    CIMEventBus::Release();
}
BENCHMARK(BM_DeliverPastWaitingMessages)->Arg(100)->Arg(1000);

// Four threads posting while the GUI thread delivers.
void BM_PostFromWorkers(benchmark::State &state)
{
    CIMEventBus::Release();
    CIMEventBus *bus = CIMEventBus::GetInstance();
    CountingHandler handler;
    handler.subscribeEvent(IMEVENT_SEARCH_RESULT);
    const int perThread = 2500;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t) {
            workers.emplace_back([bus] {
                for (int i = 0; i < perThread; ++i)
                    bus->postEvent(new CIMBaseEvent(IMEVENT_SEARCH_RESULT));
            });
        }
        for (std::thread &w : workers)
            w.join();
        drain(bus);
    }
    state.SetItemsProcessed(state.iterations() * 4 * perThread);
}
BENCHMARK(BM_PostFromWorkers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    KxCore::shutdown();
    return 0;
}
