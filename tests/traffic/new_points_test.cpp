// New points of a known live aircraft: the stream's limit, landing and roll-out points, the end of
// invented points, leaving a pushback, and the distances that keep a parked aircraft on its stand
// or take it away.
#include "traffic/new_points.h"

#include "foundation/tick_counter.h"
#include "traffic/aircraft_builder.h"
#include "traffic/live_update.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

constexpr std::uint32_t hexid = 4736262;

class NewPointsTest : public EngineUnitTest {
protected:
    // Puts the clock far beyond the small due ticks that most of these tests use, so those points
    // are already in the past.
    NewPointsTest() { g_trafficTick.store(100000); }
};

// The stream may hold exactly 200 points. The next one is not stored, and the aircraft is marked
// for removal instead of falling further behind.
TEST_F(NewPointsTest, PointThatWouldPassTwoHundredRemovesTheAircraft) {
    LiveAircraft& ac = addActive(hexid, 301, {pointAt(airport, 8000, 250, 0)});
    // Starts at 1 because addActive has already supplied the first point.
    for (int i = 1; i < 200; ++i) ac.stream.push_back(pointAt(metresFrom(airport, 90, 10.0 * i), 8000, 250, i));
    ASSERT_EQ(ac.stream.size(), 200u);
    gf_decodeExisting(ac, pointAt(metresFrom(airport, 90, 3000), 8000, 250, 300));
    EXPECT_EQ(ac.stream.size(), 200u);
    EXPECT_EQ(ac.simState, SimState::removingfromsim);
}

// Along the approach the points lie at 0, 500 and 1000 m, and the report arrives at 900 m.
// Appending it would make the aircraft turn back 100 m before the runway, so the point at 1000 m
// gives way. The one at 500 m stays because the report is ahead of it.
TEST_F(NewPointsTest, LandingPointBehindTheAircraftDropsTheNewestPoint) {
    LiveAircraft& ac =
        addActive(hexid, 301,
                  {pointAt(airport, 800, 140, 0, 60), pointAt(metresFrom(airport, 60, 500), 700, 140, 500, 60),
                   pointAt(metresFrom(airport, 60, 1000), 600, 140, 1000, 60)});
    // The aircraft's heading is in radians, whereas pointAt takes degrees.
    ac.position.heading = 60.0 * degreesToRadians;
    ac.approach = true;
    // 100 m behind the newest point, ahead of the one before it.
    const LatLon behind = metresFrom(metresFrom(airport, 60, 1000), 240, 100);
    gf_decodeExisting(ac, pointAt(behind, 500, 140, 1500, 60));
    ASSERT_EQ(ac.stream.size(), 3u);
    EXPECT_NEAR(ac.stream[1].lat, metresFrom(airport, 60, 500).lat, 1e-9) << "the newest point was dropped";
    EXPECT_NEAR(ac.stream[2].lat, behind.lat, 1e-9);
}

struct RollOutCase {
    const char* name;
    // Speed in knots of both points already in the stream, the value a faster report may be cut
    // to.
    double newest;
    double speed;
    double taken;
};
void PrintTo(const RollOutCase& c, std::ostream* os) { *os << c.name; }

class RollOutTest : public EngineUnitTest, public ::testing::WithParamInterface<RollOutCase> {};

TEST_P(RollOutTest, NoAccelerationDuringTheRollOut) {
    // This fixture does not derive from NewPointsTest, so it has to set the clock itself.
    g_trafficTick.store(100000);
    LiveAircraft& ac = addActive(hexid, 301,
                                 {pointAt(airport, 0, GetParam().newest, 0, 60),
                                  pointAt(metresFrom(airport, 60, 200), 0, GetParam().newest, 500, 60)},
                                 FlightState::taxi);
    ac.position.heading = 60.0 * degreesToRadians;
    ac.landingRoll = true;
    gf_decodeExisting(ac, pointAt(metresFrom(airport, 60, 400), 0, GetParam().speed, 1000, 60));
    ASSERT_EQ(ac.stream.size(), 3u);
    // Exact comparison works because the stored speed is either the reported one or that of the
    // newest point, not a computed value.
    EXPECT_EQ(ac.stream.back().groundSpeed, GetParam().taken);
}

