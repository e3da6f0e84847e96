#pragma once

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

// Runs the benchmarks selected on the command line and prints the ratios whose two runs both
// ran. Returns the program's exit code.
int runBenchmarks(int argc, char **argv, const std::vector<Ratio> &ratios);

} // namespace kxbench
