// The SimClient connection thread: opening the link (retried until the simulator answers),
// declaring the ids, dispatching every millisecond, and its closing steps; and how the run
// starts, stops and waits for it.
#pragma once

#include "foundation/wait_clock.h"

#include <chrono>
#include <stop_token>

// The thread's body. Returns when its stop is requested, the run stops before a connection is
// made, or a handler throws (a user error only ends this thread; anything else ends the run
// with "SIM WAS CLOSED"). Waits go through `clock`.
void gf_simClientThread(std::stop_token stop, const WaitClock& clock);

// Starts the SimClient thread on the steady clock, after joining the previous run's thread.
void gf_startSimClient();
// Asks a running connection thread to stop through its stop token.
void gf_requestSimClientStop();
// Waits at most `bound` for the connection thread to end; true when none runs any more.
bool gf_waitForSimClientEnd(std::chrono::milliseconds bound);
// The link's flags, handle, pending creations, command queues, position buffers and user
// aircraft back to their start values; the simulator version taken again from P3D_VERSION.
void gf_resetSimLink();