// A higher reported speed is cut only while the aircraft is still fast: 60 after 45 becomes 45,
// but 35 after 30 is kept, as it may when taxiing. Slowing down from 80 to 60 is left alone.
INSTANTIATE_TEST_SUITE_P(Cases, RollOutTest,
                         ::testing::Values(RollOutCase{"FasterAbove40IsCut", 45, 60, 45},
                                           RollOutCase{"FasterBelow40IsKept", 30, 35, 35},
                                           RollOutCase{"SlowerIsKept", 80, 60, 60}));

// An aircraft flying toward a point it invented when its reports stopped; the next report lies
// a little beyond that point.
struct ExtensionEndCase {
    const char* name;
    FlightState state;
    double altitude;       // feet; 0 on the ground
    double speed;          // knots, of the aircraft and its points
    double inventedAhead;  // seconds ahead of the aircraft
    double reportAhead;    // seconds ahead of the aircraft
};
void PrintTo(const ExtensionEndCase& c, std::ostream* os) { *os << c.name; }

class ExtensionEndTest : public EngineUnitTest, public ::testing::WithParamInterface<ExtensionEndCase> {};

// The report is due 30 s ahead although it lies a few seconds of flight away. For ClimbingOut, 6 s
// of way at 160 knots spread over 30 s would mean about 32 knots, so the aircraft would almost
// stop in the air. After the invented points it must go on at its own speed and ignore that due
// time.
TEST_P(ExtensionEndTest, ReportAfterInventedPointsIsFlownAtTheAircraftsOwnSpeed) {
    const ExtensionEndCase& c = GetParam();
    const std::int32_t now = gf_trafficTickNow();
    const auto ahead = [&](double seconds) { return metresFrom(airport, 180, c.speed * 1852.0 / 3600.0 * seconds); };
    LiveAircraft& ac =
        addActive(hexid, 301, {pointAt(ahead(c.inventedAhead), c.altitude, c.speed, now + 500, 180)}, c.state);
    // The stream's single point lies ahead, so the aircraft is put at the airport, the origin of
    // all distances in the case.
    ac.position.latitude = airport.lat;
    ac.position.longitude = airport.lon;
    ac.takeOffPhase = c.altitude == 0.0;
    // Marks the stream as invented. The first real report has to bring this back to 0, otherwise
    // the aircraft would still count as extending.
    ac.extensionBudget = 7;
    // Reports come 30 s before they are due.
    gf_decodeExisting(ac, pointAt(ahead(c.reportAhead), c.altitude, c.speed, now + 3000, 180));
    ASSERT_EQ(ac.extensionBudget, 0);
    g_trafficTick.store(now + 1);
    const LatLon before{ac.position.latitude, ac.position.longitude};
    gf_updateLiveAc(ac);
    // The distance covered in one tick, scaled to an hour: 100 ticks a second times 3600 seconds
    // is 360000.
    const double knots = gf_distanceNm(before, {ac.position.latitude, ac.position.longitude}) * 360000.0;
    // The wide band allows for smoothing of the speed, yet excludes the crawl that the late due
    // time would cause.
    EXPECT_GT(knots, 0.5 * c.speed);
    EXPECT_LT(knots, 1.5 * c.speed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtensionEndTest,
                         ::testing::Values(ExtensionEndCase{"ClimbingOut", FlightState::flying, 1500, 160, 5, 6},
                                           ExtensionEndCase{"JustLiftedOff", FlightState::take_off, 300, 150, 5, 5.5},
                                           ExtensionEndCase{"TakeOffRoll", FlightState::taxi, 0, 100, 2, 3}));

TEST_F(NewPointsTest, PushedBackAircraftStartsToTaxiOnlyWhenClearlyAway) {
    LiveAircraft& ac = addActive(hexid, 301, {pointAt(airport, 0, 0, 0)}, FlightState::pushed_back);
    ac.halfSpan = 0.01;
    // Larger than the first report's 0.05 NM, so that report does not count as moving away. The
    // second, at 0.07 NM, can pass only if the first has replaced this value with its own
    // distance.
    ac.startDistance = 900.0;
    gf_decodeExisting(ac, pointAt(metresFrom(airport, 0, 0.05 * 1852.0), 0, 5, 500));
    EXPECT_EQ(ac.flightState, FlightState::pushed_back) << "0.05 NM is not farther than the last, nor 0.06 NM";
    EXPECT_TRUE(ac.holding);
    gf_decodeExisting(ac, pointAt(metresFrom(airport, 0, 0.07 * 1852.0), 0, 5, 600));
    EXPECT_EQ(ac.flightState, FlightState::taxi);
    EXPECT_FALSE(ac.holding);
    // The starting point and the second report. The first report, received while the aircraft held
    // its place, left no point behind.
    EXPECT_EQ(ac.stream.size(), 2u);
}

// How far a report may lie from the stand depends on how the aircraft got there. One that drove in
// ignores 150 m and leaves at 190 m, one created on the stand is removed at 250 m, and one still
// parking goes back to taxiing at 100 m.
TEST_F(NewPointsTest, ParkedAircraftKeepsItsStandLeavesItOrVanishes) {
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // the checks would miss what happens to the aircraft in the list.
    const auto parked = [](FlightState previous) -> LiveAircraft& {
        LiveAircraft& ac = addActive(hexid, 301, {pointAt(airport, 0, 0, 0)}, FlightState::parked);
        ac.previousFlightState = previous;
        ac.standId = 4;
        ac.standPlace = {airport.lat, airport.lon, 0.0};
        return ac;
    };
    LiveAircraft& drove = parked(FlightState::parking);
    gf_decodeExisting(drove, pointAt(metresFrom(airport, 90, 150), 0, 3, 500));
    EXPECT_EQ(drove.stream.size(), 1u) << "150 m is within 170 m for an aircraft that drove there";
    gf_decodeExisting(drove, pointAt(metresFrom(airport, 90, 190), 0, 3, 600));
    EXPECT_TRUE(drove.leavingStand);
    EXPECT_EQ(drove.stream.size(), 2u);
    // Makes room for the next aircraft with the same address. References taken before this are no
    // longer valid.
    liveAircraftList.clear();
    LiveAircraft& born = parked(FlightState::birth);
    gf_decodeExisting(born, pointAt(metresFrom(airport, 90, 250), 0, 3, 500));
    EXPECT_EQ(born.simState, SimState::removingfromsim) << "vanished from its stand to far away";
    liveAircraftList.clear();
    LiveAircraft& parking = addActive(hexid, 302, {pointAt(airport, 0, 3, 0)}, FlightState::parking);
    parking.previousFlightState = FlightState::taxi;
    parking.standPlace = {airport.lat, airport.lon, 0.0};
    gf_decodeExisting(parking, pointAt(metresFrom(airport, 90, 100), 0, 3, 500));
    EXPECT_EQ(parking.flightState, FlightState::taxi);
}

TEST_F(NewPointsTest, HeavyLeavingSoonAfterLandingIsTowed) {
    // The two values lie on either side of the time limit for a tow: 50 minutes after parking
    // still counts as soon, 70 does not.
    for (const auto& [minutes, towed] : {std::pair{50, true}, std::pair{70, false}}) {
        liveAircraftList.clear();
        const std::int32_t now = gf_trafficTickNow();
        // The invented point a week after it parked `minutes` ago.
        LiveAircraft& ac = addActive(hexid, 301, {pointAt(airport, 0, 0, now - minutes * 6000 + 60480000)},
                                     FlightState::parked, AircraftCategory::Heavy);
        // The stay is worked out from the invented point: its due tick minus the week of 60480000
        // ticks gives the moment of parking. The aircraft must have driven in after a landing to
        // be considered for a tow.
        ac.previousFlightState = FlightState::parking;
        ac.standPlace = {airport.lat, airport.lon, 0.0};
        ac.arrivedByLanding = true;
        ac.extensionBudget = 1;
        ac.maxStandDistance = 0.001;
        gf_decodeExisting(ac, pointAt(metresFrom(airport, 90, 190), 0, 5, now + 100));
        EXPECT_EQ(ac.towed, towed) << minutes << " minutes";
        // Cleared in both rounds, towed or not, so that a later departure is not judged by the
        // same landing again.
        EXPECT_FALSE(ac.arrivedByLanding);
        // The real report ends the invented week on the stand.
        EXPECT_EQ(ac.extensionBudget, 0);
    }
}

}  // namespace
