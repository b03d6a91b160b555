// The per-second pass and the slower work it schedules.
#include "app/per_second_work.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/livery_matching.h"
#include "airportparking/park_file_state.h"
#include "app/auto_range.h"
#include "app/main_loop_state.h"
#include "app/second_schedule.h"
#include "app/static_refresh.h"
#include "app/window_counts.h"
#include "foundation/fixed_code.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/time_texts.h"
#include "foundation/traffic_clock.h"
#include "platform/ui/window_layer.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "traffic/callsign_list.h"
#include "traffic/live_at_stands.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_learning.h"
#include "traffic/stands.h"
#include "traffic/static_aircraft.h"
#include "traffic/static_parking_plan.h"
#include "traffic/static_twins.h"
#include "traffic/traffic_lists.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Runs the worker's periodic work for a flight in three tiers. gf_everySecond advances the pass
// count and takes the requests left in shared flags; gf_scheduledSecondWork does what a given
// count calls for and, on 30-second passes, goes on to gf_every30Seconds. Requests taken with
// exchange(false) are cleared before their work starts, so one raised again meanwhile stays for
// the next pass. The static refresh spans two calls and keeps its phase in mainLoopState between
// them.
void lf_setTrafficIntake(bool enabled) {
    std::lock_guard lock(trafficRecordMutex);
    trafficIntakeEnabled = enabled;
}

bool lf_isParked(const LiveAircraft& ac) { return ac.flightState == FlightState::parked; }
bool lf_isActive(const AiAircraft& ac) { return ac.simState == SimState::active; }

// What the window and the simulator link handed over since the last pass.
void lf_takeHandOvers() {
    if (const auto destination = gf_takeDestinationRequest()) {
        std::optional<FixedCode<4>> code;
        try {
            // The constructor throws std::invalid_argument for a text that is no code. Catching it
            // here costs only this destination: the stand and range hand-overs below are still
            // taken.
            code.emplace(destination->icao);
        } catch (const std::invalid_argument&) {
            gf_logError(fmt::format("destination '{}' is no airport code", destination->icao));
        }
        if (code) gf_setDestinationFirst(*code, {destination->lat, destination->lon});
    }
    if (const auto stand = gf_takeUserStandRequest()) gf_storeParkAirportStand(*stand);
    // The exchange comes first, so the request is used up even while AUTO_RANGE is off and does
    // not fire later when the setting is switched on.
    if (autoRangeRequest.exchange(false) && settings::AUTO_RANGE.value.load()) gf_chooseAutoRange();
}

// Handles at most one queue entry per pass, which spreads the work over time. The entry is popped
// even when its aircraft is not found, so it cannot hold up those behind it.
void lf_checkOneTwin() {
    if (twinCheckQueue.empty()) return;
    if (LiveAircraft* ac = gf_findLiveAc(twinCheckQueue.front())) {
        if (ac->identity.namesAdopted == 0) gf_adoptParkDataNames(*ac, gf_currentWeekSlot());
        gf_removeStaticTwin(*ac);
    }
    twinCheckQueue.pop_front();
}

void lf_flushStatic() {
    gf_removeAllStaticAc();
    BoolCheckParameter& initialOnly = settings::INITIAL_LOAD_ONLY;
    if (initialOnly.value.load()) return;
    // For this run only: the user flushed the statics and wants no new ones.
    initialOnly.value.store(true);
    gf_showCheck(initialOnly);
}

// With 12 active aircraft and a maximum of 10, over starts at 2 and allows at most two removal
// calls. At or below the maximum the loop does not run, and a call that returns true ends it
// early.
void lf_keepLiveWithinMaximum() {
    const auto active = std::count_if(liveAircraftList.begin(), liveAircraftList.end(), lf_isActive);
    // The farthest first; a removal changes the aircraft's state, so the next call finds another.
    for (auto over = active - settings::MAX_LIVE_SEL.value.load(); over > 0; --over)
        if (gf_removeFarthestLiveAc(-1.0)) break;
}

void lf_switchParkedNavLights() {
    const auto value = static_cast<std::uint32_t>(settings::NAV_LIGHTS_WHILE_PARKED.value.load());
    for (const AiAircraft& ac : staticAircraftList)
        if (lf_isActive(ac)) gf_queueNavLights(ac.objectId, value);
    for (const LiveAircraft& ac : liveAircraftList)
        if (lf_isActive(ac) && lf_isParked(ac)) gf_queueNavLights(ac.objectId, value);
}

void lf_checkCollisions() {
    if (userOnGround.load()) {
        if (settings::COLLISION_USER_GND.value.load()) gf_checkUserGroundCollisions();
    } else if (settings::COLLISION_USER_AIR.value.load()) {
        gf_checkUserAirCollisions();
    }
    if (settings::COLLISION_LIVE_PARKED_GND.value.load()) gf_checkLiveGroundCollisions();
}

void lf_removeBlockedCallsign() {
    const std::string blocked = settings::BLOCK_CALLSIGN.value.load();
    if (!blocked.empty()) {
        const auto ac = std::find_if(liveAircraftList.begin(), liveAircraftList.end(), [&](const LiveAircraft& a) {
            return a.identity.callsign == blocked && lf_isActive(a);
        });
        if (ac != liveAircraftList.end()) gf_removeAircraftFromSim(*ac);
    }
    blockedCallsignChanged.store(false);
}

