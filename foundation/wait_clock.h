// The clock and sleeper that the closing and the worker wait with; tests pass a virtual one, and
// the demo and the end-to-end tests run a whole run faster than real time with a scaled one.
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

// A clock that runs `scale` times as fast as the steady clock from the moment it is made (a
// scale of 1 is the steady clock itself).
WaitClock gf_scaledWaitClock(double scale);

// The clock of a run's worker: the steady clock, or one scaled by the environment variable
// TARNWICK_TIME_SCALE, with which the demo and the end-to-end tests replay their stand-ins faster
// than real time. The scale is read once; a value that is no number from 0.1 to 100 is logged
// and left unused, and a scale in use is logged once.
WaitClock gf_runWaitClock();
double gf_runTimeScale();
// The scale a text of TARNWICK_TIME_SCALE gives: 1 for none or an empty text, else the number;
// one that is not from 0.1 to 100 gives 1 and its error line.
double gf_timeScaleFromText(const char* text);
