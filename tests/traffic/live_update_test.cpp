// The per-tick update of a live aircraft: the turn direction, the planned arrival at the next
// point within its windows, invented points, holding on the ground, failed updates and
// removals without an object.
#include "traffic/live_update.h"

#include "foundation/tick_counter.h"
#include "traffic/aircraft_builder.h"
#include "traffic/sim_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Headings are in degrees; positive means a turn to the right.
struct TurnCase {
    const char* name;
    double heading;
    double wanted;
    bool positive;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class ShorterTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(ShorterTurnTest, TurnsTheShorterWay) {
    EXPECT_EQ(gf_turnsPositive(GetParam().heading, GetParam().wanted), GetParam().positive);
}

// Across north the raw difference misleads: from 350 to 10 it is -340, yet the short way is 20
// degrees to the right. Half turns and equal headings have no shorter side, and there the current
// heading decides: above 180 gives right, below 180 gives left. The last four rows pin that
// choice.
INSTANTIATE_TEST_SUITE_P(Cases, ShorterTurnTest,
                         ::testing::Values(TurnCase{"RightFrom10To90", 10, 90, true},
                                           TurnCase{"LeftFrom90To10", 90, 10, false},
                                           TurnCase{"RightAcrossNorth", 350, 10, true},
                                           TurnCase{"LeftAcrossNorth", 10, 350, false},
                                           TurnCase{"HalfTurnFromLowIsLeft", 90, 270, false},
                                           TurnCase{"HalfTurnFromHighIsRight", 270, 90, true},
                                           TurnCase{"SameHeadingHighIsRight", 200, 200, true},
                                           TurnCase{"SameHeadingLowIsLeft", 100, 100, false}));

struct TimingCase {
    const char* name;
    double seconds;        // the speed needs this long to the second point
    std::int32_t dueIn;    // ticks until the second point's reported time
    std::int32_t budget;   // extension budget
    std::int32_t planned;  // ticks from now
};
void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class ArrivalTimingTest : public EngineUnitTest, public ::testing::WithParamInterface<TimingCase> {};

// The second point is placed as far east as 240 knots covers in the given seconds, so at 100 ticks
// a second the time needed at that speed is known exactly. For 20 s that is about 2469 m and 2000
// ticks.
TEST_P(ArrivalTimingTest, SpeedPlansTheArrivalWithinTheWindows) {
    const TimingCase& c = GetParam();
    constexpr std::int32_t now = 10000;
    g_trafficTick.store(now);
    const double speed = 240.0;
    const LatLon to = metresFrom(airport, 90.0, speed * 1852.0 / 3600.0 * c.seconds);
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(airport, 6000, speed, now), pointAt(to, 6000, speed, now + c.dueIn)});
    // A budget above zero marks a flight on invented points, for which the reported times set no
    // limits.
    ac.extensionBudget = c.budget;
    gf_planSegment(ac);
    // Planning drops the point already reached. The one left is the destination, and its dueTick
    // now holds the planned arrival instead of the reported time.
    ASSERT_EQ(ac.stream.size(), 1u);
    EXPECT_NEAR(ac.stream.front().dueTick - now, c.planned, 1);
}

// The windows reach 1000 ticks to either side of the reported time: 3000 ticks needed with 1500
// due is capped at 2500, and 500 needed with 3000 due is raised to 2000. Catching up is limited to
// 1.4 times the speed: 6000 / 1.4 = 4286 although the window would end at 2000, and 3000 / 1.4 =
// 2143 for a point that is already overdue.
INSTANTIATE_TEST_SUITE_P(Cases, ArrivalTimingTest,
                         ::testing::Values(TimingCase{"OnTime", 20.0, 2000, 0, 2000},
                                           TimingCase{"NoSegmentShorterThan25Ticks", 0.1, 10, 0, 25},
                                           TimingCase{"LateWindowCapsASlowArrival", 30.0, 1500, 0, 2500},
                                           TimingCase{"EarlyWindowCapsAFastArrival", 5.0, 3000, 0, 2000},
                                           TimingCase{"ExtendingIgnoresTheWindows", 30.0, 1500, 3, 3000},
                                           TimingCase{"FarPointIsNotChasedAtSeveralTimesTheSpeed", 60.0, 1000, 0, 4286},
                                           TimingCase{"OverduePointIsNotChasedEither", 30.0, -2000, 0, 2143}));

