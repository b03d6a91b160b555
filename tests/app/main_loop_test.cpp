// The main loop: the 10 ms schedule as a function and in the loop (no spinning, re-anchored on a
// simulator second), when a stop is seen, the flight lines, the per-second pass with the window's
// requests, and the 15-, 30-second and daily work.
#include "app/main_loop.h"

#include "app/per_second_work.h"
#include "app_fixture.h"
#include "foundation/geo.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/tick_counter.h"
#include "platform/timer/timer_resolution.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "support/case_name.h"
#include "traffic/traffic_lists.h"
#include "traffic/traffic_tick.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using app_testing::AppTest;
using TimePoint = std::chrono::steady_clock::time_point;
using ::testing::ElementsAre;

struct DueCase {
    const char* name;
    std::chrono::milliseconds late;  // of the pass after the one due at t
    bool restarts;
};
// GoogleTest calls this to print the parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const DueCase& c, std::ostream* out) { *out << c.name; }

class NextPassDue : public ::testing::TestWithParam<DueCase> {};

TEST_P(NextPassDue, KeepsTheGridUntilTheLoopIsMoreThan100MsBehind) {
    const DueCase& c = GetParam();
    const TimePoint due{1000s};
    const TimePoint now = due + passPeriod + c.late;
    // The grid is kept by adding to the due time and not to the present time, so small delays do
    // not add up. With 100 ms late the next pass is still due at due + 10 ms, which is already
    // past, so the loop catches up. With 101 ms late, now is due + 111 ms and the grid starts
    // again at due + 121 ms.
    EXPECT_EQ(gf_nextPassDue(due, now), c.restarts ? now + passPeriod : due + passPeriod);
}

INSTANTIATE_TEST_SUITE_P(Lateness, NextPassDue,
                         ::testing::Values(DueCase{"on time", -10ms, false}, DueCase{"2 ms late", 2ms, false},
                                           DueCase{"50 ms late", 50ms, false}, DueCase{"100 ms late", 100ms, false},
                                           DueCase{"101 ms late", 101ms, true}, DueCase{"120 ms late", 120ms, true}),
                         testing_support::CaseNameOf{});

// The lists, queues and flags of the loop are global, so each test puts them back both before and
// after it runs.
class MainLoopTest : public AppTest {
protected:
    MainLoopTest() { freshState(); }
    ~MainLoopTest() override { freshState(); }

    static void freshState() {
        gf_resetTraffic();
        gf_resetMainLoop();
        gf_resetTrafficTick();
        gf_resetCommandQueues();
        simRunning.store(false);
        simLinkFailed.store(false);
        simSecondTick.store(false);
        userState = UserAircraftState{};
        // The intake flag belongs to this mutex. The lock is taken last, so it covers only the
        // flag and none of the resets above.
        std::lock_guard lock(trafficRecordMutex);
        trafficIntakeEnabled = false;
    }

    // Adds an aircraft with the same position in its first record and in its present state, and a
    // callsign made from the hexid, such as KLM20001. The tests use the returned reference at once
    // and later reach the aircraft through the list.
    static LiveAircraft& addLive(std::int32_t hexid, std::uint32_t objectId, SimState state, FlightState flight,
                                 LatLon at = {}) {
        AircraftPerformance performance;
        performance.id = hexid;
        PositionRecord first;
        first.lat = at.lat;
        first.lon = at.lon;
        LiveAircraft& ac = liveAircraftList.emplace_back(std::move(performance), first, 1766318400.0);
        ac.objectId = objectId;
        ac.simState = state;
        ac.flightState = flight;
        ac.identity.callsign = "KLM" + std::to_string(hexid);
        ac.position.latitude = at.lat;
        ac.position.longitude = at.lon;
        return ac;
    }

    // Only the end of a line is compared, so whatever stands before the text in the log does not
    // matter.
    std::size_t logCount(const std::string& ending) const {
        const std::vector<std::string> log = logLines();
        return std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.ends_with(ending); });
    }
};

