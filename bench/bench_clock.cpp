// The core's clock beside Qt's own, in the same run: the instant (milliseconds and seconds
// since 1970), which every time stamp of the core asks for, against QDateTime's epoch clock;
// and the local date and time, asked for only where a local time is shown or written, against
// QDateTime::currentDateTime.
#include "KxBenchRatios.h"
#include "runtime/CKxClock.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

template <class Clock> void timeClock(benchmark::State &state, Clock clock)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(clock());
}

void BM_ClockEpochMs(benchmark::State &state)
{
    timeClock(state, &CKxClock::currentMSecsSinceEpoch);
}
BENCHMARK(BM_ClockEpochMs);

void BM_QtEpochMs(benchmark::State &state)
{
    timeClock(state, &QDateTime::currentMSecsSinceEpoch);
}
BENCHMARK(BM_QtEpochMs);

void BM_ClockEpochSecs(benchmark::State &state)
{
    timeClock(state, &CKxClock::currentSecsSinceEpoch);
}
BENCHMARK(BM_ClockEpochSecs);

void BM_QtEpochSecs(benchmark::State &state)
{
    timeClock(state, &QDateTime::currentSecsSinceEpoch);
}
BENCHMARK(BM_QtEpochSecs);

void BM_ClockLocalNow(benchmark::State &state)
{
    timeClock(state, &CKxClock::now);
}
BENCHMARK(BM_ClockLocalNow);

void BM_QtLocalNow(benchmark::State &state)
{
    timeClock(state, &QDateTime::currentDateTime);
}
BENCHMARK(BM_QtLocalNow);

} // namespace

int main(int argc, char **argv)
{
    return kxbench::runBenchmarks(argc, argv,
        {
            { "epoch milliseconds / Qt's epoch clock", "BM_ClockEpochMs", "BM_QtEpochMs", "", 3.0 },
            { "epoch seconds / Qt's epoch clock", "BM_ClockEpochSecs", "BM_QtEpochSecs", "", 3.0 },
            { "local date and time / QDateTime::currentDateTime", "BM_ClockLocalNow",
                "BM_QtLocalNow", "", 0 },
        });
}
