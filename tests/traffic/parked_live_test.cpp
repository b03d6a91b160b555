// Parked live aircraft: their count and average time, the list the static parking reads with its
// time limits, and the maximum parked.
#include "traffic/parked_live.h"

#include "foundation/settings_catalogue.h"
#include "traffic/stand_fixture.h"
#include "traffic/static_parking_plan.h"
#include "traffic/steady_time.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Each test parks live aircraft with a stand time set back by some minutes and checks which of
// them are counted, listed or sent away. Nothing is erased here: an aircraft that has to leave is
// marked removingfromsim and stays in its list, which is why the tests look at states instead of
// sizes. The live list, the static list and the maximum are shared globals, so the order in which
// a test fills them matters.
constexpr std::int64_t unitsPerMinute = 60 * steadyUnitsPerSecond;

class ParkedLiveTest : public EngineUnitTest {
protected:
    ParkedLiveTest() {
        // The tests hold references to aircraft while adding more. Room for 32 keeps those
        // references valid; a test with more aircraft in one list has to raise it, since growth
        // would move the elements.
        liveAircraftList.reserve(32);
        staticAircraftList.reserve(32);
        std::vector<Stand> stands;
        for (int i = 0; i < 24; ++i) stands.push_back(standNear("S" + std::to_string(i + 1), 90.0, 60.0 * i));
        installStands(std::move(stands));
    }
    // Parked on stand `number` since `minutes` ago.
    LiveAircraft& parkedFor(std::int32_t number, double minutes, AircraftCategory category = AircraftCategory::Large) {
        // The hex id and the object id both come from the stand number, so a stand used once gives
        // a distinct aircraft.
        LiveAircraft& ac = addParked(6000000 + static_cast<std::uint32_t>(number),
                                     500 + static_cast<std::uint32_t>(number), standNumber(number), category);
        // The stand time is set back from now, so 10 minutes becomes 600 seconds' worth of steady
        // units before the present.
        ac.standTime = gf_steadyNow() - static_cast<std::int64_t>(minutes * unitsPerMinute);
        return ac;
    }
    static std::vector<std::string> listed() {
        std::vector<std::string> callsigns;
        for (const LiveParkedEntry& e : liveParkedList) callsigns.push_back(e.callsign);
        return callsigns;
    }
};

TEST_F(ParkedLiveTest, AircraftNotSeenAtTheirStandsTimeOut) {
    // The limit depends on the category: a heavy at 170 minutes stays while a large at 91 leaves.
    // The aircraft seen at its stand has been there 600 minutes but counts as 0, so it neither
    // times out nor sorts last.
    LiveAircraft& heavy = parkedFor(1, 170.0, AircraftCategory::Heavy);
    LiveAircraft& large = parkedFor(2, 91.0);
    LiveAircraft& seen = parkedFor(3, 600.0);
    seen.atStand = true;
    LiveAircraft& recent = parkedFor(4, 20.0);
    gf_buildLiveParkedList();
    EXPECT_EQ(listed(),
              (std::vector<std::string>{seen.identity.callsign, recent.identity.callsign, heavy.identity.callsign}))
        << "fewest minutes first; seen at its stand counts 0";
    EXPECT_EQ(large.simState, SimState::removingfromsim) << "a large parked 91 minutes";
    EXPECT_EQ(heavy.simState, SimState::active);
    EXPECT_EQ(liveParkedList[2].minutesParked, 170);
    // The first build marked this aircraft for removal, so it is made active again; only then can
    // the second build show that the setting spares it.
    large.simState = SimState::active;
    settings::INITIAL_LOAD_ONLY.value = true;
    gf_buildLiveParkedList();
    EXPECT_EQ(liveParkedList.size(), 4u) << "with INITIAL_LOAD_ONLY nobody times out";
}

