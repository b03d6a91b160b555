// An approach from 12 NM to the touchdown on the park airport's runway, and a take-off from the
// roll to the climb-out: configurations, flare stages, touchdown and rotation tick by tick; and
// the recorded hour's departure, whose speed never surges.
#include "simlink/sim_ids.h"
#include "traffic/engine_fixture.h"
#include "traffic/recorded_departure.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace engine_testing;

constexpr double field = fieldElevationFt;

RouteGenerator approachRoute() {
    return RouteGenerator(RouteAircraft{}, {{onRunwayLine(-12.0), 170.0, field + 3800.0},
                                            {onRunwayLine(-4.0), 150.0, field + 1270.0},
                                            {onRunwayLine(0.0), 140.0, field + 50.0},
                                            {onRunwayLine(0.25), 135.0, field, true},
                                            {onRunwayLine(0.9), 60.0, field, true},
                                            {onRunwayLine(1.2), 20.0, field, true},
                                            {onRunwayLine(1.25), 0.0, field, true}});
}

// Lined up on runway 06 for 45 s, then the roll, lift-off at 0.55 NM and the climb-out.
RouteGenerator takeOffRoute() {
    return RouteGenerator(departingAircraft(), {{onRunwayLine(0.0), 20.0, field, true, 45.0},
                                                {onRunwayLine(0.55), 150.0, field, true},
                                                {onRunwayLine(0.9), 160.0, field + 300.0},
                                                {onRunwayLine(2.5), 180.0, field + 1500.0},
                                                {onRunwayLine(6.0), 200.0, field + 3500.0}});
}

class LandingTakeOffTest : public EngineTest {
protected:
    void SetUp() override { setParkAirport(); }
};

TEST_F(LandingTakeOffTest, ApproachFlaresInStagesAndTouchesDownWithSpoilersAndThrottles) {
    startSim();
    schedule(approachRoute());
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 6000));
    ASSERT_TRUE(runUntil([&] { return live(hexid)->approach; }, 40000));
    EXPECT_LE(gf_distanceNm({live(hexid)->position.latitude, live(hexid)->position.longitude}, airport), 10.0);
    EXPECT_LE(live(hexid)->heightAboveGround, 2050.0);
    runTicks(5);
    {
        const auto object = simObject("KLM1234");
        ASSERT_TRUE(object);
        EXPECT_NEAR(object->flapsPercent, 100.0, 0.01) << "flaps 3";
        EXPECT_TRUE(object->gearDown);
        EXPECT_NEAR(object->throttlePercent, 4914 * 100.0 / 16383, 0.01) << "throttle 1";
    }
    ASSERT_TRUE(runUntil([&] { return live(hexid)->onGround; }, 40000));
    std::vector<std::int32_t> stages;
    for (const Sample& s : history(hexid))
        if (stages.empty() || stages.back() != s.flareStage) stages.push_back(s.flareStage);
    EXPECT_EQ(stages, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    const LiveAircraft& ac = *live(hexid);
    EXPECT_TRUE(ac.landingRoll);
    EXPECT_TRUE(ac.arrivedByLanding);
    EXPECT_FALSE(ac.approach);
    EXPECT_FALSE(fastPollFlag);
    runTicks(5);
    const auto object = simObject("KLM1234");
    ASSERT_TRUE(object);
    EXPECT_NEAR(object->spoilersPercent, 100.0, 0.01);
    EXPECT_NEAR(object->throttlePercent, 100.0, 0.01) << "levers forward: no FSLTL livery";
    EXPECT_NEAR(object->altitudeFt - field, 7.5, 2.0) << "on its wheels";
    EXPECT_EQ(violations, std::vector<std::string>{});
}

