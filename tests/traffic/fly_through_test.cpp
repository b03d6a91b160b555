// A fly-through at cruise: created in the air, configured once, flown smoothly, and removed
// after its invented points when its reports stop within range, at once beyond it.
#include "simlink/sim_ids.h"
#include "traffic/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

constexpr double feetPerNm = 6076.12;

// Flies eastward at FL350 and 450 kt past the user, from 30 NM west-south-west to `endNm` from
// the user east-south-east.
RouteGenerator cruise(double endNm, RouteOptions options = {}) {
    const LatLon from = gf_destinationPoint(userStand, 250.0 * degreesToRadians, 30.0 * feetPerNm);
    const LatLon to = gf_destinationPoint(userStand, 100.0 * degreesToRadians, endNm * feetPerNm);
    return RouteGenerator(RouteAircraft{}, {{from, 450.0, 35000.0}, {to, 450.0, 35000.0}}, options);
}

int eventsOf(Journal& journal, std::uint32_t objectId, std::uint32_t eventId) {
    int count = 0;
    for (const auto& call : journal.of(simconnect::CallKind::TransmitClientEvent))
        count += call.objectId == objectId && call.eventId == eventId ? 1 : 0;
    return count;
}

class FlyThroughTest : public EngineTest {};

TEST_F(FlyThroughTest, CruiserIsConfiguredOnceAndRemovedAfterItsInventedPoints) {
    startSim();
    schedule(cruise(30.0));
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 6000));
    const std::uint32_t objectId = live(hexid)->objectId;
    ASSERT_TRUE(runUntil([&] { return live(hexid) == nullptr || live(hexid)->simState != SimState::active; }, 80000));
    // Eight invented points of about 8 s each, one after the other, each slower than the one before.
    std::vector<std::int32_t> budgets;
    for (const Sample& s : history(hexid))
        if (s.extensionBudget != 0 && (budgets.empty() || budgets.back() != s.extensionBudget))
            budgets.push_back(s.extensionBudget);
    EXPECT_EQ(budgets, (std::vector<std::int32_t>{8, 7, 6, 5, 4, 3, 2, 1, -1}));
    runUntil([&] { return simObjects().empty(); }, 500);
    EXPECT_TRUE(simObjects().empty());
    EXPECT_EQ(eventsOf(*journal, objectId, sim_id::throttleSet), 1);
    EXPECT_EQ(eventsOf(*journal, objectId, sim_id::gearSet), 1);
    EXPECT_EQ(eventsOf(*journal, objectId, sim_id::flapsSet), 1);
    EXPECT_EQ(violations, std::vector<std::string>{});
}

TEST_F(FlyThroughTest, CruiserWhoseReportsStopBeyondRangeGoesAtOnce) {
    settings::RANGE.value = 40;
    startSim();
    schedule(cruise(39.75));
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 6000));
    ASSERT_TRUE(runUntil([&] { return live(hexid) == nullptr || live(hexid)->simState != SimState::active; }, 60000));
    for (const Sample& s : history(hexid)) EXPECT_EQ(s.extensionBudget, 0);
    EXPECT_EQ(violations, std::vector<std::string>{});
}

TEST_F(FlyThroughTest, RefusedTitleDropsTheAircraftAndTheNextOneTakesAnotherLivery) {
    simhost::Scenario scenario;
    scenario.refusedTitles = {installedTitles.front()};
    startSim(scenario);
    schedule(cruise(30.0));
    const std::uint32_t hexid = RouteAircraft{}.hexid;
    ASSERT_TRUE(runUntil([&] { return live(hexid) && live(hexid)->simState == SimState::active; }, 12000));
    EXPECT_EQ(live(hexid)->liveryTitle, installedTitles[1]);
    EXPECT_TRUE(gf_liveryFailed(installedTitles.front()));
    ASSERT_EQ(simObjects().size(), 1u);
    EXPECT_EQ(violations, std::vector<std::string>{});
}

}  // namespace
