#pragma once

#include <functional>
#include <string>
#include <vector>

// Each benchmark program measures a path of ours beside the plain version of the same work (the
// bare library call, a bare socket, a bare queue) in the same run, and prints the ratio of the
// two after the table: how many times the plain version's cost ours takes. With repetitions the
// medians are compared.
namespace kxbench {

struct Ratio
{
    std::string label;
    std::string measured; // "<function>/<args>" as in the table, without the time suffixes
    std::string baseline;
    std::string counter; // empty: the real time per iteration; otherwise this counter's value
    double goal = 0; // the ratio to stay within; 0 for none
};

// What a program prints after the table, besides the ratios of two runs.
struct RatioOptions
{
    // Runs that work out their own ratio put it in the counter "ratio"; each such run gets one
    // line, "<run> <what>", against the goal (0 for none).
    std::string runRatioWhat;
    double runRatioGoal = 0;
    // Ratios and figures the program measured outside the library's runs (printRatio).
    std::function<void()> printMore;
};

// Runs the benchmarks selected on the command line and prints the ratios whose two runs both
// ran, then the runs' own ratios and the program's. Returns the program's exit code.
int runBenchmarks(int argc, char **argv, const std::vector<Ratio> &ratios,
    const RatioOptions &options = RatioOptions());

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
double median(std::vector<double> values);

// One ratio line in the form of the others: the label, the ratio and its goal with whether it
// was met, or "no goal".
void printRatio(const std::string &label, double ratio, double goal = 0);

} // namespace kxbench
