// The add-on airport scan and the airports it zipped for the maker.
#pragma once

// Scans the add-on airport scenery of "afolder0" to "afolder9" (start-up, when SCAN_AIRPORTS is on).
void gf_scanAddonAirports();

// The window's count of zipped airports back to 0.
void gf_clearZippedAirportsCount();
