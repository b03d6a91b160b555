// Ground movement: the curve of a turn, mid-points where the speed changes, the timing and turn
// step of a ground segment, the landing roll's configuration, and how a parked aircraft leaves its
// stand (pull-out or pushback, straight or turning).
#include "traffic/ground_movement.h"

#include "simlink/sim_ids.h"
#include "support/case_name.h"
#include "traffic/angles.h"
#include "traffic/live_update.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace engine_testing;

// gf_distanceNm answers in nautical miles, so a tolerance in metres is multiplied by this first:
// 0.01 * metre is one centimetre.
constexpr double metre = 1.0 / 1852.0;  // nautical miles
// Radians per tick. At the 100 ticks per second these tests count with, 0.07 degrees a tick is a
// turn of 7 degrees per second.
constexpr double largeTurnStep = 0.07 * radiansPerDegree;

// Two legs of 200 m, north then east, with the aircraft at the first point.
class GroundCurveTest : public EngineUnitTest {
protected:
    // The fourth argument of pointAt is the tick at which the point is due. 200 m at 15 kt (7.72
    // m/s) takes about 26 s, hence the steps of 2600 ticks.
    GroundCurveTest() {
        const LatLon corner = metresFrom(airport, 0.0, 200.0);
        LiveAircraft& ac = addActive(4736262, 301,
                                     {pointAt(airport, 0, 15, 0, 0.0), pointAt(corner, 0, 15, 2600, 0.0),
                                      pointAt(metresFrom(corner, 90.0, 200.0), 0, 15, 5200, 90.0)},
                                     FlightState::taxi);
        // The nose points along the first leg before the curve is built, so the 90 degrees passed
        // to gf_buildCurve are the whole turn from north to east.
        ac.position.heading = 0.0;
        gf_buildCurve(ac, 90.0);
    }
    // Reads the global list on each call, so a test sees what the engine functions changed in
    // place.
    static LiveAircraft& aircraft() { return liveAircraftList.front(); }
};

// Control point and end are held as metres north and east of the first point, which is why the
// corner is expected at (200, 0) and the end at (200, 200).
TEST_F(GroundCurveTest, ATurnBecomesACurveThroughItsCorner) {
    const GroundCurve& curve = aircraft().curve;
    ASSERT_TRUE(curve.exists());
    EXPECT_EQ(aircraft().stream.size(), 2u) << "the corner is the curve's control point";
    EXPECT_NEAR(curve.controlNorth, 200.0, 0.5);
    EXPECT_NEAR(curve.controlEast, 0.0, 0.5);
    EXPECT_NEAR(curve.endNorth, 200.0, 0.5);
    EXPECT_NEAR(curve.endEast, 200.0, 0.5);
    const auto start = gf_curvePoint(curve, 0.0);
    const auto end = gf_curvePoint(curve, 1.0);
    ASSERT_TRUE(start && end);
    // A quadratic curve leaves its start toward the control point and reaches its end coming from
    // it, so the headings at 0 and 1 are those of the two legs.
    EXPECT_NEAR(start->heading, 0.0, 1e-9) << "toward the corner";
    EXPECT_NEAR(end->heading, std::numbers::pi / 2.0, 1e-4) << "along the second leg";
    // Index 1 is the route's third point: the corner left the stream when it became the control
    // point.
    const PositionRecord& third = aircraft().stream[1];
    EXPECT_NEAR(gf_distanceNm(end->position, {third.lat, third.lon}), 0.0, 0.01 * metre) << "ends at the third point";
}

