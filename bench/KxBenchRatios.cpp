/*
 * Runs the selected benchmarks once, keeps each run's time and counters while the usual table
 * prints, then turns them into ratio lines. The reporter collects samples under a run name as the
 * library reports them. After the last run, `runBenchmarks` looks up pairs of those names, divides
 * one value by the other, and adds the runs that carry a ratio of their own. The lookups therefore
 * need the reporter to have seen all its runs first.
 */
#include "KxBenchRatios.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include <unistd.h>

namespace kxbench {
namespace {

// The factor that brings a time reported in the run's own unit to nanoseconds, so runs registered
// with different units can be divided: 2.5 in microseconds becomes 2500.
double nanosPerUnit(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return 1;
    case benchmark::kMicrosecond:
        return 1e3;
    case benchmark::kMillisecond:
        return 1e6;
    case benchmark::kSecond:
        return 1e9;
    }
    return 1;
}

// The console table as usual, and the values of every run kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(OutputOptions options)
        : ConsoleReporter(options)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // A failed run leaves no entry, so a pair that needs it is left out; the table still
            // shows it.
            if (run.error_occurred)
                continue;
            // Built from function and arguments alone, without suffixes such as "/manual_time", so
            // that repetitions and their aggregates share one key.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            // Must come before the `operator[]` below, which creates the entry and would make
            // every name look known.
            if (m_values.find(name) == m_values.end())
                m_order.push_back(name);
            Values &values = m_values[name];
            // Of the aggregates only the median is kept; a mean or deviation stored as a run would
            // distort the result.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            Sample sample;
            sample.realNs = run.GetAdjustedRealTime() * nanosPerUnit(run.time_unit);
            for (const auto &counter : run.counters)
                sample.counters[counter.first] = counter.second.value;
            if (run.run_type == Run::RT_Aggregate)
                values.median = sample, values.hasMedian = true;
            else
                values.runs.push_back(sample);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median when the runs were repeated, else the one run; false when it did not run.
    bool value(const std::string &name, const std::string &counter, double &out) const
    {
        const auto found = m_values.find(name);
        if (found == m_values.end())
            return false;
        const Values &v = found->second;
        const auto pick = [&counter](const Sample &s, double &x) {
            if (counter.empty()) {
                x = s.realNs;
                return true;
            }
            const auto c = s.counters.find(counter);
            if (c == s.counters.end())
                return false;
            x = c->second;
            return true;
        };
        // The library's median wins over the single runs; if it lacks the counter the answer is
        // false, with no fallback to them.
        if (v.hasMedian)
            return pick(v.median, out);
        std::vector<double> xs;
        for (const Sample &s : v.runs) {
            double x = 0;
            if (pick(s, x))
                xs.push_back(x);
        }
        if (xs.empty())
            return false;
        // Sorted 1, 2, 4 gives 2; sorted 1, 2, 4, 8 gives (2 + 4) / 2 = 3.
        std::sort(xs.begin(), xs.end());
        const size_t mid = xs.size() / 2;
        out = xs.size() % 2 ? xs[mid] : (xs[mid - 1] + xs[mid]) / 2;
        return true;
    }

    // The runs that carry a counter, in the order they first reported.
    std::vector<std::string> runsWith(const std::string &counter) const
    {
        std::vector<std::string> names;
        for (const std::string &name : m_order) {
            double x = 0;
            if (value(name, counter, x))
                names.push_back(name);
        }
        return names;
    }

private:
    struct Sample
    {
        double realNs = 0;
        std::map<std::string, double> counters;
    };
    struct Values
    {
        std::vector<Sample> runs;
        Sample median;
        bool hasMedian = false;
    };
    std::map<std::string, Values> m_values;
    // First-report order, which the map loses by sorting its names.
    std::vector<std::string> m_order;
};

// Colours as the library's own reporter would choose them: on a terminal, unless switched off.
benchmark::ConsoleReporter::OutputOptions outputOptions(int argc, char **argv)
{
    bool colour = isatty(fileno(stdout)) != 0;
    const std::string flag = "--benchmark_color=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, flag.size(), flag) == 0) {
            const std::string value = arg.substr(flag.size());
            colour
                = value == "true" || value == "yes" || value == "1" || (value == "auto" && colour);
        }
    }
    return colour ? benchmark::ConsoleReporter::OO_ColorTabular
                  : benchmark::ConsoleReporter::OO_Tabular;
}

} // namespace

void printRatio(const std::string &label, double ratio, double goal)
{
    // The goal is compared with the unrounded ratio: 1.504 against 1.50 prints as 1.50 and still
    // counts as not met.
    std::printf("  %-62s %6.2f", label.c_str(), ratio);
    if (goal > 0)
        std::printf("   goal <= %.2f: %s", goal, ratio <= goal ? "met" : "NOT met");
    else
        std::printf("   no goal");
    std::printf("\n");
}

int runBenchmarks(
    int argc, char **argv, const std::vector<Ratio> &ratios, const RatioOptions &options)
{
    // The colour flag has to be read here, because `Initialize` removes the flags it recognises
    // from argv.
    RatioReporter reporter(outputOptions(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios to the plain baselines of this run (1.00 = as fast or as small as the "
                "baseline; medians when repeated):\n");
    int printed = 0;
    for (const Ratio &r : ratios) {
        double measured = 0;
        double baseline = 0;
        // Both runs must have the value, and a baseline of zero cannot be divided by; otherwise
        // the pair is skipped silently.
        if (!reporter.value(r.measured, r.counter, measured)
            || !reporter.value(r.baseline, r.counter, baseline) || baseline <= 0)
            continue;
        printRatio(r.label, measured / baseline, r.goal);
        ++printed;
    }
    for (const std::string &name : reporter.runsWith("ratio")) {
        double ratio = 0;
        // The result needs no check: `runsWith` lists only names for which this same lookup
        // succeeded.
        reporter.value(name, "ratio", ratio);
        printRatio(options.runRatioWhat.empty() ? name : name + " " + options.runRatioWhat, ratio,
            options.runRatioGoal);
        ++printed;
    }
    // The callback runs even when no ratio was printed, and the "none" line appears only without
    // one.
    if (options.printMore)
        options.printMore();
    else if (printed == 0)
        std::printf("  (none: a measured path or its baseline was not run)\n");
    std::fflush(stdout);
    return 0;
}

// Takes its own copy, so sorting leaves the caller's order alone.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace kxbench
