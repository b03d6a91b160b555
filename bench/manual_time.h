// Timing work that a benchmark cannot pause inside: each iteration's wall time, taken by hand, is
// the benchmark's time (with UseManualTime).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace manual_time {

template <typename Work>
void timed(benchmark::State& state, Work work) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace manual_time
