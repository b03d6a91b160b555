// Irregular reports: noise, gaps, speed and position jumps, repeated and out-of-order time
// stamps. The aircraft flies on smoothly with the invariants holding on every tick.
#include "traffic/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Eastward at 9000 ft and 280 kt, passing 5 NM south of the user, 40 NM in all.
RouteGenerator eastward(RouteOptions options) {
    // At bearings 240 and 120, both ends lie about 10 NM south of the user and 17.3 NM to either
    // side, which makes the leg about 34.6 NM. At 280 kt that takes roughly 445 s, so disturbances
    // at 200 or 300 s fall well inside the flight.
    const LatLon from = gf_destinationPoint(userStand, 240.0 * degreesToRadians, 20.0 * feetPerNm);
    const LatLon to = gf_destinationPoint(userStand, 120.0 * degreesToRadians, 20.0 * feetPerNm);
    return RouteGenerator(RouteAircraft{}, {{from, 280.0, 9000.0}, {to, 280.0, 9000.0}}, options);
}

struct IrregularCase {
    const char* name;
    RouteOptions options;
};
void PrintTo(const IrregularCase& c, std::ostream* os) { *os << c.name; }

RouteOptions with(const std::function<void(RouteOptions&)>& change) {
    RouteOptions options;
    // Set before the change is applied, so a case could still override the interval.
    options.intervalSeconds = 4.0;
    change(options);
    return options;
}

class IrregularReportsTest : public EngineTest, public ::testing::WithParamInterface<IrregularCase> {};

TEST_P(IrregularReportsTest, AircraftFliesOnSmoothly) {
    startSim();
    schedule(eastward(GetParam().options));
    // The generator was built from a default RouteAircraft too, so both have the same hexid.
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 6000));
    // The result is left unchecked on purpose: the run ends when the aircraft leaves the active
    // state or the list, and the tick count below judges whether that came too early.
    runUntil([&] { return live(hexid) == nullptr || live(hexid)->simState != SimState::active; }, 60000);
    std::int32_t activeTicks = 0;
    // Counted from the recorded samples, because the aircraft itself may be gone by now.
    for (const Sample& s : history(hexid)) activeTicks += s.simState == SimState::active ? 1 : 0;
    // At 100 ticks a second this is 400 s of the roughly 445 s the route lasts, leaving room for
    // the buffering at the start.
    EXPECT_GT(activeTicks, 40000) << "flown to the end of its route";
    // Comparing with an empty list makes a failure print the violations themselves.
    EXPECT_EQ(violations, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IrregularReportsTest,
    ::testing::Values(IrregularCase{"Noise", with([](RouteOptions& o) {
                                        o.positionNoiseMetres = 30.0;
                                        o.altitudeNoiseFt = 40.0;
                                        o.speedNoiseKt = 4.0;
                                    })},
                      IrregularCase{"Gaps", with([](RouteOptions& o) {
                                        // Spans of 25 and 40 s, against reports every 4 s.
                                        o.gaps = {{100.0, 125.0}, {300.0, 340.0}};
                                    })},
                      IrregularCase{"SpeedJump", with([](RouteOptions& o) {
                                        o.jumps = {{200.0, 0.0, 0.0, false, 10.0}};
                                    })},
                      IrregularCase{"PositionGlitch", with([](RouteOptions& o) {
                                        o.jumps = {{200.0, 2000.0, 0.0, false, 1.0}};
                                    })},
                      IrregularCase{"PositionShift", with([](RouteOptions& o) {
                                        o.jumps = {{200.0, 0.0, 3000.0, true, 1.0}};
                                    })},
                      IrregularCase{"RepeatedStamps", with([](RouteOptions& o) { o.repeatTimestampEvery = 3; })},
                      IrregularCase{"OutOfOrderStamps", with([](RouteOptions& o) { o.swapEvery = 5; })}));

}  // namespace
