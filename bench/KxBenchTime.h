#pragma once

// The wall clock and the scratch folder the benchmark programs time and write with.
#include <QTemporaryDir>

#include <chrono>

namespace kxbench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

inline double msSince(Clock::time_point start)
{
    return msBetween(start, Clock::now());
}

// One temporary folder for the program's run, removed at its end.
inline QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace kxbench
