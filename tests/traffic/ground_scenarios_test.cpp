// Live aircraft on the ground, tick by tick against the in-process simulator: a landing that rolls
// out, turns off the runway, taxies and parks on a stand; pushbacks (straight and turning) and a
// pull-out to the take-off; two aircraft for one stand; static aircraft making way; and identity
// changes with and without GUID_CHANGES.
#include "aircraftdata/code_pools.h"
#include "airportparking/learned_updates.h"
#include "foundation/settings_catalogue.h"
#include "simlink/user_aircraft.h"
#include "support/case_name.h"
#include "traffic/angles.h"
#include "traffic/engine_fixture.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Route altitudes are in feet above sea level, written below as this elevation plus a height.
constexpr double field = fieldElevationFt;

// The apron north of runway 06: a taxiway leaves the runway 1.3 NM past its threshold toward 330
// degrees, turns onto a lane along the runway (060), from which the stands E4 to E6 face 330.
const LatLon exitCorner = onRunwayLine(1.3);
// The lane's zero: laneAt counts metres along 060 from here.
const LatLon laneStart = metresFrom(exitCorner, 330.0, 250.0);
LatLon laneAt(double metres) { return metresFrom(laneStart, 60.0, metres); }
// The stands lie 70 m apart and 70 m off the lane, so k = 1, which is E5, is 270 m along it.
LatLon standSpot(int k) { return metresFrom(laneAt(200.0 + 70.0 * k), 330.0, 70.0); }

// G1, farther along the lane, faces the lane: aircraft pull out of it.
const LatLon pullOutStand = metresFrom(laneAt(500.0), 330.0, 50.0);

// Stand headings are in radians, those given to metresFrom in degrees. The name runs from 4 to 6
// while standSpot counts from 0, hence k - 4.
std::vector<Stand> apron() {
    std::vector<Stand> stands;
    for (int k = 4; k <= 6; ++k) {
        const LatLon at = standSpot(k - 4);
        stands.push_back(Stand("E" + std::to_string(k), {}, {at.lat, at.lon, 330.0 * degreesToRadians}, 25.0, 0, false,
                               false, false));
    }
    // Faces 150 degrees, the reverse of the E stands, so its nose points at the lane 50 m away and
    // no pushback is needed.
    stands.push_back(
        Stand("G1", {}, {pullOutStand.lat, pullOutStand.lon, 150.0 * degreesToRadians}, 25.0, 0, false, false, false));
    return stands;
}

// From the lane back along the taxiway onto runway 06 at the exit, and the take-off.
std::vector<RouteCorner> toTheRunway(const LatLon& onLane) {
    // A corner holds place, speed in knots, altitude, on-ground flag, seconds to wait there and
    // whether the aircraft moves tail first. The exit comes twice: once to wait 20 s, then from
    // the same spot at 20 kt to begin the take-off run.
    return {{onLane, 12.0, field, true},
            {laneStart, 12.0, field, true},
            {exitCorner, 8.0, field, true, 20.0},
            {exitCorner, 20.0, field, true},
            {metresFrom(exitCorner, 60.0, 0.55 * 1852.0), 150.0, field, true},
            {metresFrom(exitCorner, 60.0, 0.9 * 1852.0), 160.0, field + 300.0},
            {metresFrom(exitCorner, 60.0, 2.5 * 1852.0), 180.0, field + 1500.0},
            {metresFrom(exitCorner, 60.0, 6.0 * 1852.0), 200.0, field + 3500.0}};
}

