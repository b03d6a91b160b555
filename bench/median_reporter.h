// The median of each benchmark's repetitions, for the ratio lines: other work on the machine
// moves it less than a single run or the fastest one. And the run of a program whose two sides
// must meet the same conditions: one allocator that keeps freed memory, repetitions interleaved.
#pragma once

#include "bench/display_reporter.h"
#include "platform/memory/heap_reuse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public CollectingDisplayReporter {
public:
    // In the benchmark's own time unit; 0 when it did not run.
    double median(const std::string& name) const {
        const auto found = samples_.find(name);
        if (found == samples_.end() || found->second.empty()) return 0;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

protected:
    void collect(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                samples_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }

private:
    std::map<std::string, std::vector<double>> samples_;
};

// Runs the registered benchmarks into the reporter; false (with the reason on stderr) when the
// allocator cannot be made to keep freed memory, which would make the sides unequal.
inline bool gf_runInterleaved(int argc, char** argv, MedianReporter& reporter) {
    if (!platform::gf_keepFreedMemory()) {
        std::fprintf(stderr, "the allocator does not keep freed memory; the ratio would not be fair\n");
        return false;
    }
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}
