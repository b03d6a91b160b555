// The park airport: the airport whose stands the static aircraft fill. The worker owns it and
// publishes where it lies whenever it sets or gives it up (realtraffic/park_airport_place.h).
#pragma once

#include "realtraffic/park_airport_place.h"

// Whether a park airport is chosen.
bool gf_hasParkAirport();
