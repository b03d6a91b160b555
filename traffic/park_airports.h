// The park airport: the airport whose stands the static aircraft fill. The worker owns it and
// publishes where it lies whenever it sets or gives it up (realtraffic/park_airport_place.h).
#pragma once

#include "realtraffic/park_airport_place.h"

#include <optional>
#include <string>

// Whether a park airport is chosen.
bool gf_hasParkAirport();
// The chosen park airport's field elevation; nothing while none is chosen.
std::optional<double> gf_parkAirportElevation();
// The name of the stand kept free for the user at the park airport; empty when none is.
std::string gf_reservedStandName();
// Gives up the park airport, its list and a pending read of its file (run reset).
void gf_resetParkAirports();
