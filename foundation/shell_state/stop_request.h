// The stop request every thread files to end a run, the program-closing flag, the exit reasons,
// and what the closing leaves for the next run and for the process's end. The application shell
// owns them; every library may file a request or poll the flags. The closing request itself,
// which also closes RealTraffic's sockets, is the shell's (app/run_control.h).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

// Code of an exit reason, 0 ("NOT YET SET") to 8 ("NEW VERSION").
using ExitReason = std::int32_t;

namespace exit_reason {
inline constexpr ExitReason notYetSet = 0;
inline constexpr ExitReason simWasClosed = 1;
inline constexpr ExitReason newFlight = 2;
inline constexpr ExitReason newSettings = 3;
inline constexpr ExitReason userClosedSim = 4;
inline constexpr ExitReason simConnectError = 5;
inline constexpr ExitReason readerError = 6;
inline constexpr ExitReason systemError = 7;
inline constexpr ExitReason newVersion = 8;
}  // namespace exit_reason

struct ExitReasonEntry {
    ExitReason code;
    std::string_view text;
};

inline constexpr std::array<ExitReasonEntry, 9> exitReasons{{
    {exit_reason::notYetSet, "NOT YET SET"},
    {exit_reason::simWasClosed, "SIM WAS CLOSED"},
    {exit_reason::newFlight, "NEW FLIGHT"},
    {exit_reason::newSettings, "NEW SETTINGS"},
    {exit_reason::userClosedSim, "USER CLOSED SIM"},
    {exit_reason::simConnectError, "SIMCONNECT ERROR"},
    {exit_reason::readerError, "READER ERROR"},
    {exit_reason::systemError, "SYSTEM ERROR"},
    {exit_reason::newVersion, "NEW VERSION"},
}};

// The reason's text; std::out_of_range for a code without an entry.
std::string_view gf_exitReasonText(ExitReason reason);

// Whether a run that ends for this reason is followed by a new run in the same process.
inline bool gf_restarts(ExitReason reason) {
    return reason == exit_reason::newSettings || reason == exit_reason::simConnectError ||
           reason == exit_reason::readerError;
}

struct StopRequest {
    std::atomic<bool> stop{false};
    // Written by the first requester under `mutex`; whoever has seen `stop` set and then takes
    // the mutex reads the winner's reason and delay.
    ExitReason reason = 0;
    std::int32_t restartDelaySeconds = 0;  // kept from run to run
    std::mutex mutex;
};

// Constant-initialised, so any file may read them during its own static initialisation.
inline StopRequest stopRequest;
// The user closed the window, production mode finished, or the worker gave up its start.
inline std::atomic<bool> programClosing{false};
// Set by a closing that restarts; the next run then skips the first-run-only steps.
inline std::atomic<bool> isRestart{false};
// What the message loop ends with when the program ends through the worker's closing.
inline std::atomic<std::int32_t> programExitCode{0};

struct StopSnapshot {
    ExitReason reason = 0;
    std::int32_t restartDelaySeconds = 0;
};

StopSnapshot gf_stopSnapshot();

// Asks the run to end. Only the first request of a run writes its reason and delay; the result
// says whether this call was that one.
bool gf_requestStop(ExitReason reason, std::int32_t delaySeconds);

// A UDP reader's receive loop ended with an exception: tell the user and restart the run.
void gf_stopOnReaderError(std::string_view readerName, std::string_view what);

// Everything above back to its state at program start (tests and a fresh process state).
void gf_resetRunControl();