// Parked on E4 for two minutes, pushed back tail first to the lane (turning to face 240 degrees
// when `turning`), then to the runway and away.
std::vector<RouteCorner> pushbackFromE4(bool turning) {
    const LatLon stand = standSpot(0);
    // 55 m of the 70 m between stand and lane.
    const LatLon straightEnd = metresFrom(stand, 150.0, 55.0);
    // Turning, the tail swings 25 m toward 060, which leaves the nose at 240, the way back to the
    // taxiway.
    const LatLon onLane = turning ? metresFrom(straightEnd, 60.0, 25.0) : straightEnd;
    // The stand is listed twice: the first corner holds the wait of 120 s, the second starts the
    // tail-first movement from the same place.
    std::vector<RouteCorner> route{{stand, 0.0, field, true, 120.0}, {stand, 3.0, field, true, 0.0, true}};
    if (turning) route.push_back({straightEnd, 3.0, field, true, 0.0, true});
    route.push_back({onLane, 0.0, field, true, 30.0});
    // The taxi begins 30 m ahead of the nose at 240 degrees, after a wait of 30 s at the end of
    // the pushback.
    for (const RouteCorner& c : toTheRunway(metresFrom(onLane, 240.0, 30.0))) route.push_back(c);
    return route;
}

// Parked on G1 facing the lane for two minutes, then forward onto the lane and away.
std::vector<RouteCorner> pullOutFromG1() {
    std::vector<RouteCorner> route{{pullOutStand, 0.0, field, true, 120.0},
                                   {pullOutStand, 5.0, field, true},
                                   {metresFrom(pullOutStand, 150.0, 40.0), 8.0, field, true}};
    // Joins the lane at its 460 m mark, 40 m back toward the taxiway from the point opposite G1.
    for (const RouteCorner& c : toTheRunway(metresFrom(laneAt(500.0), 240.0, 40.0))) route.push_back(c);
    return route;
}

// Sets up airport, stands and clock, but leaves startSim to the tests, so that they can first
// change settings or install other stands.
class GroundScenarioTest : public EngineTest {
protected:
    void SetUp() override {
        setParkAirport();
        installStands(apron());
        // Day 3, hour 20: the landing test expects these two values in the stay it finds learned.
        setNow(3, 20);
    }

    // Returns the entry of the table itself, so a reference taken once shows later changes such as
    // liveOccupied. Take it after the last installStands, which sets up the table anew. An unknown
    // name throws and fails the test.
    const Stand& stand(const std::string& name) {
        for (const Stand& s : standTable.stands)
            if (s.name == name) return s;
        throw std::out_of_range(name);
    }

    // Looks for a plain substring, so the padding blanks of the log's columns have to match
    // exactly.
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

// From 6 NM out to the stand E5: roll-out, runway exit, taxiway, lane, into the stand.
std::vector<RouteCorner> landingToStand(const LatLon& standAt) {
    const LatLon before = metresFrom(standAt, 150.0, 25.0);
    // 70 m in front of the stand is the point of the lane opposite it, where the aircraft turns
    // in.
    const LatLon turnIn = metresFrom(standAt, 150.0, 70.0);
    return {{onRunwayLine(-6.0), 160.0, field + 1900.0},
            {onRunwayLine(-2.0), 145.0, field + 640.0},
            {onRunwayLine(0.0), 140.0, field + 50.0},
            {onRunwayLine(0.25), 135.0, field, true},
            {onRunwayLine(0.9), 60.0, field, true},
            {onRunwayLine(1.2), 20.0, field, true},
            {exitCorner, 15.0, field, true},
            {laneStart, 15.0, field, true},
            {turnIn, 10.0, field, true},
            {before, 5.0, field, true},
            {standAt, 0.0, field, true, 900.0},
            {standAt, 0.0, field, true}};
}

TEST_F(GroundScenarioTest, ALandingRollsOutTaxiesAndParksOnAStand) {
    startSim();
    const Stand& e5 = stand("E5");
    schedule(RouteGenerator(RouteAircraft{}, landingToStand(placeOf(e5))));
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->landingRoll; }, 30000));
    // Kept from the moment of touchdown, to measure the turn once the roll is over.
    const double touchdownHeading = live(hexid)->touchdownHeading;
    ASSERT_TRUE(runUntil([&] { return !live(hexid)->landingRoll; }, 12000));
    // The roll ends by turning off: the nose has to be at least 15 degrees away from the touchdown
    // heading.
    EXPECT_GE(gf_angleApartDeg(live(hexid)->position.heading, touchdownHeading), 15.0);
    EXPECT_EQ(live(hexid)->flapsIndex, 0) << "off the runway";
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::parking; }, 20000));
    EXPECT_EQ(live(hexid)->standId, e5.number);
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::parked; }, 6000));
    // From here the checks cover three places: the engine's aircraft, the stand with its learned
    // stay, and finally the object in the simulator.
    const LiveAircraft& ac = *live(hexid);
    EXPECT_LE(gf_distanceNm({ac.position.latitude, ac.position.longitude}, placeOf(e5)) * 1852.0, 2.0);
    EXPECT_LE(gf_angleApartDeg(ac.position.heading, e5.heading), 3.0);
    EXPECT_TRUE(e5.liveOccupied);
    ASSERT_FALSE(e5.options.empty()) << "the stay is learned on arrival";
    EXPECT_EQ(e5.options[0].reg, "PH-BXA");
    EXPECT_EQ(e5.options[0].day, 3);
    EXPECT_TRUE(e5.options[0].hh.test(20));
    EXPECT_TRUE(logHas("E5      : KLM1234  arrived at stand"));
    // Gives the simulator's object time to follow before its engines and position are read.
    runTicks(300);
    const auto object = simObject("KLM1234");
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->engines) << "parked";
    EXPECT_LE(gf_distanceNm({object->latitude, object->longitude}, placeOf(e5)) * 1852.0, 2.0);
    EXPECT_EQ(violations, std::vector<std::string>{});
}

