// How far a position is from the nearest stand of an airport: the stand look-up the nearest-
// airport search takes (ClosestStandLookup).
#pragma once

#include "foundation/fixed_code.h"
#include "foundation/geo.h"

#include <string>

// Nautical miles from the position to the nearest stand of the airport's file, whose id goes to
// standName; 100 when the airport has no file, the file cannot be had or read, or no stand is
// nearer. A downloaded file ("airport.xml") is removed again whatever the outcome. Errors are
// logged; nothing is raised.
double gf_readDestApfForClosestStand(const FixedCode<4>& icao, const LatLon& position, std::string& standName);
