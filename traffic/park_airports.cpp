// The park airport.
#include "traffic/park_airports.h"

// No park airport is ever chosen yet.
bool gf_hasParkAirport() { return false; }
