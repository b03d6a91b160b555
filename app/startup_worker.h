// The start-up worker: the body of each run's StartupWorker thread, and its state that outlives
// a pass of its steps. What it finds out for the whole run that the other libraries read
// (realTrafficOnThisPc) is in foundation/shell_state/run_flags.h.
#pragma once

// The window thread, on WM_APP_START_RUN: starts the run's worker on its own thread and detaches
// it. Raises std::system_error when no thread can be started.
void gf_startRun();

// One run, from the program-folder check to the closing; the window thread starts it on
// WM_APP_START_RUN and detaches it. Every failure ends the run as "SYSTEM ERROR" with its text
// in the message line.
void gf_startUpTRWK();

// Forgets the stock airports path of the ended run.
void gf_clearStockAirportsPath();
