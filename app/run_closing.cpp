// The end of a run: production exit, closing by exit reason, restart countdown, run reset.
#include "app/run_closing.h"

#include "aircraftdata/livery_matching.h"
#include "airportparking/addon_airport_scan.h"
#include "app/main_loop.h"
#include "app/resources.h"
#include "app/run_control.h"
#include "app/startup_worker.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/window_messages.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/text_helpers.h"
#include "foundation/tick_counter.h"
#include "foundation/traffic_time.h"
#include "platform/ui/window_layer.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"
#include "simlink/connection_thread.h"
#include "traffic/flight_plans.h"
#include "traffic/live_at_stands.h"
#include "traffic/park_airports.h"
#include "traffic/static_aircraft.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>

#include <exception>
#include <string>

using namespace std::chrono_literals;

namespace {

void lf_switchOffAndSave(BoolCheckParameter& setting) {
    setting.value = false;
    setting.save();
}

// Threads first, so nothing refills what the closing empties afterwards.
void lf_stopRunThreads(const WaitClock& clock) {
    {
        std::lock_guard lock(trafficRecordMutex);
        trafficIntakeEnabled = false;
    }
    gf_requestSimClientStop();
    gf_stopReaders();
    gf_sleepFor(clock, 500ms);
    closeServer();
}

// "SYSTEM ERROR" keeps the error readable until the user closes the window. An unattended
// production run has nobody to close it: it ends at once, with exit code 1.
void lf_awaitSystemErrorClose(const WaitClock& clock) {
    if (productionMode.load()) {
        programExitCode.store(1);
        gf_logError("production run failed, exit code 1");
        return;
    }
    while (!programClosing.load()) gf_sleepFor(clock, 500ms);
    // The error still holds the message line and refuses notices, so the line goes to the log
    // directly.
    const std::string text = fmt::format("User closed {}", productTitle);
    gf_showNotice(text);
    gf_logLine(text);
}

void lf_giveUpRunState() {
    if (gf_hasParkAirport()) gf_removeAllParking();
    gf_clearLiveryCache();
    gf_removeFlightPlanFolder();
    settings::DESTINATION.setAndSave("");
    settings::BLOCK_CALLSIGN.setAndSave("");
    gf_clearZippedAirportsCount();
    gf_clearGhostList();
    gf_logLiveryMatchingSummary();
    gf_logNoMatchList();
}

// True when the new run is to start; false when the window was closed before it could.
bool lf_prepareRestart(ExitReason reason, const WaitClock& clock) {
    isRestart.store(true);
    gf_clearError();
    gf_clearNotice();
    gf_showNotice("Prepare for a restart ...", true);
    if (reason != exit_reason::newSettings) {
        // The restarted run must not scan again.
        lf_switchOffAndSave(settings::SCAN_LIVERIES);
        lf_switchOffAndSave(settings::SCAN_AIRPORTS);
    }
    if (gf_restartCountdown(clock) && gf_resetRun()) return true;
    isRestart.store(false);
    gf_logLine("Restart cancelled: the window was closed");
    return false;
}

}  // namespace

void gf_productionExit() {
    if (!productionMode.load()) return;
    try {
        gf_logLineFlush("production");
        programExitCode.store(0);
        gf_requestClose();
    } catch (const std::exception& error) {
        gf_logError(fmt::format("exception {}", error.what()));
        programExitCode.store(1);
    }
}

void gf_closingDown(const WaitClock& clock) {
    const ExitReason reason = gf_stopSnapshot().reason;
    gf_logLine(fmt::format("Exiting: {}", gf_exitReasonText(reason)));
    lf_stopRunThreads(clock);
    if (reason == exit_reason::systemError) lf_awaitSystemErrorClose(clock);
    lf_giveUpRunState();

    bool restart = false;
    if (gf_restarts(reason)) {
        restart = lf_prepareRestart(reason, clock);
    } else {
        isRestart.store(false);
        if (reason == exit_reason::newFlight) {
            gf_showNotice(fmt::format("New flight detected, {} will close, please restart manually ...", productTitle),
                          true);
            gf_sleepFor(clock, 10s);
        }
    }
    if (const ui::WindowHandle window = ui::gf_mainWindow())
        ui::gf_postMessage(window, restart ? WM_APP_START_RUN : WM_APP_END_PROGRAM);
    gf_flushLog();
}

bool gf_restartCountdown(const WaitClock& clock) {
    const std::int32_t delay = gf_stopSnapshot().restartDelaySeconds;
    if (delay > 0) {
        gf_logLine(fmt::format("Restarting after {} seconds", delay));
        gf_logLine(std::string(48, '-'));
        for (std::int32_t i = 0; i < delay; ++i) {
            if (programClosing.load()) return false;
            const auto until = clock.now() + 1s;
            const std::int32_t left = delay - i;
            gf_showNotice(fmt::format("Restarting after {} second{}", left, gf_plural(left)));
            while (clock.now() < until) clock.sleepUntil(until);
        }
        gf_logLine("Restart countdown finished");
    }
    return !programClosing.load();
}

bool gf_resetRun() {
    // Its lists and flags are reset below, which is only safe once the thread has gone.
    gf_requestSimClientStop();
    if (!gf_waitForSimClientEnd(simClientEndBound))
        gf_logError(
            fmt::format("gf_resetRun: the SimClient thread did not end within {} seconds", simClientEndBound.count()));

    gf_resetReaders();
    trafficTime.store(0.0);
    gf_clearSeenCallsigns();
    firstContactPending.store(true);

    gf_resetSimLink();
    gf_resetTraffic();

    gf_resetMessageLine();
    gf_resetWindowDisplay();

    gf_resetTrafficTick();
    gf_resetMainLoop();
    gf_resetWorkerRequests();
    gf_resetMetaSimNumber();
    useTrafficClock.store(false);
    gf_clearStockAirportsPath();

    // Last, and under the stop request's mutex: a close that came in during the reset is kept
    // and ends the program instead of being wiped out with the run's flags.
    std::lock_guard lock(stopRequest.mutex);
    if (programClosing.load()) return false;
    stopRequest.stop.store(false);
    stopRequest.reason = exit_reason::notYetSet;
    return true;
}
