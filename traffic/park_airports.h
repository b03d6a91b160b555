// The park airport: the airport whose stands the static aircraft fill. The worker chooses it (on
// the ground the nearest airport with a parking file, in the air the head of the park-airport
// list once in range and low enough), starts its static parking, watches it while airborne and
// gives it up. It publishes where the park airport lies whenever it sets or gives it up
// (realtraffic/park_airport_place.h).
#pragma once

#include "aircraftdata/airport_table.h"
#include "foundation/fixed_code.h"
#include "foundation/geo.h"
#include "realtraffic/park_airport_place.h"

#include <optional>
#include <string>

// The current park airport; its code is empty while there is none. Worker only.
inline Airport parkAirport;
// A park airport was chosen: its file is read and its static parking calculated on the next step.
inline bool parkCalculationRequest = false;
// The stand kept free for the user at the park airport; set when the park airport's file is read.
inline std::string reservedStandName;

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

// The park airport's state machine; `notice` at the main loop's start, then every 16 seconds.
void gf_parkAirportStep(bool notice);
// The window's "Re-read": the park airports read again and the reserved stand moved when the
// file names another; false when the file did not read, else true with the notice to show.
bool gf_rereadParkAirports(std::string& notice);
// The stand the simulator link found the user aircraft on when a flight was loaded: kept for the
// park airport at the head of the list and written to "my_park_airports.txt" when it changed.
void gf_storeParkAirportStand(const std::string& stand);
// Where the first park airport of the list lies; nothing while the list is empty.
std::optional<LatLon> gf_firstParkAirportPosition();
// Gives the park airport up: its learned stand use is saved when its file was read, the user's
// park settings come back, the window's park values are cleared, the plan and the stands go.
void gf_resetParkAirport();
