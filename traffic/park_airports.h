// The park airport: the airport whose stands the static aircraft fill. The worker owns it and
// publishes where it lies whenever it sets or gives it up (realtraffic/park_airport_place.h).
#pragma once

#include "foundation/fixed_code.h"
#include "foundation/geo.h"
#include "realtraffic/park_airport_place.h"

#include <optional>
#include <string>

// Whether a park airport is chosen.
bool gf_hasParkAirport();
// The chosen park airport's field elevation; nothing while none is chosen.
std::optional<double> gf_parkAirportElevation();
// The park airport's three-letter (IATA) code; the empty code while none is chosen.
FixedCode<3> gf_parkAirportIata();
// The name of the stand kept free for the user at the park airport; empty when none is.
std::string gf_reservedStandName();
// Gives up the park airport, its list and a pending read of its file (run reset).
void gf_resetParkAirports();

// Start-up: the park airports of "my_park_airports.txt".
void gf_readMyParkAirports();
// The park airport's state machine; `notice` at the main loop's start, then every 16 seconds.
void gf_parkAirportStep(bool notice);
// The window's "Re-read": the park airports read again; true when that worked, with the notice
// to show (empty for none).
bool gf_rereadParkAirports(std::string& notice);
// A destination airport becomes the head of the park-airport list.
void gf_setDestinationFirst(const FixedCode<4>& icao, const LatLon& position);
// The stand the simulator link found the user aircraft on when a flight was loaded: kept for the
// park airport at the head of the list and written to "my_park_airports.txt" when it changed.
void gf_storeParkAirportStand(const std::string& stand);
// Where the first park airport of the list lies; nothing while the list is empty.
std::optional<LatLon> gf_firstParkAirportPosition();
