// Benchmarks that compare a piece of work with its floor: each takes its turn, once per round, so
// that other work on the machine falls on both alike, and the medians make the ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace bench_turns {

// Times one run of the work per iteration as the benchmark's manual time and keeps it.
template <typename Work>
void timed(benchmark::State& state, std::vector<double>& samples, Work work) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
}

inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

using Function = void (*)(benchmark::State&);

// Registers the benchmarks in turns, `rounds` times, one iteration each, and runs them.
inline void runInTurns(int& argc, char** argv, const std::vector<std::pair<const char*, Function>>& turns, int rounds) {
    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < rounds; ++round)
        for (const auto& [name, function] : turns)
            benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

}  // namespace bench_turns