TEST_F(GroundScenarioTest, TheUsersStandIsNamedAndNoAircraftIsBornParkedOnIt) {
    settings::COLLISION_USER_GND.value = false;
    std::vector<Stand> stands = apron();
    // Placed exactly where the user is, because the name comes from looking up the user's position
    // in the stand table.
    stands.push_back(
        Stand("U1", {}, {userStand.lat, userStand.lon, 90.0 * degreesToRadians}, 25.0, 0, false, false, false));
    installStands(std::move(stands));
    startSim();
    // The simulator link names the user's stand from its state replies, through the stand table.
    ASSERT_TRUE(runUntil([] { return gf_userStandName() == "U1"; }, 300));
    const RouteAircraft onUserStand = departingAircraft();
    // The reports wait 60 s on the stand before moving. On a free stand such a wait gives an
    // aircraft created as parked, as the departure test shows; here it appears only when taxiing.
    schedule(RouteGenerator(onUserStand, {{userStand, 0.0, field, true, 60.0},
                                          {userStand, 8.0, field, true},
                                          {metresFrom(userStand, 90.0, 300.0), 12.0, field, true}}));
    ASSERT_TRUE(runUntil(
        [&] { return live(onUserStand.hexid) && live(onUserStand.hexid)->simState == SimState::active; }, 20000));
    EXPECT_EQ(live(onUserStand.hexid)->flightState, FlightState::taxi) << "created once it moved";
    // -1 means that the history holds no sample in that state.
    EXPECT_EQ(firstTickIn(onUserStand.hexid, FlightState::parked), -1);
    EXPECT_FALSE(stand("U1").liveOccupied);
    EXPECT_FALSE(logHas("TRA5678  parks"));
    EXPECT_EQ(violations, std::vector<std::string>{});
}

// The stand's name also selects the checks: G1 stands for a pull-out, any other name for a
// pushback.
struct DepartureCase {
    const char* name;
    std::vector<RouteCorner> route;
    bool straightOnly;
    const char* standName;
    double headingAfterDeg;  // pointing after the pushback or pull-out
};
void PrintTo(const DepartureCase& c, std::ostream* os) { *os << c.name; }

class DepartureTest : public GroundScenarioTest, public ::testing::WithParamInterface<DepartureCase> {};

