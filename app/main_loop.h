// The worker's main loop: one pass every 10 ms of the steady clock until the run is to end;
// each pass a traffic tick while a flight runs, else a no-flight pass.
#pragma once

#include "app/main_loop_state.h"
#include "foundation/wait_clock.h"

#include <chrono>
#include <functional>

inline constexpr std::chrono::milliseconds passPeriod{10};
// A pass this much later than due gives up the grid: the schedule restarts from now.
inline constexpr std::chrono::milliseconds lateLimit{100};

// The due point of the pass after the one due at `due`, for a pass that starts at `now`: the
// next point of the grid, or 10 ms after now when the loop has fallen more than 100 ms behind.
std::chrono::steady_clock::time_point gf_nextPassDue(std::chrono::steady_clock::time_point due,
                                                     std::chrono::steady_clock::time_point now);

// Sees, on the worker, each pass's due point and the time the pass starts (tests and benchmarks
// measure the loop with it).
using PassProbe =
    std::function<void(std::chrono::steady_clock::time_point due, std::chrono::steady_clock::time_point start)>;

// Chooses the first park airport, switches traffic intake on and fills the callsign combo box,
// then runs gf_mainTick on the 10 ms grid until it returns false; each once-a-second report of
// the simulator re-anchors the grid. Sleeps through `clock`, never spinning. Throws what the
// traffic tick throws.
void gf_mainLoop(const WaitClock& clock, const PassProbe& probe = {});

// One pass. False when the run is to end: a stop or the closing is seen on every pass while no
// flight runs, and at the next per-second pass while one does.
bool gf_mainTick();

// A pass while no flight runs: the first one switches intake off, drops the positions not yet
// sent and logs "{} Flight not running"; every one drains the simulator's messages; every 100th
// sends the user aircraft to RealTraffic and refreshes the window's counts.
void gf_noFlightTick();
