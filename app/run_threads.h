// The run's other threads, started by the worker after its start-up steps in a fixed order: the
// simulator link, then (once the simulator runs and the user aircraft is known) the RealTraffic
// server with its first contact, and the two readers. And the process's end, which waits a
// bounded time for whatever of them still runs.
#pragma once

#include "foundation/wait_clock.h"

#include <chrono>

// How long the first traffic line is waited for before "No traffic in this region?".
inline constexpr int firstTrafficSteps = 150;  // of 100 ms

// Starts the threads and waits for the simulator and RealTraffic. False when the run stops or
// the program closes meanwhile (the caller then makes the closing request). Throws the
// std::runtime_error of a server that cannot listen.
bool gf_startRunThreads(const WaitClock& clock);

// Waits for the simulation to run, asks for the user aircraft's on-ground state every simulator
// second and waits until it is known with a position, asking for the title and model between.
// False on a stop or the closing.
bool gf_waitForSimulator(const WaitClock& clock);

// The process's end: stops what still runs of the last run and waits at most `bound` for the
// connection thread, the worker and the readers. False when one of them is still running then.
bool gf_endRunThreadsAtExit(std::chrono::milliseconds bound);