TEST_F(LandingTakeOffTest, TakeOffRotatesClimbsGentlyAndFliesAt800FeetAboveGround) {
    startSim();
    schedule(takeOffRoute());
    const std::uint32_t hexid = departingAircraft().hexid;
    // Standing still off any stand it is not created; once its points move it is, taxiing.
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 12000));
    EXPECT_EQ(live(hexid)->flightState, FlightState::taxi);
    ASSERT_TRUE(runUntil([&] { return live(hexid)->takeOffPhase; }, 10000));
    runTicks(5);
    {
        const auto object = simObject("TRA5678");
        ASSERT_TRUE(object);
        EXPECT_NEAR(object->flapsPercent, 3072 * 100.0 / 16383, 0.01) << "flaps 1";
        EXPECT_EQ(object->lights & simhost::lightCabin, 0);
        EXPECT_NE(object->lights & simhost::lightLanding, 0);
    }
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::take_off; }, 10000));
    const std::int32_t rotation = gf_trafficTickNow();
    const LiveAircraft& ac = *live(hexid);
    const std::int32_t rotationTicks = ac.rotationTicks;
    ASSERT_TRUE(runUntil([&] { return live(hexid)->flightState == FlightState::flying; }, 20000));
    const std::int32_t flying = gf_trafficTickNow();
    EXPECT_GE(live(hexid)->heightAboveGround, 800.0);
    EXPECT_GE(flying - rotation, rotationTicks + 300);
    // Altitude gained per tick after the wheels left, as a part of the segment's climb step: a
    // tenth, a fifth, a half, then the full step.
    std::map<std::int32_t, double> climb;
    double previous = 0.0;
    for (const Sample& s : history(hexid)) {
        const std::int32_t after = s.tick - rotation - rotationTicks;
        if (after >= 1 && after < 400 && s.altitudeStep > 0.0)
            climb[after] = (s.position.altitude - previous) / s.altitudeStep;
        previous = s.position.altitude;
    }
    EXPECT_NEAR(climb[50], 0.1, 1e-6);
    EXPECT_NEAR(climb[150], 0.2, 1e-6);
    EXPECT_NEAR(climb[250], 0.5, 1e-6);
    EXPECT_NEAR(climb[350], 1.0, 1e-6);
    runTicks(5);
    const auto object = simObject("TRA5678");
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->gearDown);
    EXPECT_NEAR(object->throttlePercent, 11468 * 100.0 / 16383, 0.01) << "throttle 3";
    EXPECT_EQ(violations, std::vector<std::string>{});
}

// Seconds in which the aircraft moved more than half as fast again as in the seconds before
// (speeds below 30 kt count as 30): what a viewer sees as a surge.
std::vector<std::string> speedJumps(const std::vector<Sample>& history) {
    constexpr std::size_t ticksPerSecond = 100;
    std::vector<double> knots;
    std::vector<std::string> jumps;
    for (std::size_t i = ticksPerSecond; i < history.size(); i += ticksPerSecond) {
        const Sample& a = history[i - ticksPerSecond];
        const Sample& b = history[i];
        if (a.simState != SimState::active || b.simState != SimState::active) continue;
        const double speed =
            gf_distanceNm({a.position.latitude, a.position.longitude}, {b.position.latitude, b.position.longitude}) *
            3600.0;
        double recent = 30.0;
        for (std::size_t k = knots.size() >= 3 ? knots.size() - 3 : 0; k < knots.size(); ++k)
            recent = std::max(recent, knots[k]);
        if (!knots.empty() && speed > 1.5 * recent)
            jumps.push_back(fmt::format("tick {}: {:.0f} kt after {:.0f} kt, {:.0f} ft above ground, {}", b.tick, speed,
                                        recent, b.heightAboveGround, gf_flightStateName(b.flightState)));
        knots.push_back(speed);
    }
    return jumps;
}

// The recorded hour's departure from runway 18L, field elevation -11 ft.
class RecordedDepartureTest : public EngineTest {
protected:
    void SetUp() override {
        groundFt = -11.0;
        setParkAirport(airport, -11.0);
    }
};

TEST_F(RecordedDepartureTest, SpeedNeverSurgesFromTheRollThroughTheClimbOut) {
    startSim();
    std::vector<RouteLine> feed;
    for (const auto& [offset, text] : recordedDepartureLines) {
        RouteLine line;
        line.offset = offset;
        line.text = std::string(text);
        feed.push_back(line);
    }
    schedule(feed);
    const std::uint32_t hexid = recordedDepartureHexid;
    // After its last stop the aircraft keeps up with its reports and flies points it invents
    // between them, from the roll to well into the climb.
    ASSERT_TRUE(runUntil(
        [&] {
            return live(hexid) && live(hexid)->flightState == FlightState::flying &&
                   live(hexid)->heightAboveGround > 2000.0;
        },
        45000));
    EXPECT_GE(firstTickIn(hexid, FlightState::take_off), 0);
    EXPECT_EQ(speedJumps(history(hexid)), std::vector<std::string>{});
    EXPECT_EQ(violations, std::vector<std::string>{});
}

}  // namespace