class LiveUpdateTest : public EngineUnitTest {
protected:
    static std::uint32_t known() { return 4736262; }
};

TEST_F(LiveUpdateTest, RepeatedPositionMakesAStationarySegment) {
    g_trafficTick.store(500);
    LiveAircraft& ac =
        addActive(known(), 301, {pointAt(airport, 0, 10, 500), pointAt(airport, 0, 10, 900)}, FlightState::taxi);
    // A nonzero step left over from an earlier segment. Unless planning clears it, the aircraft
    // would drift away from the repeated position.
    ac.latStep = 1.0;
    gf_planSegment(ac);
    EXPECT_TRUE(ac.stream.front().stationary);
    EXPECT_EQ(ac.latStep, 0.0);
    EXPECT_EQ(ac.lonStep, 0.0);
}

TEST_F(LiveUpdateTest, SegmentAcrossTheDateLineTakesTheShortWay) {
    g_trafficTick.store(0);
    LiveAircraft& ac =
        addActive(known(), 301, {pointAt({10.0, 179.99}, 30000, 450, 0), pointAt({10.0, -179.99}, 30000, 450, 1000)});
    gf_planSegment(ac);
    // lonStep is the change per tick. The segment starts at tick 0, so dueTick is also its length
    // and the product is the whole change in longitude.
    EXPECT_NEAR(ac.lonStep * ac.stream.front().dueTick, 0.02, 1e-9) << "0.02 degrees east, not 359.98 west";
    for (int i = 0; i < 10; ++i) gf_moveTick(ac);
    // The valid range is half open: -180 is allowed, +180 is not.
    EXPECT_GE(ac.position.longitude, -180.0);
    EXPECT_LT(ac.position.longitude, 180.0);
}

TEST_F(LiveUpdateTest, ParkedAircraftWithoutReportsStaysAWeek) {
    g_trafficTick.store(1000);
    LiveAircraft& ac = addActive(known(), 301, {pointAt(airport, 0, 0, 1000)}, FlightState::parked);
    ASSERT_TRUE(gf_extendOrHold(ac));
    ASSERT_EQ(ac.stream.size(), 2u);
    // 60480000 ticks at 100 per second are 604800 seconds, which is seven days.
    EXPECT_EQ(ac.stream[1].dueTick, 1000 + 60480000);
    EXPECT_TRUE(ac.stream[1].stationary);
    // A nonzero budget marks the added point as invented, not reported.
    EXPECT_EQ(ac.extensionBudget, 1);
}

// A hold is renewed in steps of 300 ticks, and its age is counted from holdStartTick in whole
// minutes of 6000 ticks. After 11999 ticks the age is 1, which the limit of 1 still allows; after
// 12000 ticks it is 2 and the aircraft has to go.
TEST_F(LiveUpdateTest, TaxiingAircraftWithoutReportsHoldsThenGoes) {
    settings::MAX_HOLDING_MINUTES.value = 1;
    g_trafficTick.store(1000);
    LiveAircraft& ac = addActive(known(), 301, {pointAt(airport, 0, 10, 1000)}, FlightState::taxi);
    ASSERT_TRUE(gf_extendOrHold(ac));
    EXPECT_TRUE(ac.holding);
    EXPECT_EQ(ac.holdStartTick, 1000);
    EXPECT_EQ(ac.stream[1].dueTick, 1300);
    EXPECT_TRUE(ac.stream[1].stationary);
    // Stands in for reaching the next point: the stream is back to a single point, the situation
    // in which gf_extendOrHold is asked again.
    ac.stream.pop_front();
    g_trafficTick.store(1000 + 2 * 6000 - 1);
    EXPECT_TRUE(gf_extendOrHold(ac)) << "one whole minute is not more than MAX_HOLDING_MINUTES";
    ac.stream.pop_front();
    g_trafficTick.store(1000 + 2 * 6000);
    EXPECT_FALSE(gf_extendOrHold(ac));
    settings::AIRBORNE_ONLY.value = true;
    // The clock goes back to 500 ticks after the start of the hold, well inside the limit, so the
    // refusal can come only from the setting.
    g_trafficTick.store(1500);
    EXPECT_FALSE(gf_extendOrHold(ac)) << "with AIRBORNE_ONLY a held aircraft goes at once";
}

