// The threads nobody joins: the start-up worker and the two RealTraffic readers of each run.
// Each ends on its own by the stop flags; they are counted so that the process's end can wait
// for them before its globals go away.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// Runs `body` on a new detached thread, counted until the body has returned (or thrown, which
// ends the process as an uncaught exception would). Raises std::system_error when no thread
// can be started; the count is then unchanged.
void gf_startDetachedThread(std::function<void()> body);

// Detached threads still running.
std::int32_t gf_runningDetachedThreads();

// Waits at most `bound` until no detached thread runs; true when none does.
bool gf_waitForDetachedThreads(std::chrono::milliseconds bound);