TEST_F(MainLoopTest, SleepsUntilEachDuePointAndASimulatorSecondReanchorsTheGrid) {
    TimePoint now{500s};
    const TimePoint start = now;
    std::vector<std::chrono::milliseconds> dues;
    int sleepsInThePast = 0;
    // The loop reads the time and sleeps through these two functions, so the test moves the time
    // itself and never really waits.
    const WaitClock clock{[&] { return now; },
                          [&](TimePoint until) {
                              // A sleep until a time already reached would return at once, and a
                              // loop doing so would spin; such sleeps are counted and must not
                              // occur.
                              if (until <= now) ++sleepsInThePast;
                              dues.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - start));
                              now = until + 3ms;  // every wake-up comes 3 ms late
                              // The fourth sleep, due at 40 ms, wakes at 43 ms. With the simulator
                              // second set, the next pass is due at 43 + 10 = 53 ms, wakes at 56
                              // ms, and the one after it is due at 66 ms.
                              if (dues.size() == 4) simSecondTick.store(true);
                              if (dues.size() == 6) gf_requestStop(exit_reason::userClosedSim, 0);
                          }};
    gf_mainLoop(clock);
    // The grid stays while the wake-ups are late; from the simulator second on it starts at each
    // wake-up (the no-flight passes leave the second to the next flying pass, so it re-anchors
    // every pass).
    EXPECT_THAT(dues, ElementsAre(10ms, 20ms, 30ms, 40ms, 53ms, 66ms));
    EXPECT_EQ(sleepsInThePast, 0);
    // No timer period may be left begun once the loop has returned.
    EXPECT_EQ(timer::gf_periodsBegun(), 0);
}

TEST_F(MainLoopTest, WithoutAFlightEveryPassSeesTheStop) {
    // The result of a tick tells the loop whether to go on; false ends it.
    EXPECT_TRUE(gf_mainTick());
    gf_requestStop(exit_reason::userClosedSim, 0);
    EXPECT_FALSE(gf_mainTick());
}

TEST_F(MainLoopTest, WhileFlyingTheStopIsSeenAtTheNextSimulatorSecond) {
    simRunning.store(true);
    g_trafficTick.store(1);  // no poll of the simulator in these ticks
    gf_requestStop(exit_reason::userClosedSim, 0);
    EXPECT_TRUE(gf_mainTick());
    EXPECT_TRUE(gf_mainTick());
    // The stop requested above is seen only now that a simulator second has come. This last tick
    // still does its per-second pass, so the count below is 1.
    simSecondTick.store(true);
    EXPECT_FALSE(gf_mainTick());
    EXPECT_EQ(gf_perSecondPassCount(), 1);
}

TEST_F(MainLoopTest, FlightNotRunningAndFlightResumedAreLoggedOnceEach) {
    // The line is written when the flight stops and not at each pass, so three passes log it once.
    for (int pass = 0; pass < 3; ++pass) gf_noFlightTick();
    {
        // The flag is read under its mutex in a block of its own, so that the lock is gone before
        // gf_everySecond changes the flag.
        std::lock_guard lock(trafficRecordMutex);
        EXPECT_FALSE(trafficIntakeEnabled);
    }
    gf_everySecond();
    gf_everySecond();
    {
        std::lock_guard lock(trafficRecordMutex);
        EXPECT_TRUE(trafficIntakeEnabled);
    }
    EXPECT_EQ(logCount(" Flight not running"), 1U);
    EXPECT_EQ(logCount(" Flight resumed"), 1U);
}

TEST_F(MainLoopTest, ALoweredMaximumRemovesTheFarthestActiveAircraft) {
    settings::MAX_LIVE_SEL.value.store(10);
    userState.latitude = 52.0;
    userState.longitude = 4.0;
    // The aircraft stand on one line at 1 to 25 nautical miles from the user. The distance is
    // passed in feet: one nautical mile is 1852 / 0.3048, or about 6076 ft.
    for (int i = 0; i < 25; ++i)
        addLive(20000 + i, 100 + i, SimState::active, FlightState::flying,
                gf_destinationPoint({52.0, 4.0}, 1.0, (1.0 + i) * 1852.0 / 0.3048));
    addLive(30000, 0, SimState::buffer, FlightState::birth, {53.0, 4.0});  // not in the simulator: not counted
    maxLiveLoweredRequest.store(true);

    gf_everySecond();

    // With a maximum of 10, the aircraft at 1 to 10 NM stay active and the 15 beyond them are
    // taken out. The index follows the distance: index 9 is 10 NM out.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(liveAircraftList[i].simState == SimState::active, i < 10) << "the aircraft " << i + 1 << " NM out";
    EXPECT_FALSE(maxLiveLoweredRequest.load());
}

