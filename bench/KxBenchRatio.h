#pragma once

// Shared by the benchmarks that time a path and its floor in the same run: the console
// reporter keeps each run's "ratio" counter, and the ratios are printed after the table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kxbench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto it = run.counters.find("ratio");
            if (it != run.counters.end()) {
                std::string name = run.benchmark_name();
                if (!run.report_label.empty())
                    name += " " + run.report_label;
                ratios.emplace_back(name, double(it->second));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // One line a run: "<name>  <what> = <ratio> (goal <= <goal>)".
    void printRatios(const char *what, double goal) const
    {
        for (const auto &ratio : ratios)
            std::printf(
                "%-46s %s = %.2f (goal <= %.1f)\n", ratio.first.c_str(), what, ratio.second, goal);
    }

    std::vector<std::pair<std::string, double>> ratios;
};

} // namespace kxbench