// With the control point at (200, 0) and the end at (200, 200), the middle lies at 0.5 * 200 +
// 0.25 * 200 = 150 m north and 0.25 * 200 = 50 m east.
TEST_F(GroundCurveTest, HalfWayIsHalfTheControlPointAndAQuarterOfTheEnd) {
    const GroundCurve& curve = aircraft().curve;
    const auto half = gf_curvePoint(curve, 0.5);
    ASSERT_TRUE(half);
    const GridPoint at = gf_toGrid(curve, half->position);
    // (1 - t) t 2 P1 + t^2 P2 at t = 0.5, with the origin at P0.
    EXPECT_NEAR(at.north, 0.5 * curve.controlNorth + 0.25 * curve.endNorth, 1e-6);
    EXPECT_NEAR(at.east, 0.5 * curve.controlEast + 0.25 * curve.endEast, 1e-6);
}

TEST_F(GroundCurveTest, NoPointOutsideTheCurveOrWithoutOne) {
    // A copy, so clearing it below leaves the aircraft's own curve alone.
    GroundCurve curve = aircraft().curve;
    EXPECT_FALSE(gf_curvePoint(curve, 1.01));
    EXPECT_FALSE(gf_curvePoint(curve, -0.01));
    gf_clearCurve(curve);
    EXPECT_FALSE(gf_curvePoint(curve, 0.5));
}

// 0.99 + 0.5 would be 1.49, where gf_curvePoint has no point to give. The tick therefore stops the
// parameter just short of 1 and still places the aircraft on the curve.
TEST_F(GroundCurveTest, TheTickNeverTakesTheCurveToItsEnd) {
    LiveAircraft& ac = aircraft();
    ac.curve.param = 0.99;
    ac.curve.paramStep = 0.5;
    ac.turnStep = largeTurnStep;
    gf_moveTick(ac);
    EXPECT_EQ(ac.curve.param, 0.999999);
    const auto last = gf_curvePoint(ac.curve, 0.999999);
    EXPECT_NEAR(ac.position.latitude, last->position.lat, 1e-12);
}

// The speeds belong to the two ends of one segment of the given length; `inserted` is the expected
// outcome.
struct MidPointCase {
    const char* name;
    double fromKnots;
    double toKnots;
    double metres;
    bool inserted;
};
void PrintTo(const MidPointCase& c, std::ostream* os) { *os << c.name; }

class MidPointTest : public EngineUnitTest, public ::testing::WithParamInterface<MidPointCase> {};

TEST_P(MidPointTest, SpreadsASpeedChangeOverTwoSegments) {
    const MidPointCase& c = GetParam();
    PositionRecord f = pointAt(airport, 0, c.fromKnots, 0);
    // Set on the first point only, so that the last check of the test can tell whether the
    // inserted point wrongly copies the flag.
    f.stationary = true;  // the aircraft stood here
    LiveAircraft& ac =
        addActive(4736262, 301, {f, pointAt(metresFrom(airport, 90, c.metres), 0, c.toKnots, 1000)}, FlightState::taxi);
    gf_midPointRule(ac);
    ASSERT_EQ(ac.stream.size(), c.inserted ? 3u : 2u);
    if (!c.inserted) return;
    const PositionRecord& mid = ac.stream[1];
    // The inserted point halves time, speed and distance alike. From 0 to 15 kt over 150 m in 1000
    // ticks it is due at tick 500, at 7.5 kt and 75 m along.
    EXPECT_EQ(mid.dueTick, 500);
    EXPECT_NEAR(mid.groundSpeed, (c.fromKnots + c.toKnots) / 2.0, 1e-12);
    EXPECT_NEAR(gf_distanceNm(airport, {mid.lat, mid.lon}), c.metres / 2.0 * metre, 0.01 * metre);
    EXPECT_FALSE(mid.stationary) << "half way to another place is on the move";
}

// An insertion needs both enough distance and enough change of speed: 80 m fails on the first, 5
// kt over 300 m on the second. Slowing down counts the same as speeding up.
INSTANTIATE_TEST_SUITE_P(Cases, MidPointTest,
                         ::testing::Values(MidPointCase{"speeding up over 150 m", 0.0, 15.0, 150.0, true},
                                           MidPointCase{"slowing down over 101 m", 20.0, 10.0, 101.0, true},
                                           MidPointCase{"not over 80 m", 0.0, 15.0, 80.0, false},
                                           MidPointCase{"not for 5 kt", 10.0, 15.0, 300.0, false}),
                         testing_support::CaseNameOf{});

