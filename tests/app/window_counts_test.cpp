// The window's counts: live aircraft in the simulator that are not parked (status band) and the
// parked ones with their average times (statistics band), each band repainted on a change.
#include "app/window_counts.h"

#include "app_fixture.h"
#include "foundation/shell_state/window_display.h"
#include "traffic/traffic_lists.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace {

using app_testing::AppTest;
using ::testing::Each;

class WindowCountsTest : public AppTest {
protected:
    ~WindowCountsTest() override {
        liveAircraftList.clear();
        gf_resetWindowDisplay();
    }
    static void add(SimState sim, FlightState flight) {
        LiveAircraft& aircraft = liveAircraftList.emplace_back(AircraftPerformance{}, PositionRecord{}, 0.0);
        aircraft.simState = sim;
        aircraft.flightState = flight;
    }
};

TEST_F(WindowCountsTest, CountsTheActiveAircraftByWhetherTheyAreParked) {
    add(SimState::active, FlightState::flying);
    add(SimState::active, FlightState::taxi);
    add(SimState::active, FlightState::parked);
    add(SimState::adding2sim, FlightState::flying);
    gf_refreshCounts();
    EXPECT_EQ(mainWindow.liveCount.load(), 2);
    EXPECT_EQ(mainWindow.parkedLiveCount.load(), 1);
    std::vector<std::optional<ui::Rect>> bands;
    for (const ui::Invalidation& invalidation : window_.invalidations()) bands.push_back(invalidation.band);
    // The counts repaint the statistics band, and so do the parked aircraft's average times,
    // which the counting sets.
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands.front(), statusRepaintArea);
    EXPECT_THAT(std::vector(bands.begin() + 1, bands.end()), Each(statisticsBand));
    const std::size_t repaints = window_.invalidations().size();
    gf_refreshCounts();  // nothing changed: no repaint
    EXPECT_EQ(window_.invalidations().size(), repaints);
}

}  // namespace
