// The clock and sleeper that the closing and the worker wait with; tests pass a virtual one.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

struct WaitClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    // Returns at the time point or later; may return early, so callers re-check the time.
    std::function<void(std::chrono::steady_clock::time_point)> sleepUntil;
};

inline WaitClock gf_steadyWaitClock() {
    return WaitClock{[] { return std::chrono::steady_clock::now(); },
                     [](std::chrono::steady_clock::time_point until) { std::this_thread::sleep_until(until); }};
}

// Sleeps until `duration` after now, however often the sleeper wakes early.
inline void gf_sleepFor(const WaitClock& clock, std::chrono::steady_clock::duration duration) {
    const auto until = clock.now() + duration;
    while (clock.now() < until) clock.sleepUntil(until);
}
