// Identity changes of a live aircraft: route, registration and callsign taken over from its
// traffic records, and the respawn with a new livery when they matter.
#pragma once

#include "realtraffic/traffic_reader.h"
#include "traffic/live_aircraft.h"

// For a record of a known aircraft that passed the intake filters; false drops the record.
bool gf_checkIdentityChange(LiveAircraft& ac, const TrafficRecord& record);
