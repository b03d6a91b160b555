// The park airport: the airport whose stands the static aircraft fill.
#pragma once

// Whether a park airport is chosen.
bool gf_hasParkAirport();
