// Driving onto a stand and making way: the two points that take a parking aircraft onto its stand
// and stop it there, its arrival, the static aircraft that clear a stand (and the stands it
// overlaps) for a live one or move out of a live one's way, and the cargo marking of a stand.
#pragma once

#include "traffic/live_aircraft.h"
#include "traffic/stands.h"

#include <cstdint>

// Appends a point on the stand, reached at the aircraft's stand taxi speed (at least 1 s after
// the front point), and the point where it stops, 50 ticks later.
void gf_drive2Stand(LiveAircraft& ac, const StandPlace& place);
// A parking aircraft whose stream ran short: parks when it is within 2 m of its stand, leaves
// when another live aircraft parked there first, taxies on otherwise.
void gf_checkArrivalAtStand(LiveAircraft& ac);
// The static aircraft on the stand leaves (a queued one is withdrawn), and those on the stands it
// overlaps that stand too close to it.
void gf_makeWay(LiveAircraft& ac, const FoundStand& stand);
void gf_makeWayAtAdjacent(LiveAircraft& ac, std::int32_t adjacent, const FoundStand& stand);
// A live aircraft on the ground clears the first static aircraft it comes too close to.
void gf_clearStaticsAround(LiveAircraft& ac);
// A cargo aircraft on a stand not marked for cargo marks it (a learned change of the stand).
void gf_applyCargoRule(LiveAircraft& ac);
