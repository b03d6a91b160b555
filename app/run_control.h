// Run control: the stop request every thread files to end a run, and the program-closing flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// Code of an exit reason, 0 ("NOT YET SET") to 8 ("NEW VERSION").
using ExitReason = std::int32_t;

struct StopRequest {
    std::atomic<bool> stop{false};
    // Written by the first requester under `mutex`; whoever has seen `stop` set and then takes
    // the mutex reads the winner's reason and delay.
    ExitReason reason = 0;
    std::int32_t restartDelaySeconds = 0;
    std::mutex mutex;
};

// Constant-initialised, so any file may read them during its own static initialisation.
inline StopRequest stopRequest;
inline std::atomic<bool> programClosing{false};
