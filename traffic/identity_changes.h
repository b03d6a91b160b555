// Identity changes of a live aircraft: the route, registration and callsign its traffic records
// bring are taken over, and when they matter (with GUID_CHANGES on) the aircraft leaves the
// simulator and is created again, in its place, with the livery its new identity gives.
#pragma once

#include "realtraffic/traffic_reader.h"
#include "traffic/live_aircraft.h"

// For a record of a known aircraft that passed the intake filters; false drops the record (the
// aircraft respawns, or the record's callsign is the ghost of a live flight).
bool gf_checkIdentityChange(LiveAircraft& ac, const TrafficRecord& record);

// Removes the object and creates it again from where the aircraft is now; the heading is kept.
void gf_liveryRespawn(LiveAircraft& ac);
