// The edit fields of the window; here the destination they set.
#pragma once

#include <string>

// DESTINATION := the code, saved; the notice "New destination: {}" (logged); the worker is asked
// to make the airport the head of the park-airport list.
void gf_setDestination(const std::string& icao, double lat, double lon);
