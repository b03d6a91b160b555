// The start-up worker: one run of the program, from the program-folder check through the data,
// the scans and the park airports to the run's threads, the main loop and the closing; and the
// state it keeps for the process. What it finds out for the whole run that the other libraries
// read (realTrafficOnThisPc) is in foundation/shell_state/run_flags.h.
#pragma once

#include "app/main_loop.h"
#include "foundation/wait_clock.h"

#include <atomic>
#include <filesystem>

// Set once the first run of the process has read the reference database; restarts skip it.
inline std::atomic<bool> referenceDataRead{false};

// The window thread, on WM_APP_START_RUN: starts the run's worker on a detached thread, counted
// for the process's end (app/detached_threads.h). Raises std::system_error when no thread can
// be started.
void gf_startRun();

// One run, the worker's body: waits go through `clock`, the main loop's passes are shown to
// `probe`. Always ends with the closing; every failure ends the run as "SYSTEM ERROR" with its
// text in the message line.
void gf_startUpTRWK(const WaitClock& clock = gf_steadyWaitClock(), const PassProbe& probe = {});

// The data steps of a run: the parameter file and its conversion, the controls, the working
// folders, the version check (first run only), the reference data (first run only), the
// simulator's install path and whether RealTraffic runs on this PC. False when the run is to end
// at once (an update is ready, or production mode has read everything). Throws what its steps
// throw.
bool gf_readInitialData();

// Makes the working folders that are missing and removes "ObjectIdList.txt" from output/info.
// Throws the file-system error of a status query, a creation or the removal that fails.
void gf_createWorkingFolders();

// SIM_INSTALL_PATH/Scenery, kept for the add-on airport scan (gf_stockAirportsPath of
// airportparking/stock_airports.h); a notice when it does not exist.
void gf_checkStockAirportsPath();
// Forgets the stock airports path of the ended run.
void gf_clearStockAirportsPath();
