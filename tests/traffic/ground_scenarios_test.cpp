// Live aircraft on the ground, tick by tick against the in-process simulator: a landing that rolls
// out, turns off the runway, taxies and parks on a stand; pushbacks (straight and turning) and a
// pull-out to the take-off; two aircraft for one stand; static aircraft making way; and identity
// changes with and without GUID_CHANGES.
#include "airportparking/learned_updates.h"
#include "foundation/settings_catalogue.h"
#include "traffic/angles.h"
#include "traffic/engine_fixture.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

constexpr double field = fieldElevationFt;

// The apron north of runway 06: a taxiway leaves the runway 1.3 NM past its threshold toward 330
// degrees, turns onto a lane along the runway (060), from which the stands E4 to E6 face 330.
const LatLon exitCorner = onRunwayLine(1.3);
const LatLon laneStart = metresFrom(exitCorner, 330.0, 250.0);
LatLon laneAt(double metres) { return metresFrom(laneStart, 60.0, metres); }
LatLon standSpot(int k) { return metresFrom(laneAt(200.0 + 70.0 * k), 330.0, 70.0); }

std::vector<Stand> apron() {
    std::vector<Stand> stands;
    for (int k = 4; k <= 6; ++k) {
        const LatLon at = standSpot(k - 4);
        stands.push_back(
            Stand("E" + std::to_string(k), {}, {at.lat, at.lon, 330.0 * degreesToRadians}, 25.0, 0, false, false, false));
    }
    return stands;
}

class GroundScenarioTest : public EngineTest {
protected:
    void SetUp() override {
        setParkAirport();
        installStands(apron());
        setNow(3, 20);
    }

    const Stand& stand(const std::string& name) {
        for (const Stand& s : standTable.stands)
            if (s.name == name) return s;
        throw std::out_of_range(name);
    }

    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

// From 6 NM out to the stand E5: roll-out, runway exit, taxiway, lane, into the stand.
std::vector<RouteCorner> landingToStand(const LatLon& standAt) {
    const LatLon before = metresFrom(standAt, 150.0, 25.0);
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
    const double touchdownHeading = live(hexid)->touchdownHeading;
    ASSERT_TRUE(runUntil([&] { return !live(hexid)->landingRoll; }, 12000));
    EXPECT_GE(gf_angleApartDeg(live(hexid)->position.heading, touchdownHeading), 15.0);
    EXPECT_EQ(live(hexid)->flapsIndex, 0) << "off the runway";
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::parking; }, 20000));
    EXPECT_EQ(live(hexid)->standId, e5.number);
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::parked; }, 6000));
    const LiveAircraft& ac = *live(hexid);
    EXPECT_LE(gf_distanceNm({ac.position.latitude, ac.position.longitude}, placeOf(e5)) * 1852.0, 2.0);
    EXPECT_LE(gf_angleApartDeg(ac.position.heading, e5.heading), 3.0);
    EXPECT_TRUE(e5.liveOccupied);
    ASSERT_FALSE(e5.options.empty()) << "the stay is learned on arrival";
    EXPECT_EQ(e5.options[0].reg, "PH-BXA");
    EXPECT_EQ(e5.options[0].day, 3);
    EXPECT_TRUE(e5.options[0].hh.test(20));
    EXPECT_TRUE(logHas("E5      : KLM1234  arrived at stand"));
    runTicks(300);
    const auto object = simObject("KLM1234");
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->engines) << "parked";
    EXPECT_LE(gf_distanceNm({object->latitude, object->longitude}, placeOf(e5)) * 1852.0, 2.0);
    EXPECT_EQ(violations, std::vector<std::string>{});
}

}  // namespace
