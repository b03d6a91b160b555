// The add-on airport scan.
#include "airportparking/addon_airport_scan.h"

#include "foundation/shell_state/window_display.h"

void gf_clearZippedAirportsCount() {
    mainWindow.zippedAirportCount.store(0);
    gf_repaintControlsBand();
}
