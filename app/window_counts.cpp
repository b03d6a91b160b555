// Counting the traffic for the window.
#include "app/window_counts.h"

#include "foundation/shell_state/window_display.h"
#include "traffic/traffic_lists.h"

#include <cstdint>

// The parked live and static aircraft are counted by the stands and the static parking, which
// the traffic engine does not have yet; their counts stay at 0 until then.
void gf_refreshCounts() {
    std::int32_t live = 0;
    for (const LiveAircraft& aircraft : liveAircraftList) {
        if (aircraft.simState == SimState::active && aircraft.flightState != FlightState::parked) ++live;
    }
    if (mainWindow.liveCount.exchange(live) != live) gf_repaintStatusBand();
}
