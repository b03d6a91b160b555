// Flight in the air: pitch for a vertical speed, the glide rate with the QNH, the bank of a
// turn, the approach near the park airport and the go-around, a Light aircraft's touchdown, and
// the climb toward a later airborne point when reports put a flying aircraft on the ground.
#include "traffic/air_flight.h"

#include "foundation/tick_counter.h"
#include "realtraffic/qnh_reader.h"
#include "simlink/sim_ids.h"
#include "traffic/aircraft_builder.h"
#include "traffic/live_update.h"
#include "traffic/park_airports.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

struct PitchCase {
    const char* name;
    double feetPerMinute;
    double degrees;
};
void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class PitchTest : public ::testing::TestWithParam<PitchCase> {};

// The function gives radians, so the result is turned into degrees to compare with the table.
TEST_P(PitchTest, PitchFollowsTheVerticalSpeedWithinLimits) {
    EXPECT_NEAR(gf_pitchForVerticalSpeed(GetParam().feetPerMinute) * radiansToDegrees, GetParam().degrees, 1e-9);
}

// Level flight has -3 degrees, and a climb lowers the value by 4.4 for each 1200 ft a minute: -3 -
// 4.4 = -7.4. From 2400 ft a minute it stays at -3 - 8.8 = -11.8. A descent works at half that
// rate, so -1200 gives -3 + 2.2 = -0.8, and beyond 3000 it stays at -3 + 5.5 = 2.5.
INSTANTIATE_TEST_SUITE_P(Cases, PitchTest,
                         ::testing::Values(PitchCase{"Level", 0.0, -3.0}, PitchCase{"Climb1200", 1200.0, -7.4},
                                           PitchCase{"ClimbCappedAt2400", 3000.0, -11.8},
                                           PitchCase{"DescentHalved", -1200.0, -0.8},
                                           PitchCase{"DescentCappedAt3000", -4000.0, 2.5}));

// `front` and `second` are the vertical speeds of the aircraft's first two points, and `rate` is
// the expected result, all negative when descending.
struct GlideCase {
    const char* name;
    std::int32_t qnh;
    double front;
    double second;
    double heightAboveGround;
    double rate;
};
void PrintTo(const GlideCase& c, std::ostream* os) { *os << c.name; }

// EngineUnitTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GlideTest : public EngineUnitTest, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(GlideTest, GlideRateSteepensWithHighPressureAndIsNeverShallow) {
    const GlideCase& c = GetParam();
    // The glide rate reads this shared value, so it has to be set before the call.
    currentQnh.store(c.qnh);
    PositionRecord f = pointAt(airport, 2000, 150, 0);
    PositionRecord s = pointAt(airport, 1900, 150, 500);
    f.verticalSpeed = c.front;
    s.verticalSpeed = c.second;
    LiveAircraft& ac = addActive(4736262, 301, {f, s});
    // addActive leaves the height above ground at its default, so the case sets it here.
    ac.heightAboveGround = c.heightAboveGround;
    EXPECT_NEAR(gf_glideRate(ac), c.rate, 1e-9);
}

// The base is the mean of both vertical speeds: -700 and -800 give -750. At 1023, 10 above the
// standard 1013, it steepens by 7.8 percent to -808.5, while pressure at or below 1013 changes
// nothing. A mean of -50 is too shallow and becomes -601, and at 100 ft above the ground the rate
// is -600 whatever the points say.
INSTANTIATE_TEST_SUITE_P(Cases, GlideTest,
                         ::testing::Values(GlideCase{"HighPressure", 1023, -700, -800, 900, -808.5},
                                           GlideCase{"ShallowBecomes601", 1023, -100, 0, 900, -601.0},
                                           GlideCase{"StandardPressure", 1013, -700, -800, 900, -750.0},
                                           GlideCase{"LowPressureAddsNothing", 990, -700, -800, 900, -750.0},
                                           GlideCase{"LastHundredFeet", 1023, -700, -800, 100, -600.0}));

class AirFlightTest : public EngineUnitTest {};