TEST_P(DepartureTest, LeavesTheStandAndTakesOff) {
    const DepartureCase& c = GetParam();
    settings::STRAIGHT_PBS_ONLY.value = c.straightOnly;
    startSim();
    schedule(RouteGenerator(departingAircraft(), c.route));
    const std::uint32_t hexid = departingAircraft().hexid;
    // Holds on to the stand itself, because its occupancy and learned stays are checked again
    // after the aircraft has left.
    const Stand& parkedOn = stand(c.standName);
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 6000));
    EXPECT_EQ(live(hexid)->flightState, FlightState::parked) << "created on its stand";
    EXPECT_EQ(live(hexid)->standId, parkedOn.number);
    EXPECT_TRUE(parkedOn.liveOccupied);
    // One side is a std::string so that the text is compared and not two pointers.
    const bool pushback = c.standName != std::string("G1");
    // A pushback ends in a waiting state of its own, while a pull-out goes over to taxi at once.
    const FlightState leaving = pushback ? FlightState::pushed_back : FlightState::taxi;
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == leaving; }, 20000));
    if (pushback) {
        // Tail first: it moved against its nose.
        const auto& samples = history(hexid);
        // The first sample in pushing_back gives the place where the movement began.
        const auto start = std::find_if(samples.begin(), samples.end(),
                                        [](const Sample& s) { return s.flightState == FlightState::pushing_back; });
        ASSERT_NE(start, samples.end());
        const AircraftPosition& from = start->position;
        const AircraftPosition& to = live(hexid)->position;
        const double moved = gf_bearingRad({from.latitude, from.longitude}, {to.latitude, to.longitude});
        // Straight back is 150 degrees against a heading of 330, 180 apart. With the turn, 55 m at
        // 150 and 25 m at 060 add up to a bearing of about 126, still some 156 apart, so 120
        // admits both.
        EXPECT_GE(gf_angleApartDeg(moved, parkedOn.heading), 120.0);
        // The pushed-back aircraft waits, engines running, for its taxi.
        runTicks(100);
        EXPECT_EQ(live(hexid)->flightState, FlightState::pushed_back);
    } else {
        EXPECT_TRUE(logHas("G1      : TRA5678  pulling out"));
        // A pull-out has no waiting state, so it gets some ticks to move before its heading is
        // checked.
        runTicks(600);
    }
    EXPECT_LE(gf_angleApartDeg(live(hexid)->position.heading, c.headingAfterDeg * degreesToRadians), 20.0)
        << live(hexid)->position.heading * radiansToDegrees;
    // The stand is free again as soon as the aircraft is off it, well before the take-off.
    EXPECT_FALSE(parkedOn.liveOccupied);
    ASSERT_FALSE(parkedOn.options.empty());
    EXPECT_TRUE(parkedOn.options.back().cpl) << "the stay is learned as it leaves";
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::take_off; }, 40000));
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::flying; }, 20000));
    // Searches the whole history, since a brief spell of parking during the taxi would be gone by
    // now.
    EXPECT_EQ(std::count_if(history(hexid).begin(), history(hexid).end(),
                            [](const Sample& s) { return s.flightState == FlightState::parking; }),
              0)
        << "a departing aircraft looks for no stand";
    EXPECT_EQ(violations, std::vector<std::string>{});
}

// The expected heading is the stand's own 330 after a straight pushback, 240 after the turn onto
// the lane, and G1's own 150 when pulling out.
INSTANTIATE_TEST_SUITE_P(Cases, DepartureTest,
                         ::testing::Values(DepartureCase{"straight pushback", pushbackFromE4(false), true, "E4", 330.0},
                                           DepartureCase{"pushback turning to the lane", pushbackFromE4(true), false,
                                                         "E4", 240.0},
                                           DepartureCase{"pull out", pullOutFromG1(), false, "G1", 150.0}),
                         testing_support::CaseNameOf{});

