// The event bus with its dispatch passes driven directly (the 200 ms timer is what limits a
// running client; this measures the bus itself), beside a plain queue doing the same work: a
// mutex-guarded list of heap events, handed to the same handlers in order and deleted.
#include "KxBenchRatios.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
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
    while (bus->dispatchPendingEvents() > 0) { }
}

// The floor: post under a lock, take a pass of at most 21 under the lock, deliver, delete.
class PlainQueue
{
public:
    void post(CIMEvent *event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    int pass(const std::vector<CountingHandler *> &handlers)
    {
        CIMEvent *batch[CIMEventBus::MaxEventsPerPass];
        int n = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (n < CIMEventBus::MaxEventsPerPass && !m_events.empty()) {
                batch[n++] = m_events.front();
                m_events.pop_front();
            }
        }
        for (int i = 0; i < n; ++i) {
            for (CountingHandler *h : handlers)
                h->HandleEvent(batch[i]);
            delete batch[i];
        }
        return n;
    }

private:
    std::mutex m_mutex;
    std::deque<CIMEvent *> m_events;
};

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
    CIMEventBus::Release();
}
BENCHMARK(BM_PostAndDeliver)->Arg(21)->Arg(1000)->Arg(10000);

void BM_PlainPostAndDeliver(benchmark::State &state)
{
    CountingHandler handlers[3];
    const std::vector<CountingHandler *> list = { &handlers[0], &handlers[1], &handlers[2] };
    PlainQueue queue;
    const int burst = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i)
            queue.post(new CIMBaseEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED));
        while (queue.pass(list) > 0) { }
    }
    benchmark::DoNotOptimize(handlers[0].m_nSum);
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_PlainPostAndDeliver)->Arg(21)->Arg(1000)->Arg(10000);

// One pass delivering 21 other events past N message events that wait for the team list.
void BM_PassPastHeldMessages(benchmark::State &state)
{
    CIMEventBus::Release();
    CIMEventBus *bus = CIMEventBus::GetInstance();
    bus->setGroupGotCheck([] { return false; });
    CountingHandler handler;
    handler.subscribeEvent(IMEVENT_ROSTER_ROSTER_ADDED);
    for (int i = 0; i < state.range(0); ++i)
        bus->postEvent(new CIMBaseEvent(IMEVENT_NEW_MESSAGE_GOT));
    bus->dispatchPendingEvents(); // the messages are found waiting once
    for (auto _ : state) {
        for (int i = 0; i < CIMEventBus::MaxEventsPerPass; ++i)
            bus->postEvent(new CIMBaseEvent(IMEVENT_ROSTER_ROSTER_ADDED));
        bus->dispatchPendingEvents();
    }
    state.SetItemsProcessed(state.iterations() * CIMEventBus::MaxEventsPerPass);
    CIMEventBus::Release();
}
BENCHMARK(BM_PassPastHeldMessages)->Arg(0)->Arg(100)->Arg(10000);

// Four threads posting while the GUI thread delivers: wall time, the workers' time included.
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
    CIMEventBus::Release();
}
BENCHMARK(BM_PostFromWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPostFromWorkers(benchmark::State &state)
{
    CountingHandler handler;
    const std::vector<CountingHandler *> list = { &handler };
    PlainQueue queue;
    const int perThread = 2500;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t) {
            workers.emplace_back([&queue] {
                for (int i = 0; i < perThread; ++i)
                    queue.post(new CIMBaseEvent(IMEVENT_SEARCH_RESULT));
            });
        }
        for (std::thread &w : workers)
            w.join();
        while (queue.pass(list) > 0) { }
    }
    state.SetItemsProcessed(state.iterations() * 4 * perThread);
}
BENCHMARK(BM_PlainPostFromWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rc = kxbench::runBenchmarks(argc, argv,
        {
            { "a pass, 10,000 messages held / none held", "BM_PassPastHeldMessages/10000",
                "BM_PassPastHeldMessages/0", "", 1.5 },
            { "a pass, 100 messages held / none held", "BM_PassPastHeldMessages/100",
                "BM_PassPastHeldMessages/0", "", 0 },
            { "post and deliver 21 / plain queue", "BM_PostAndDeliver/21",
                "BM_PlainPostAndDeliver/21", "", 0 },
            { "post and deliver 1,000 / plain queue", "BM_PostAndDeliver/1000",
                "BM_PlainPostAndDeliver/1000", "", 0 },
            { "post and deliver 10,000 / plain queue", "BM_PostAndDeliver/10000",
                "BM_PlainPostAndDeliver/10000", "", 0 },
            { "four posting workers, wall time / plain queue", "BM_PostFromWorkers",
                "BM_PlainPostFromWorkers", "", 0 },
        });
    KxCore::shutdown();
    return rc;
}