TEST_F(AirFlightTest, LightAircraftBanksTowardItsLimitAtItsRate) {
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(airport, 3000, 100, 0)}, FlightState::flying, AircraftCategory::Light);
    // Spreading the whole 40 degrees over 100 ticks would need 0.4 a tick, so the limit of 0.035
    // applies.
    gf_bankStepFor(ac, 1.0, 100.0);
    EXPECT_NEAR(ac.bankStep, -0.035 * degreesToRadians, 1e-12) << "toward -40 deg, 0.035 deg a tick at most";
    // Only 0.01 degrees remain to the limit; over 100 ticks that is 0.0001 a tick, and the bank
    // ends on its limit instead of passing it.
    ac.position.bank = -39.99 * degreesToRadians;
    gf_bankStepFor(ac, 1.0, 100.0);
    EXPECT_NEAR(ac.bankStep, -0.0001 * degreesToRadians, 1e-9);
}

// A Large aircraft descending at 2000 ft above the ground, `distanceNm` from the park airport.
LiveAircraft& descending(double distanceNm, double verticalSpeed = -800.0) {
    // The aircraft is put on the 240 degree side of the airport and its second point lies 1000 m
    // toward 60 degrees, so it flies toward the field.
    const LatLon at = metresFrom(airport, 240.0, distanceNm * 1852.0);
    PositionRecord f = pointAt(at, 2500, 160, 0);
    f.verticalSpeed = verticalSpeed;
    LiveAircraft& ac = addActive(4736262, 301, {f, pointAt(metresFrom(at, 60.0, 1000), 2300, 160, 600)});
    ac.heightAboveGround = 2000.0;
    return ac;
}

// Takes the same descent at 8 NM and at 12 NM, so the distance alone decides whether the approach
// is set up.
TEST_F(AirFlightTest, ApproachStartsWithin10NmOfTheParkAirportOnly) {
    gf_publishParkAirportPlace(ParkAirportPlace{airport, 500.0});
    LiveAircraft& near = descending(8.0);
    gf_configureBelow10000(near);
    EXPECT_TRUE(near.approach);
    EXPECT_EQ(near.flapsIndex, 3);
    EXPECT_EQ(near.throttleIndex, 1);
    EXPECT_EQ(twinCheckQueue.size(), 1u);
    const auto events = eventsFor(301);
    EXPECT_NE(std::find(events.begin(), events.end(), std::pair<std::uint32_t, std::uint32_t>{sim_id::gearSet, 1}),
              events.end());
    // The helper reuses the same aircraft and object ids, so the first aircraft has to go before
    // the second is added. The reference `near` must not be used after this.
    liveAircraftList.clear();
    LiveAircraft& far = descending(12.0);
    gf_configureBelow10000(far);
    EXPECT_FALSE(far.approach);
}

// The approach is set by hand beyond the 10 NM. One call must then undo all of it: the flare stage
// goes back to 0, the flaps come up and the throttle index rises to 4.
TEST_F(AirFlightTest, ApproachThatLeaves10NmGoesAround) {
    gf_publishParkAirportPlace(ParkAirportPlace{airport, 500.0});
    LiveAircraft& ac = descending(12.0);
    ac.approach = true;
    ac.flareStage = 2;
    gf_configureBelow10000(ac);
    EXPECT_FALSE(ac.approach);
    EXPECT_TRUE(ac.climbConfigured);
    EXPECT_EQ(ac.flareStage, 0);
    EXPECT_EQ(ac.throttleIndex, 4);
    EXPECT_EQ(ac.flapsIndex, 0);
}

// Starts in the last part of the flare, still airborne, and checks that one call sets all the
// ground flags together and ends the descent by clearing the altitude step.
TEST_F(AirFlightTest, LightAircraftTouchdownLeavesSpoilersAndLeversAlone) {
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(airport, 510, 60, 0)}, FlightState::flying, AircraftCategory::Light);
    ac.approach = true;
    ac.flareStage = 4;
    gf_applyTouchdown(ac);
    EXPECT_TRUE(ac.onGround);
    EXPECT_TRUE(ac.landingRoll);
    EXPECT_TRUE(ac.derotating);
    EXPECT_EQ(ac.altitudeStep, 0.0);
    const auto events = eventsFor(301);
    // Must be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(events.size(), 1u) << "spoilers only, no set-data block";
    EXPECT_EQ(events[0], (std::pair<std::uint32_t, std::uint32_t>{sim_id::spoilersSet, 16383}));
}