// Along the lane toward E5 from the west (`fromEast` false) or the east, into the stand and stop.
// Slow at the end: a taxiing aircraft finds a stand within 20 m of where it stops.
std::vector<RouteCorner> taxiIntoE5(bool fromEast) {
    const LatLon e5 = standSpot(1);
    const LatLon turnIn = metresFrom(e5, 150.0, 70.0);
    // Both directions begin 250 m from the turn-in point, so two aircraft sent from either side
    // have equally far to go.
    const LatLon start = metresFrom(turnIn, fromEast ? 60.0 : 240.0, 250.0);
    return {{start, 12.0, field, true},
            {metresFrom(turnIn, fromEast ? 60.0 : 240.0, 40.0), 10.0, field, true},
            {metresFrom(e5, 150.0, 20.0), 4.0, field, true},
            {metresFrom(e5, 150.0, 8.0), 2.0, field, true},
            {e5, 0.0, field, true, 600.0},
            {e5, 0.0, field, true}};
}

TEST_F(GroundScenarioTest, OfTwoAircraftDrivingToOneStandTheSecondToArriveLeaves) {
    startSim();
    const RouteAircraft second = departingAircraft();
    RouteOptions later;
    // The routes are equally long and equally fast, so this start 3 s later makes the second
    // aircraft also the second to arrive, while both are still on their way to E5 together.
    later.startOffset = 3.0;
    schedule(RouteGenerator(RouteAircraft{}, taxiIntoE5(false)));
    schedule(RouteGenerator(second, taxiIntoE5(true), later));
    const std::uint32_t first = RouteAircraft{}.hexid;
    ASSERT_TRUE(
        runUntil([&] { return live(second.hexid) && live(second.hexid)->flightState == FlightState::parking; }, 20000));
    EXPECT_EQ(live(first)->flightState, FlightState::parking) << "both drive to E5 at the same time";
    // The loser is not sent to another stand but removed, and the winner must be parked by then.
    ASSERT_TRUE(runUntil([&] { return live(second.hexid) == nullptr; }, 6000));
    EXPECT_EQ(live(first)->flightState, FlightState::parked);
    EXPECT_TRUE(stand("E5").liveOccupied);
    EXPECT_TRUE(logHas("E5      : KLM1234  arrived at stand"));
    EXPECT_FALSE(logHas("TRA5678  arrived at stand"));
    // The engine has already dropped the aircraft; the simulator's object gets time to disappear
    // as well.
    runTicks(300);
    EXPECT_FALSE(simObject("TRA5678"));
    EXPECT_TRUE(simObject("KLM1234"));
    EXPECT_EQ(violations, std::vector<std::string>{});
}

TEST_F(GroundScenarioTest, StaticAircraftMakeWayForALiveOneTakingTheStand) {
    std::vector<Stand> stands = apron();
    const LatLon e5 = standSpot(1);
    // 20 m from E5 with radii of 25 m each, the two stands overlap, so an aircraft on E5 rules out
    // one on E5A.
    const LatLon next = metresFrom(e5, 60.0, 20.0);
    stands.push_back(Stand("E5A", {}, {next.lat, next.lon, 330.0 * degreesToRadians}, 25.0, 0, false, false, false));
    installStands(std::move(stands));
    startSim();
    // Two static aircraft, on E5 and on E5A next to it, created as the static parking does.
    for (const auto& [name, callsign] : {std::pair{"E5", "DLH400*"}, std::pair{"E5A", "DLH401*"}}) {
        AiAircraft& parked = addStatic(stand(name).number, stand(name), callsign, "", 0, SimState::adding2sim);
        // The list's size after adding gives ids 1 and 2. The add request below carries the same
        // id, which ties it to this entry.
        parked.id = static_cast<std::int32_t>(staticAircraftList.size());
        // No simulator object yet: the entry starts in adding2sim and has to become active through
        // the queue.
        parked.objectId = 0;
        parked.liveryTitle = installedTitles.front();
        AddRequest request;
        // The heading is 330.0 in degrees here, unlike the radians of the Stand constructor.
        request.initialPosition = {parked.standPlace.lat, parked.standPlace.lon, 0.0, 0.0, 0.0, 330.0, 1, 0};
        request.callsign = callsign;
        request.liveryTitle = parked.liveryTitle;
        request.id = static_cast<std::uint32_t>(parked.id);
        staticAddQueue.push_back(request);
    }
    // Both have to be in the simulator before the live aircraft starts, otherwise their removal
    // would prove nothing.
    ASSERT_TRUE(runUntil(
        [&] {
            return std::all_of(staticAircraftList.begin(), staticAircraftList.end(),
                               [](const AiAircraft& a) { return a.simState == SimState::active; });
        },
        2000));
    ASSERT_TRUE(simObject("DLH400*") && simObject("DLH401*"));
    schedule(RouteGenerator(RouteAircraft{}, taxiIntoE5(false)));
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->flightState == FlightState::parked; }, 20000));
    ASSERT_TRUE(runUntil([&] { return staticAircraftList.empty(); }, 1000));
    EXPECT_FALSE(simObject("DLH400*"));
    EXPECT_FALSE(simObject("DLH401*"));
    // The two lines differ: on the stand itself the static aircraft yields to the live one
    // directly, next to it because its stand is excluded by E5.
    EXPECT_TRUE(logHas("E5      : DLH400*   makes way for KLM1234 PH-BXA"));
    EXPECT_TRUE(logHas("E5A     : DLH401*  makes way for KLM1234 parking at excluded stand E5"));
    EXPECT_EQ(violations, std::vector<std::string>{});
}

