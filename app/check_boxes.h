// State the check boxes' handlers share with the run.
#pragma once

#include <atomic>

// Set until RealTraffic has first connected through the server in this run; while it is set,
// ticking a scan restarts the run at once.
inline std::atomic<bool> firstContactPending{true};