TEST_F(AirFlightTest, DescentNearTheGroundFollowsItsPoints) {
    // Not on approach (no park airport), 600 ft above the ground, points 300 ft lower.
    g_trafficTick.store(0);
    // The step is the height difference over the ticks left: 800 - 1100 ft over 1000 ticks is -0.3
    // ft a tick.
    LiveAircraft& ac = addActive(
        4736262, 301, {pointAt(airport, 1100, 140, 0), pointAt(metresFrom(airport, 60, 700), 800, 140, 1000)});
    ac.heightAboveGround = 600.0;
    gf_airStep(ac, 1000.0);
    EXPECT_NEAR(ac.altitudeStep, -0.3, 1e-9);
    // gf_airStep works out the step but does not move the aircraft, which is still at 1100 ft; 300
    // ft up over 1000 ticks gives 0.3.
    ac.stream[1].altitude = 1400.0;
    gf_airStep(ac, 1000.0);
    EXPECT_NEAR(ac.altitudeStep, 0.3, 1e-9);
    // Ten feet over 1000 ticks would be only 0.01 ft a tick; near the ground a climb is held to
    // 0.2.
    ac.stream[1].altitude = 1110.0;
    gf_airStep(ac, 1000.0);
    EXPECT_NEAR(ac.altitudeStep, 0.2, 1e-9) << "a climb near the ground keeps climbing";
}

TEST_F(AirFlightTest, ClimbPastGroundReportsFliesToTheAirbornePoint) {
    // Flying at 1000 ft, the next report puts it on the ground 1 km east; the one after climbs
    // away 2 km north. The ground point is dropped and the aircraft must fly to the northern one.
    g_trafficTick.store(0);
    const LatLon east = metresFrom(airport, 90.0, 1000.0);
    const LatLon north = metresFrom(airport, 0.0, 2000.0);
    PositionRecord climb = pointAt(north, 1200, 150, 2600);
    climb.verticalSpeed = 1500.0;
    PositionRecord later = pointAt(metresFrom(airport, 0.0, 4000.0), 1500, 150, 5200);
    later.verticalSpeed = 1500.0;
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(airport, 0, 150, 0), pointAt(east, 0, 150, 1300), climb, later});
    // addActive took the state from the first point, whose altitude of 0 means on the ground.
    // These lines lift the aircraft to 1000 ft and turn it north, so only the reports still claim
    // the ground.
    ac.onGround = false;
    ac.position.altitude = 1000.0;
    ac.position.heading = 0.0;
    ac.heightAboveGround = 1000.0;

    ASSERT_FALSE(gf_updateLiveAc(ac));
    // Of the four points only the two airborne ones remain, since the starting point is used up as
    // well.
    ASSERT_EQ(ac.stream.size(), 2u) << "the ground point is dropped";
    ASSERT_EQ(ac.stream.front().lat, north.lat);
    // The due tick is read back from the stream, so the loop follows whatever schedule the update
    // has left there.
    const std::int32_t due = ac.stream.front().dueTick;
    ASSERT_GT(due, 25);
    // Stops one tick early. With the call at tick 0 above this makes `due` updates, which must
    // bring the aircraft to the point before the next one takes over.
    for (std::int32_t tick = 1; tick < due; ++tick) {
        g_trafficTick.store(tick);
        ASSERT_FALSE(gf_updateLiveAc(ac));
    }
    const double metresOff = gf_distanceNm({ac.position.latitude, ac.position.longitude}, north) * 1852.0;
    EXPECT_LT(metresOff, 1.0) << "at its due tick the aircraft is " << metresOff << " m from the climb point";
    EXPECT_NEAR(ac.position.altitude, 1200.0, 0.5);
}

}  // namespace
