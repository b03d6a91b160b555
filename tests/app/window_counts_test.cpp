// The window's live count: aircraft in the simulator that are not parked, repainted on a change.
#include "app/window_counts.h"

#include "app_fixture.h"
#include "foundation/shell_state/window_display.h"
#include "traffic/traffic_lists.h"

#include <gtest/gtest.h>

namespace {

using app_testing::AppTest;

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

TEST_F(WindowCountsTest, CountsTheActiveAircraftThatAreNotParked) {
    add(SimState::active, FlightState::flying);
    add(SimState::active, FlightState::taxi);
    add(SimState::active, FlightState::parked);
    add(SimState::adding2sim, FlightState::flying);
    gf_refreshCounts();
    EXPECT_EQ(mainWindow.liveCount.load(), 2);
    EXPECT_EQ(window_.invalidations().back().band, statusRepaintArea);
    const std::size_t repaints = window_.invalidations().size();
    gf_refreshCounts();  // nothing changed: no repaint
    EXPECT_EQ(window_.invalidations().size(), repaints);
}

}  // namespace