TEST_F(EngineUnitTest, ASegmentWithoutSpeedsIsTimedAtOneKnotAtLeast) {
    g_trafficTick.store(10000);
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(airport, 0, 0, 10000), pointAt(metresFrom(airport, 90, 1.0), 0, 0, 40000)},
                  FlightState::taxi);
    // The due tick moves from 40000 to 10194, so both windows are opened wider than that shift of
    // 29806 ticks.
    ac.earlyWindow = ac.lateWindow = 50000;
    gf_groundTiming(ac);
    // One knot is 0.514 m/s, so 1 m takes 1.944 s, or 194 ticks. Without a lowest speed, two
    // points at 0 kt would give no finite time.
    EXPECT_EQ(ac.stream[1].dueTick, 10000 + 194) << "1 m at 1 kt";
}

struct TurnCase {
    const char* name;
    double turnDegrees;
    double segmentSeconds;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class GroundTurnTest : public EngineUnitTest, public ::testing::WithParamInterface<TurnCase> {};

// The turn step fits the turn into the segment: the turn's time and the segment's are counted in
// the same unit.
TEST_P(GroundTurnTest, TheTurnEndsWithinItsSegment) {
    const TurnCase& c = GetParam();
    g_trafficTick.store(1000);
    const double knots = 10.0;
    // The segment is as long as the aircraft covers at constant speed in the given time, so
    // distance and due ticks agree: 5 s at 10 kt is 25.7 m and 500 ticks.
    const LatLon to = metresFrom(airport, 0.0, knots * 1852.0 / 3600.0 * c.segmentSeconds);
    LiveAircraft& ac = addActive(
        4736262, 301, {pointAt(airport, 0, knots, 1000), pointAt(to, 0, knots, 1000 + 100 * c.segmentSeconds)},
        FlightState::taxi);
    ac.baseTurnStep = largeTurnStep;
    ac.turnToTarget = true;
    // In degrees, while the turn step is in radians per tick; the conversion below brings the two
    // together.
    ac.headingToTarget = c.turnDegrees;
    gf_groundTiming(ac);
    const double turnTicks = c.turnDegrees * radiansPerDegree / ac.turnStep;
    // At the base step 30 degrees take 429 ticks, which fits into 5 s (500 ticks). 20 degrees take
    // 286 and do not fit into 1 s, so there the step has to grow to at least 2.86 times the base.
    EXPECT_LE(turnTicks, 100.0 * c.segmentSeconds) << "turn step " << ac.turnStep / largeTurnStep << " x the base";
    EXPECT_GE(turnTicks, 100.0 * c.segmentSeconds / 30.0) << "and is not thrown through at once";
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundTurnTest,
                         ::testing::Values(TurnCase{"30 degrees in 5 s", 30.0, 5.0},
                                           TurnCase{"30 degrees in 20 s", 30.0, 20.0},
                                           TurnCase{"10 degrees in 3 s", 10.0, 3.0},
                                           TurnCase{"45 degrees in 8 s", 45.0, 8.0},
                                           TurnCase{"a slow turn is hurried: 20 degrees in 1 s", 20.0, 1.0}),
                         testing_support::CaseNameOf{});

TEST_F(EngineUnitTest, ARightAngleCurveWidensTheWindows) {
    g_trafficTick.store(1000);
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(airport, 0, 10, 1000), pointAt(metresFrom(airport, 0, 100), 0, 10, 3000)},
                  FlightState::taxi);
    ac.baseTurnStep = largeTurnStep;
    // The curve is filled in by hand, without gf_buildCurve; its turn angle of 90 degrees is what
    // makes it a sharp one.
    ac.curve.controlNorth = ac.curve.controlEast = 1.0;
    ac.curve.turnAngle = 90.0;
    gf_groundTiming(ac);
    EXPECT_EQ(ac.earlyWindow, 2000);
    EXPECT_EQ(ac.lateWindow, 2000);
    EXPECT_GT(ac.turnStep, largeTurnStep) << "a sharp curve is followed quicker";
}

