// The simulator link's process-wide state: the connection handle and the mutex every request
// on it is made under, the link flags the main loop reads, the reaction to a failed request,
// and the way results reach the traffic engine. What the window shows of the link is in the
// window's display state (foundation/shell_state/window_display.h).
#pragma once

#include "platform/simconnect/simconnect.h"
#include "simlink/sim_message.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// Guards simHandle, the command queues and every SimConnect request made outside the
// connection thread's dispatch.
inline std::mutex simCommandMutex;
// Null while closed; under simCommandMutex.
inline simconnect::Handle simHandle;

inline std::atomic<bool> simRunning{false};
// A request failed in this run: no further requests are made.
inline std::atomic<bool> simLinkFailed{false};
// Set by the user aircraft's once-a-second reply; the main loop consumes it.
inline std::atomic<bool> simSecondTick{false};
// The simulator's clock, seconds since 1970 UTC.
inline std::atomic<std::int64_t> simUnixTime{0};
// The configured Prepar3D major version (P3D_VERSION), set before each run.
inline std::atomic<std::int32_t> p3dMajorVersion{5};

// Before the connection thread starts: the configured major version, room in the buffers, and
// simLinkFailed cleared. Returns the old simLinkFailed.
bool gf_initSimLink(std::int32_t majorVersion);

// One SimConnect request made under simCommandMutex; false when no connection is open or the
// call fails. The caller logs its own line and calls gf_simRequestError.
bool gf_simRequest(const std::function<simconnect::HRESULT(const simconnect::Handle&)>& call);

// The reaction to a failed request, from any thread: notice, simLinkFailed, and the run ends
// with "SIMCONNECT ERROR" (restart after 9 s) unless it ends already. Returns the old flag.
bool gf_simRequestError();

// Where the link's results for the traffic engine go; the engine puts its queue here. With
// none set they are dropped, as nobody would read them.
using SimMessagePoster = std::function<void(const SimMessage&)>;
void gf_setSimMessagePoster(SimMessagePoster poster);
// Posts while the caller holds no other lock.
void gf_sendSimMessage(const SimMessage& message);

// Flags, the window's display of the link and handle back to their start values; the version
// from P3D_VERSION.
void gf_resetLinkState();