TEST_F(LiveUpdateTest, HoldingNextToAnotherTaxiingAircraftGoes) {
    g_trafficTick.store(1000);
    addActive(known() + 1, 302, {pointAt(metresFrom(airport, 0.0, 30.0), 0, 10, 1000)}, FlightState::taxi);
    LiveAircraft& ac = addActive(known(), 301, {pointAt(airport, 0, 10, 1000)}, FlightState::taxi);
    ac.halfSpan = 0.01;
    // The first aircraft is reached through the list because adding the second may have moved it.
    // Two half spans of 0.01 NM make 37 m, and 1.2 times that is 44 m, more than the 30 m between
    // them.
    liveAircraftList.front().halfSpan = 0.01;
    EXPECT_FALSE(gf_extendOrHold(ac)) << "30 m apart, within 1.2 x 37 m";
    EXPECT_FALSE(ac.holding);
}

TEST_F(LiveUpdateTest, FailingUpdateIsLoggedOnceAndCounted) {
    g_trafficTick.store(100);
    LiveAircraft& ac = addActive(
        known(), 301, {pointAt(airport, 6000, 250, 100), pointAt(metresFrom(airport, 90, 600), 6000, 250, 600)});
    ac.category = static_cast<AircraftCategory>(42);  // no per-category limits
    for (int i = 0; i < 5; ++i) {
        // Keeps the front point in the past at tick 100, so that each round finds the segment
        // finished and has to plan again.
        ac.stream.front().dueTick = 0;
        EXPECT_FALSE(gf_updateLiveAc(ac));
    }
    EXPECT_EQ(ac.updateFailures, 5);
    // The number of repeats is final once the aircraft is erased, so the log is read after this
    // call. The reference ac must not be used from here on.
    gf_eraseLiveAc(0);
    const std::string log = logBody();
    std::size_t lines = 0;
    // Counts messages with a colon after the function name. The closing summary has none and is
    // not counted: five failures give one full message and four repeats in the summary.
    for (std::size_t at = log.find("updateLiveAc: "); at != std::string::npos; at = log.find("updateLiveAc: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("updateLiveAc failed 4 more times for KLM6262"), std::string::npos) << log;
}

// Object id 0 means there is nothing the simulator could remove, so no removal is queued and no
// answer can end the wait. A tick limit ends it instead, and gf_updateLiveAc returns true when the
// aircraft may be dropped.
TEST_F(LiveUpdateTest, RemovalWithoutAnObjectEndsAfterABoundedWait) {
    g_trafficTick.store(100);
    LiveAircraft& ac = addActive(known(), 0, {pointAt(airport, 6000, 250, 90000)});
    gf_updateLiveAc(ac);
    EXPECT_EQ(ac.simState, SimState::removingfromsim);
    EXPECT_TRUE(RemovalQueue.empty());
    g_trafficTick.store(101);
    EXPECT_FALSE(gf_updateLiveAc(ac));
    // The wait runs from tick 101, the first update in state removingfromsim, and not from tick
    // 100, when the state was set. One tick before the limit the aircraft must still be there.
    g_trafficTick.store(101 + objectlessRemovalTicks - 1);
    EXPECT_FALSE(gf_updateLiveAc(ac));
    g_trafficTick.store(101 + objectlessRemovalTicks);
    EXPECT_TRUE(gf_updateLiveAc(ac));
    const std::string log = logBody();
    EXPECT_NE(log.find("objectid=0?"), std::string::npos);
    EXPECT_NE(log.find("has no simulator object, dropped while removingfromsim"), std::string::npos) << log;
}

}  // namespace