TEST_F(MainLoopTest, NavLightsFollowTheSettingOnActiveStaticsAndParkedLiveAircraftOnly) {
    settings::NAV_LIGHTS_WHILE_PARKED.value.store(false);
    AiAircraft& parkedStatic = staticAircraftList.emplace_back();
    parkedStatic.objectId = 201;
    parkedStatic.simState = SimState::active;
    staticAircraftList.emplace_back().objectId = 202;  // not created yet
    addLive(20001, 301, SimState::active, FlightState::parked);
    // This one is active but taxiing, so its lights are not changed by the setting.
    addLive(20002, 302, SimState::active, FlightState::taxi);
    navLightsRequest.store(true);

    gf_everySecond();

    std::vector<std::uint32_t> switched;
    {
        // The queue belongs to this mutex. The object IDs are copied out, so that the comparison
        // is made after the lock is released; it also checks the order, statics before live
        // aircraft.
        std::lock_guard lock(simCommandMutex);
        for (const EventCommand& event : simCommandQueues.events) switched.push_back(event.objectId);
    }
    EXPECT_THAT(switched, ElementsAre(201U, 301U));
}

TEST_F(MainLoopTest, ABlockedCallsignRemovesItsActiveAircraft) {
    // Both aircraft carry the blocked callsign. The first is only buffered and has no object in
    // the simulator, so there is nothing to remove and its state stays.
    addLive(20001, 0, SimState::buffer, FlightState::birth).identity.callsign = "TRA5678";
    addLive(20002, 302, SimState::active, FlightState::flying).identity.callsign = "TRA5678";
    settings::BLOCK_CALLSIGN.value.store("TRA5678");
    blockedCallsignChanged.store(true);

    gf_everySecond();

    EXPECT_EQ(liveAircraftList[0].simState, SimState::buffer);
    EXPECT_EQ(liveAircraftList[1].simState, SimState::removingfromsim);
    EXPECT_FALSE(blockedCallsignChanged.load());
}

TEST_F(MainLoopTest, ThePassTakesTheWindowsHandOversAndCountsItself) {
    addLive(20001, 301, SimState::active, FlightState::flying);
    *settings::CALLSIGN_2_OBJECTID.texts = {"KLM1", "KLM2"};
    callsignListClearRequest.store(true);
    flushStaticRequest.store(true);
    gf_requestDestinationFirst({"EHAM", 52.3, 4.76});

    gf_everySecond();

    // A cleared list holds one empty text, not none.
    EXPECT_EQ(*settings::CALLSIGN_2_OBJECTID.texts, std::vector<std::string>{""});
    // The request to flush the statics also switches initial load only on, so that they are not
    // generated again.
    EXPECT_TRUE(settings::INITIAL_LOAD_ONLY.value.load());
    EXPECT_EQ(app_testing::storedValue("INITIAL_LOAD_ONLY"), std::nullopt);  // for this run only
    // The pass has already taken the destination request, so a second taker finds none.
    EXPECT_FALSE(gf_takeDestinationRequest());
    EXPECT_EQ(mainWindow.liveCount.load(), 1);
    EXPECT_EQ(gf_perSecondPassCount(), 1);
}

TEST_F(MainLoopTest, TheStaticRefreshRunsItsTwoPhasesFifteenSecondsApart) {
    staticRefreshRequest.store(true);
    // At second 15 the first phase starts to collect callsigns and marks that it ran; the phase at
    // second 30 relies on that mark, then clears it together with the request.
    gf_scheduledSecondWork(15);
    EXPECT_TRUE(mainLoopState.staticRefreshPhase);
    EXPECT_TRUE(trafficReader.collectCallsigns.load());
    gf_scheduledSecondWork(30);
    EXPECT_FALSE(mainLoopState.staticRefreshPhase);
    EXPECT_FALSE(staticRefreshRequest.load());
    // The reader is global too, so its flag is put back by hand and does not stay set for the next
    // test.
    trafficReader.collectCallsigns.store(false);
}

TEST_F(MainLoopTest, EachMinuteCountsDownTheStaticRefreshAndADayRestartsTheCount) {
    // The countdown moves only at full minutes: 30 leaves it at 20 and 60 takes it to 19.
    gf_every30Seconds(30);
    EXPECT_EQ(mainWindow.minutesToStaticRefresh.load(), 20);
    gf_every30Seconds(60);
    EXPECT_EQ(mainWindow.minutesToStaticRefresh.load(), 19);
    // Starting from 1 saves going through all the minutes; the next full minute starts the count
    // again at 20 and does not leave it at 0.
    mainWindow.minutesToStaticRefresh.store(1);
    gf_every30Seconds(120);
    EXPECT_EQ(mainWindow.minutesToStaticRefresh.load(), 20);

    // A day has 24 * 60 * 60 = 86400 seconds. At that second the pass count starts again from 0,
    // and the raised matching depth is taken as well.
    mainLoopState.secondCount.store(86400);
    matchingDepthRaised.store(true);
    gf_every30Seconds(86400);
    EXPECT_EQ(gf_perSecondPassCount(), 0);
    EXPECT_FALSE(matchingDepthRaised.load());
}

}  // namespace
