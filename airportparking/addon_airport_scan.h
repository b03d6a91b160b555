// The add-on airport scan and the airports it zipped for the maker.
#pragma once

// The window's count of zipped airports back to 0.
void gf_clearZippedAirportsCount();
