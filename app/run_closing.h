// The end of a run on the start-up worker: the production exit, the closing by exit reason, the
// restart countdown and the reset of the run state. Every wait goes through the given clock.
#pragma once

#include "foundation/wait_clock.h"

#include <chrono>

// How long the reset waits for the connection thread of the ended run.
inline constexpr std::chrono::seconds simClientEndBound{5};

// In production mode: logs "production", sets exit code 0 and makes the closing request; exit
// code 1 when that fails. Nothing otherwise.
void gf_productionExit();

// Shuts the run's threads down, gives up the run's state and then, by the stop reason, restarts
// (posts WM_APP_START_RUN), waits for the user, or ends the program (posts WM_APP_END_PROGRAM).
void gf_closingDown(const WaitClock& clock);

// Counts the restart delay down in the message line, once a second. Returns early, with false,
// when the window is closed meanwhile.
bool gf_restartCountdown(const WaitClock& clock);

// Sets every run variable back to its state at program start, after the connection thread of the
// ended run has stopped. Returns false when the window was closed while the run was reset.
bool gf_resetRun();
