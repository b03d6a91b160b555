// New points of a known live aircraft: whether a point that passed the intake joins the stream
// (by flight state), the thinning of parked and slow points, and the detection of a take-off,
// of a landing roll, of an aircraft leaving its stand and of the side a pushback swings to.
#pragma once

#include "traffic/live_aircraft.h"

// Puts the point into the stream or drops it; may remove the aircraft.
void gf_decodeExisting(LiveAircraft& ac, PositionRecord p);
// The flight state's rules; true lets the point join the stream.
bool gf_checkExtendingSituations(LiveAircraft& ac, PositionRecord& p);
// During an approach or the landing roll: keeps the stream along the runway.
bool gf_checkNewPosDuringLanding(LiveAircraft& ac, PositionRecord& p);
// The aircraft is seen leaving its stand.
void gf_leaveStand(LiveAircraft& ac, PositionRecord& p);
// Stationary and redundant points; false drops the point.
bool gf_filterStationary(LiveAircraft& ac, PositionRecord& p);

// Points a stream may hold.
inline constexpr std::size_t streamLimit = 200;
