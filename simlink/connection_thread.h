// The SimClient connection thread as the run control sees it.
#pragma once

#include <chrono>

// Asks a running connection thread to stop through its stop token.
void gf_requestSimClientStop();
// Waits at most `bound` for the connection thread to end; true when none runs any more.
bool gf_waitForSimClientEnd(std::chrono::milliseconds bound);
// The link's flags, handle, pending creations, command queues, position buffers and user
// aircraft back to their start values; the simulator version taken again from P3D_VERSION.
void gf_resetSimLink();
