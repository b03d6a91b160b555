// The list of candidate park airports: the user's "my_park_airports.txt" (an ICAO code per line,
// optionally with the stand the user parks on) and the airports of "my_thirdparty", ordered by
// distance from the user aircraft unless a destination is set. The worker's; the run reset
// empties it.
#pragma once

#include "foundation/fixed_code.h"
#include "foundation/geo.h"

#include <list>
#include <string>

struct ParkAirport {
    std::string stand;      // the stand kept free for the user at this airport; empty when none
    LatLon position;        // degrees, from the airports database
    double distance = 0.0;  // nautical miles from the user aircraft at the last sort
    FixedCode<4> icao;
    friend bool operator==(const ParkAirport&, const ParkAirport&) = default;
};

// The head is the candidate park airport; while DESTINATION is set the destination is the head.
inline std::list<ParkAirport> parkAirportList;

// Reads "my_park_airports.txt" into a fresh list, then appends the airports of "my_thirdparty".
// A missing file is no error (logged). Bad lines, doubles and unknown airports are skipped
// (logged; an unknown one also shown, and the result is then false). A malformed ICAO code ends
// the reading with false, keeping what was read and adding no "my_thirdparty" airport. Blank
// lines are skipped.
bool gf_readMyParkAirports();
// Writes the head (with its stand) into "my_park_airports.txt", replacing the line of its airport
// or adding one; the lines stay sorted and without doubles. A head without code is never written.
// A write that fails is logged.
void gf_writeMyParkAirport();
// Distances from the user position, nearest first; with DESTINATION set only the head's distance
// is refreshed and the order kept. The same position as last time refreshes the head only.
void gf_sortParkAirports(const LatLon& user);
// Puts the destination at the head: an airport of the list moves there; a new one is inserted
// and written into "my_park_airports.txt".
void gf_setDestinationFirst(const FixedCode<4>& icao, const LatLon& position);
// The list and the last sorting position emptied (run reset).
void gf_resetParkAirportList();