TEST_F(ParkedLiveTest, ANewcomerBeyondTheMaximumSendsTheLongestParkedAway) {
    maxParkedCount = 10;
    // Stand 4 gets 300 minutes and the others 10 to 100, so the longest parked is neither the
    // first nor the last added. Aircraft are added in stand order, which puts it at index 3.
    for (std::int32_t n = 1; n <= 10; ++n) parkedFor(n, n == 4 ? 300.0 : 10.0 * n);
    AiAircraft& late = addStatic(20, standNumber(20), "KLM20*");
    // A slot is a weekday and a half hour, here Tuesday 15:00 against Tuesday 06:00 below. The
    // earlier one is added second, so the order in the list cannot decide.
    late.parkedSlot = {2, 30};
    AiAircraft& early = addStatic(21, standNumber(21), "KLM21*");
    early.parkedSlot = {2, 12};
    gf_enforceMaxPark(1);
    EXPECT_EQ(liveAircraftList[3].simState, SimState::removingfromsim) << "parked 300 minutes";
    EXPECT_EQ(std::count_if(liveAircraftList.begin(), liveAircraftList.end(),
                            [](const LiveAircraft& ac) { return ac.simState == SimState::removingfromsim; }),
              1);
    EXPECT_EQ(early.simState, SimState::removingfromsim) << "the static parked earliest";
    EXPECT_EQ(late.simState, SimState::active);
}

TEST_F(ParkedLiveTest, WithinTheMaximumNobodyLeaves) {
    maxParkedCount = 10;
    // Nine live aircraft and one static make exactly the maximum of 10, and with no newcomer that
    // is still allowed.
    for (std::int32_t n = 1; n <= 9; ++n) parkedFor(n, 10.0 * n);
    addStatic(20, standNumber(20), "KLM20*");
    gf_enforceMaxPark(0);
    for (const LiveAircraft& ac : liveAircraftList) EXPECT_EQ(ac.simState, SimState::active);
    EXPECT_EQ(staticAircraftList[0].simState, SimState::active);
    // Zero switches the limit off. With 14 live, one static and a newcomer, nobody leaves.
    maxParkedCount = 0;
    for (std::int32_t n = 10; n <= 14; ++n) parkedFor(n, 1.0);
    gf_enforceMaxPark(1);
    for (const LiveAircraft& ac : liveAircraftList) EXPECT_EQ(ac.simState, SimState::active) << "no maximum";
}

TEST_F(ParkedLiveTest, TheLongestParkedLeaveFirst) {
    parkedFor(1, 30.0);
    parkedFor(2, 300.0);
    parkedFor(3, 120.0);
    gf_removeLongestParked(2);
    EXPECT_EQ(liveAircraftList[0].simState, SimState::active);
    EXPECT_EQ(liveAircraftList[1].simState, SimState::removingfromsim);
    EXPECT_EQ(liveAircraftList[2].simState, SimState::removingfromsim);
    const auto seconds = gf_parkedSecondsList();
    ASSERT_EQ(seconds.size(), 1u) << "only the active ones";
    // The aircraft left has 30 minutes, or 1800 seconds; the two seconds of tolerance cover the
    // time the test itself takes.
    EXPECT_NEAR(static_cast<double>(seconds[0].seconds), 1800.0, 2.0);
}

TEST_F(ParkedLiveTest, CountsParkedAircraftWithTheirAverageTime) {
    setNow(1, 1);
    LiveAircraft& a = parkedFor(1, 10.0);
    a.parkedSlot = {7, 46};
    LiveAircraft& b = parkedFor(2, 10.0);
    b.parkedSlot = {0, 0};  // no week slot: counted, but not in the average
    parkedFor(3, 10.0).simState = SimState::removingfromsim;
    const ParkedCount counted = gf_countLiveParked(true);
    EXPECT_EQ(counted.count, 2);
    // The average comes from the week slots, not from the 10 minutes above. From slot 46 on Sunday
    // to slot 1 on Monday is 3 half hours across the end of the week, or 1.5 hours; over two
    // aircraft that is 0.75, and the added 0.5 gives 1.25.
    EXPECT_FLOAT_EQ(counted.averageFit, 3.0f / 4.0f + 0.5f) << "Sunday 23:00 to Monday 00:30 over two aircraft";
    // An empty list must give zero for both values instead of dividing by a count of zero.
    liveAircraftList.clear();
    EXPECT_EQ(gf_countLiveParked(true), (ParkedCount{0, 0.0f}));
}

}  // namespace
