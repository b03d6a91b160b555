// The main loop's state that outlives one pass: the per-second pass count, the no-flight marks
// and the static-parking refresh phase. Written by the worker only; the window's "Now" button
// reads secondCount, and minutesToStaticRefresh lives in the window's display state, which it
// also writes. gf_resetMainLoop clears it all between runs.
#pragma once

#include <atomic>
#include <cstdint>

struct MainLoopState {
    // Per-second passes since the loop started, back to 0 every 86400.
    std::atomic<std::int32_t> secondCount{0};
    // From the first no-flight pass until the next per-second pass.
    bool flightStoppedLogged = false;
    // No-flight passes to the next once-a-second work.
    std::int32_t noFlightCountdown = 100;
    // Between the two phases of a static-parking refresh.
    bool staticRefreshPhase = false;
};
inline MainLoopState mainLoopState;

// The per-second passes of the running main loop (0 while none runs). Any thread.
inline std::int32_t gf_perSecondPassCount() { return mainLoopState.secondCount.load(); }

// The per-second pass counter 0, the "Flight not running" mark cleared, no refresh phase, and
// the minutes to the next static refresh back to 20.
void gf_resetMainLoop();
