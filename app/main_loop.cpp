// The worker's main loop, its passes and the no-flight pass.
#include "app/main_loop.h"

#include "app/per_second_work.h"
#include "app/window_counts.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/time_texts.h"
#include "foundation/traffic_clock.h"
#include "platform/ui/window_layer.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/time_period_guard.h"
#include "simlink/user_aircraft.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>

#include <mutex>

using namespace std::chrono_literals;

namespace {

bool lf_runEnding() { return stopRequest.stop.load() || programClosing.load(); }

// The flag changes under the traffic records' mutex, so the switch cannot fall in the middle of
// work that another thread does while holding it.
void lf_setTrafficIntake(bool enabled) {
    std::lock_guard lock(trafficRecordMutex);
    trafficIntakeEnabled = enabled;
}

}  // namespace

void gf_resetMainLoop() {
    mainLoopState.secondCount.store(0);
    mainLoopState.flightStoppedLogged = false;
    mainLoopState.noFlightCountdown = 100;
    mainLoopState.staticRefreshPhase = false;
    mainWindow.minutesToStaticRefresh.store(20);
}

std::chrono::steady_clock::time_point gf_nextPassDue(std::chrono::steady_clock::time_point due,
                                                     std::chrono::steady_clock::time_point now) {
    // With due at 1000 ms and now at 1050, the next point is 1010, so the missed passes are made
    // up one after another. The grid is given up only beyond 110 ms: at 1111 the next point is
    // 1121.
    if (now - due > lateLimit + passPeriod) return now + passPeriod;
    return due + passPeriod;
}

void gf_noFlightTick() {
    MainLoopState& state = mainLoopState;
    if (!state.flightStoppedLogged) {
        lf_setTrafficIntake(false);
        state.flightStoppedLogged = true;
        // Starts a full count from the moment the flight stops, whatever an earlier pause left
        // over.
        state.noFlightCountdown = 100;
        {
            std::lock_guard lock(simCommandMutex);
            simCommandQueues.positionsA.clear();
            simCommandQueues.positionsB.clear();
        }
        gf_logLine(fmt::format("{} Flight not running", gf_timeOfDayText()));
    }
    gf_handleSimMessages();
    // At one pass every 10 ms, 100 passes make the work below run about once a second.
    if (--state.noFlightCountdown > 0) return;
    gf_handleRereadRequest();
    sendUserState(userState);
    state.noFlightCountdown = 100;
    gf_refreshCounts();
    gf_storeCurrentWeekSlot();
}

bool gf_mainTick() {
    if (!simRunning.load() || simLinkFailed.load()) {
        gf_noFlightTick();
        return !lf_runEnding();
    }
    gf_runTrafficTick();
    // Reads and clears the mark in one step, so one report leads to one per-second pass. Without a
    // report the pass ends here, before any look at the stop flags.
    if (!simSecondTick.exchange(false)) return true;
    gf_everySecond();
    const std::int32_t n = mainLoopState.secondCount.load();
    // Asked after gf_everySecond, so a run that is ending does not begin the scheduled work.
    if (lf_runEnding()) return false;
    gf_scheduledSecondWork(n);
    return true;
}

void gf_mainLoop(const WaitClock& clock, const PassProbe& probe) {
    gf_parkAirportStep(true);
    gf_updateReaderLamps();
    mainLoopState.secondCount.store(0);
    // Taken after the park airport step, so the time that step needs does not count as lateness.
    auto due = clock.now();
    gf_storeCurrentWeekSlot();
    lf_setTrafficIntake(true);
    gf_fillCallsignCombo();
    ui::gf_enableControl(settings::callsignToObjectIdButton.window, true);

    const TimePeriodGuard period(1);
    if (probe) probe(due, due);
    bool going = gf_mainTick();
    while (going) {
        due = gf_nextPassDue(due, clock.now());
        // A wait of less than 1 ms is not worth a sleep; the pass then starts slightly early. The
        // inner loop sleeps again if the clock wakes before the due point.
        if (due - clock.now() >= 1ms) {
            while (clock.now() < due) clock.sleepUntil(due);
        }
        const auto start = clock.now();
        if (probe) probe(due, start);
        // The mark is only read here, since gf_mainTick is the one to clear it. The grid then
        // continues from this pass's real start.
        if (simSecondTick.load()) due = start;
        going = gf_mainTick();
    }
}