// `turnedDegrees` is how far the nose is off the touchdown heading. The last three fields are the
// expected state after one ground step.
struct RollCase {
    const char* name;
    double knots;
    double turnedDegrees;
    bool rolling;
    std::int32_t flaps;
    bool spoilersRetracted;
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class LandingRollTest : public EngineUnitTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(LandingRollTest, ConfiguresTheRollOut) {
    const RollCase& c = GetParam();
    LiveAircraft& ac = addActive(
        4736262, 301, {pointAt(airport, 0, c.knots, 0), pointAt(metresFrom(airport, 60, 300), 0, c.knots, 500)},
        FlightState::taxi);
    ac.landingRoll = true;
    ac.touchdownHeading = 60.0 * radiansPerDegree;
    ac.position.heading = (60.0 - c.turnedDegrees) * radiansPerDegree;
    // Starts with flaps at 3, so that the steps to 1 and to 0 can be told from no change.
    ac.flapsIndex = 3;
    gf_groundStep(ac, 500);
    EXPECT_EQ(ac.landingRoll, c.rolling);
    EXPECT_EQ(ac.flapsIndex, c.flaps);
    const auto events = eventsFor(301);
    // Events are pairs of event id and value: spoilers set to 0 are retracted, taxi lights set to
    // 1 are switched on.
    const bool retracted = std::find(events.begin(), events.end(),
                                     std::pair<std::uint32_t, std::uint32_t>{sim_id::spoilersSet, 0}) != events.end();
    EXPECT_EQ(retracted, c.spoilersRetracted);
    const bool taxiLights =
        std::find(events.begin(), events.end(), std::pair<std::uint32_t, std::uint32_t>{sim_id::taxiLightsSet, 1}) !=
        events.end();
    // The taxi lights come on in the same step that ends the landing roll, and not before.
    EXPECT_EQ(taxiLights, !c.rolling);
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingRollTest,
                         ::testing::Values(RollCase{"fast on the runway", 120.0, 0.0, true, 3, false},
                                           RollCase{"slowed to 90 kt", 90.0, 5.0, true, 1, true},
                                           RollCase{"turned off the runway", 30.0, 16.0, false, 0, true}),
                         testing_support::CaseNameOf{});

// A parked aircraft at stand E1 (facing 330 degrees) whose reports show it leaving.
class LeaveStandTest : public EngineUnitTest {
protected:
    // The stand has to be in the table before addParked can refer to it by number.
    LeaveStandTest() {
        installStands({standNear("E1", 0.0, 0.0, 330.0, 30.0)});
        g_trafficTick.store(1000);
    }
    // The bearing from the stand to the first point away from it decides between pull-out and
    // pushback. The parked point is due at the current tick, so the next point is what the engine
    // looks at.
    LiveAircraft& leavingToward(double bearingDeg) {
        LiveAircraft& ac = addParked(4736262, 301, standNumber(1));
        ac.stream.front().dueTick = 1000;
        ac.stream.push_back(pointAt(metresFrom(placeOf(standNumber(1)), bearingDeg, 25.0), 0, 3, 1500));
        ac.leavingStand = true;
        ac.baseTurnStep = largeTurnStep;
        return ac;
    }
};

TEST_F(LeaveStandTest, PointsAheadOfTheStandPullOut) {
    // 89 degrees off the nose still counts as ahead; the next test takes 90 degrees, which does
    // not.
    LiveAircraft& ac = leavingToward(330.0 + 89.0);
    gf_nextPosGround(ac);
    EXPECT_EQ(ac.flightState, FlightState::taxi);
    EXPECT_FALSE(ac.leavingStand);
    ASSERT_EQ(ac.stream.size(), 2u);
    const LatLon target{ac.stream[1].lat, ac.stream[1].lon};
    // The reported point 25 m away is replaced by one straight ahead of the nose, whatever its
    // bearing was.
    EXPECT_NEAR(gf_distanceNm(placeOf(standNumber(1)), target), 2.0 * ac.halfSpan, 0.01 * metre) << "one wingspan";
    EXPECT_NEAR(gf_bearingRad(placeOf(standNumber(1)), target) * radiansToDegrees, 330.0, 0.01);
    EXPECT_EQ(ac.stream[1].groundSpeed, ac.standTaxiSpeed);
}

TEST_F(LeaveStandTest, PointsBesideOrBehindPushBack) {
    LiveAircraft& ac = leavingToward(330.0 + 90.0);
    gf_nextPosGround(ac);
    EXPECT_EQ(ac.flightState, FlightState::pushing_back);
    // The phase counts down: 2 after this first call, 1 after the next one, as the test below
    // shows.
    EXPECT_EQ(ac.pushbackPhase, 2);
    ASSERT_EQ(ac.stream.size(), 4u) << "front, mid-point, end of the straight part, one turn point";
    const LatLon stand = placeOf(standNumber(1));
    const LatLon end{ac.stream[2].lat, ac.stream[2].lon};
    EXPECT_NEAR(gf_distanceNm(stand, end), 2.5 * 30.0 * metre, 0.05 * metre) << "2.5 stand radii";
    EXPECT_NEAR(gf_bearingRad(stand, end) * radiansToDegrees, 150.0, 0.01) << "straight back";
    EXPECT_FALSE(ac.stream[1].stationary);
    const LatLon side{ac.stream[3].lat, ac.stream[3].lon};
    const LatLon other{ac.altTurnPoint.lat, ac.altTurnPoint.lon};
    EXPECT_NEAR(gf_distanceNm(end, side), ac.halfSpan, 0.01 * metre);
    // Half a wingspan to one point and a whole one between the two puts them on opposite sides of
    // the straight part's end. Which one is used waits until the side is known.
    EXPECT_NEAR(gf_distanceNm(side, other), 2.0 * ac.halfSpan, 0.01 * metre) << "the other side";
}

TEST_F(LeaveStandTest, APushbackTurnsOnlyToALearnedSide) {
    for (const bool known : {false, true}) {
        // Each pass needs a fresh aircraft at the front of the list and on the stand.
        liveAircraftList.clear();
        LiveAircraft& ac = leavingToward(150.0);
        gf_nextPosGround(ac);
        ac.stream.pop_front();  // the first half of the straight part is driven
        ac.pushbackSideKnown = known;
        ac.pushbackSideRight = true;
        // Copied before the second call, which is the one that settles the stream's last point.
        const PositionRecord positiveSide = ac.altTurnPoint;
        gf_nextPosGround(ac);
        EXPECT_EQ(ac.pushbackPhase, 1);
        if (!known) {
            EXPECT_FALSE(ac.curve.exists()) << "straight";
            // Three points were left after the pop; without a known side the turn point is dropped
            // and the aircraft goes straight back.
            EXPECT_EQ(ac.stream.size(), 2u);
            continue;
        }
        ASSERT_TRUE(ac.curve.exists());
        EXPECT_EQ(ac.curve.turnAngle, 90.0);
        ASSERT_EQ(ac.stream.size(), 2u);
        // The straight part's end has become the control point of the curve, so the chosen turn
        // point moves up to index 1.
        EXPECT_EQ(ac.stream[1].lat, positiveSide.lat) << "toward the side the tail swung";
    }
}

}  // namespace
