// The add-on airport scan.
#include "airportparking/addon_airport_scan.h"

#include "foundation/shell_state/window_display.h"

void gf_clearZippedAirportsCount() {
    mainWindow.zippedAirportCount.store(0);
    gf_repaintControlsBand();
}

// The BGL files are not read yet, so a scan finds no add-on airport.
void gf_scanAddonAirports() {}
