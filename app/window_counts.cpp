// The window's aircraft counts.
#include "app/window_counts.h"

#include "foundation/shell_state/window_display.h"
#include "traffic/parked_live.h"
#include "traffic/stand_search.h"
#include "traffic/traffic_lists.h"

#include <algorithm>
#include <cstdint>

// Recounts live and parked aircraft from the traffic lists, stores the numbers in mainWindow and
// asks for a repaint of a band when one of its counts has changed.
void gf_refreshCounts() {
    const auto live = static_cast<std::int32_t>(
        std::count_if(liveAircraftList.begin(), liveAircraftList.end(), [](const LiveAircraft& ac) {
            return ac.simState == SimState::active && ac.flightState != FlightState::parked;
        }));
    // exchange stores the new count and returns the old one for the comparison.
    if (mainWindow.liveCount.exchange(live) != live) gf_repaintStatusBand();

    const ParkedCount parkedLive = gf_countLiveParked(true);
    const ParkedCount statics = gf_countParkedStatics(true);
    if (parkedLive.count == mainWindow.parkedLiveCount.load() && statics.count == mainWindow.staticCount.load()) return;
    // Stored before the repaint is requested, so the paint that follows finds the new values.
    mainWindow.parkedLiveCount.store(parkedLive.count);
    mainWindow.parkedLiveAverageFit.store(parkedLive.averageFit);
    mainWindow.staticCount.store(statics.count);
    mainWindow.staticAverageFit.store(statics.averageFit);
    gf_repaintStatisticsBand();
}