// The parameter is the value of GUID_CHANGES.
class IdentityScenarioTest : public GroundScenarioTest, public ::testing::WithParamInterface<bool> {
protected:
    // Flies past at 5000 ft; from the 60th second its records name another flight, Transavia's
    // PH-HXA as TRA5678.
    void scheduleChange() {
        const LatLon from = gf_destinationPoint(userStand, 250.0 * degreesToRadians, 8.0 * 6076.12);
        const LatLon to = gf_destinationPoint(userStand, 100.0 * degreesToRadians, 12.0 * 6076.12);
        const std::vector<RouteCorner> corners{{from, 250.0, 5000.0}, {to, 250.0, 5000.0}};
        RouteOptions before;
        // Gaps are spans in seconds without reports. The first generator falls silent at 60 s,
        // just when the second begins; both follow the same corners under the same hexid, so the
        // engine sees one aircraft that changes its name.
        before.gaps = {{60.0, 1e9}};
        RouteOptions after;
        after.gaps = {{0.0, 60.0}};
        RouteAircraft other;
        other.callsign = "TRA5678";
        other.registration = "PH-HXA";
        schedule(RouteGenerator(RouteAircraft{}, corners, before));
        schedule(RouteGenerator(other, corners, after));
    }
};

TEST_P(IdentityScenarioTest, ANewIdentityRespawnsOnlyWithGuidChanges) {
    const bool respawns = GetParam();
    settings::GUID_CHANGES.value = respawns;
    startSim();
    scheduleChange();
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 6000));
    const std::uint32_t firstObject = live(hexid)->objectId;
    // The identity in the engine follows the reports with either setting; only the simulator's
    // object depends on it.
    ASSERT_TRUE(runUntil([&] { return live(hexid)->identity.callsign == "TRA5678"; }, 12000));
    // Compares the outcome of the wait with the setting. With it off, the wait has to run through
    // all 3000 ticks without a new object turning up.
    ASSERT_TRUE(
        runUntil([&] { return live(hexid)->simState == SimState::active && live(hexid)->objectId != firstObject; },
                 3000) == respawns);
    EXPECT_EQ(live(hexid)->identity.ids.airlineId, gf_internAirline("TRA"));
    EXPECT_EQ(logHas("TRA5678  PH-HXA  "), respawns) << "the respawn line";
    EXPECT_EQ(simObject("TRA5678").has_value(), respawns) << "the new object carries the new callsign";
    // Without a respawn the old object stays, still under its first callsign.
    EXPECT_EQ(simObject("KLM1234").has_value(), !respawns);
    EXPECT_EQ(live(hexid)->flightState, FlightState::flying);
    EXPECT_EQ(violations, std::vector<std::string>{});
}

// Names the two runs Off and On.
INSTANTIATE_TEST_SUITE_P(GuidChanges, IdentityScenarioTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
