// The add-on airport scan.
#include "airportparking/addon_airport_scan.h"

// No scan has zipped an airport yet, so the count is 0 already.
void gf_clearZippedAirportsCount() {}

// The BGL files are not read yet, so a scan finds no add-on airport.
void gf_scanAddonAirports() {}