// Works in two calls. The first sets the phase flag and has the traffic reader collect callsigns
// afresh; the request stays set, so a later 15-second pass calls again, adjusts the parking and
// clears the request. In between, the phase flag holds back gf_parkAirportStep in
// gf_scheduledSecondWork.
void lf_staticRefreshStep() {
    MainLoopState& state = mainLoopState;
    if (!state.staticRefreshPhase) {
        state.staticRefreshPhase = true;
        gf_disableParkingControls();
        trafficReader.clearSeenCallsigns();
        trafficReader.collectCallsigns.store(true);
        return;
    }
    state.staticRefreshPhase = false;
    // gf_clearNotice does nothing while an error is shown, so the error has to go first.
    gf_clearError();
    gf_clearNotice();
    if (gf_hasParkAirport() && gf_parkStandsLoaded()) gf_adjustParking();
    gf_flushLog();
    staticRefreshRequest.store(false);
}

// Each minute; the window's "Now" may set the minutes to 20 meanwhile, and neither write is lost.
void lf_countDownStaticRefresh(std::int32_t n) {
    std::atomic<std::int32_t>& minutes = mainWindow.minutesToStaticRefresh;
    std::int32_t current = minutes.load();
    std::int32_t next = 0;
    do {
        // Counts 20, 19 and so on down to 1, then 20 again. When the exchange fails, current
        // receives the value now stored and next is computed anew from it.
        next = current - 1 < 1 ? 20 : current - 1;
    } while (!minutes.compare_exchange_weak(current, next));
    // current still holds the value that was replaced, so the first test is true only when the
    // countdown wrapped from 1 or less. If another condition fails, nothing is announced, yet the
    // countdown has restarted at 20.
    if (current - 1 < 1 && ParkFileRead.load() && !settings::INITIAL_LOAD_ONLY.value.load() &&
        !calculatingParking.load() && !staticRefreshRequest.load())
        gf_announceStaticRefresh(n);
    gf_repaintControlsBand();
}

}  // namespace

void gf_everySecond() {
    MainLoopState& state = mainLoopState;
    if (state.flightStoppedLogged) {
        state.flightStoppedLogged = false;
        gf_logLine(fmt::format("{} Flight resumed", gf_timeOfDayText()));
        lf_setTrafficIntake(true);
    }
    gf_advanceMessageLineSeconds();
    gf_refreshCounts();
    gf_storeCurrentWeekSlot();
    state.secondCount.fetch_add(1);
    lf_takeHandOvers();
    lf_checkOneTwin();
    if (flushStaticRequest.exchange(false)) lf_flushStatic();
    // Clearing comes before filling, so when both requests are pending the list is filled afresh
    // rather than emptied last.
    if (callsignListClearRequest.exchange(false)) gf_clearCallsignList();
    if (callsignListRequest.exchange(false)) {
        gf_repaintControlsBand();
        gf_fillCallsignList();
    }
    if (maxLiveLoweredRequest.exchange(false)) lf_keepLiveWithinMaximum();
    if (navLightsRequest.exchange(false)) lf_switchParkedNavLights();
    lf_checkCollisions();
    if (blockedCallsignChanged.load()) lf_removeBlockedCallsign();
    if (calculatingParking.load()) {
        mainWindow.candidatesPlanned.store(gf_plannedCandidateCount());
        gf_repaintStatisticsBand();
    }
}

// The 15-second work is nested in the 5-second branch, and the 30-second work in that. The branch
// always returns, so the three steps at the end run only on passes outside it.
void gf_scheduledSecondWork(std::int32_t n) {
    const SecondWork work = gf_secondWork(n);
    if (work.every5) {
        trafficReader.setReferencePosition({userState.latitude, userState.longitude});
        if (useTrafficClock.load()) sendSimTime(simUnixTime.load());
        if (const std::string reserved = gf_reservedStandName(); !reserved.empty()) gf_clearStand(reserved);
        gf_handleRereadRequest();
        if (!work.every15) return;
        if (staticRefreshRequest.load()) lf_staticRefreshStep();
        if (mainWindow.trafficReaderLamp.load() == lampIdle || mainWindow.qnhReaderLamp.load() == lampIdle)
            gf_updateReaderLamps();
        // This comes after the refresh step, so a refresh requested by the minute countdown is
        // first acted on at a later 15-second pass.
        if (work.every30) gf_every30Seconds(n);
        return;
    }
    if (work.parkAirportStep && !mainLoopState.staticRefreshPhase) gf_parkAirportStep(false);
    if (work.readerLamps) gf_updateReaderLamps();
    if (work.duplicateStatic) gf_removeDuplicateStatic();
}

void gf_every30Seconds(std::int32_t n) {
    const SecondWork work = gf_secondWork(n);
    if (matchingDepthRaised.exchange(false)) gf_clearNoMatchTexts();
    if (settings::AUTO_RANGE.value.load()) gf_chooseAutoRange();
    if (work.everyMinute) {
        lf_countDownStaticRefresh(n);
        if (work.every20Minutes) {
            gf_logNoMatchList();
            if (work.everyDay) {
                // Only the shared count restarts; n keeps its value for the rest of this pass, and
                // the next gf_everySecond brings the count to 1.
                mainLoopState.secondCount.store(0);
                gf_logLiveryMatchingSummary();
                gf_clearLiveryCache();
            }
        }
    }
    gf_flushLog();
}

void gf_handleRereadRequest() {
    // While parking is being calculated the request stays set, and the next 5-second pass tries
    // again.
    if (!rereadRequest.load() || calculatingParking.load()) return;
    std::string notice;
    // An empty notice is passed on as well: gf_showNotice then clears the shown notice and logs
    // nothing.
    if (gf_rereadParkAirports(notice)) gf_showNotice(notice, !notice.empty());
    ui::gf_enableControl(settings::rereadButton.window, true);
    ui::gf_enableControl(settings::DESTINATION.window, true);
    rereadRequest.store(false);
}
