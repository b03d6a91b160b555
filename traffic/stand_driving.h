// Driving onto a stand and making way: the arrival of a parking aircraft at its stand, the
// static aircraft that clear a stand for a live one, and the cargo marking of a stand.
#pragma once

#include "traffic/live_aircraft.h"
#include "traffic/stands.h"

// A parking aircraft whose stream ran short: parks when it has arrived.
void gf_checkArrivalAtStand(LiveAircraft& ac);
// The static aircraft on the stand and on the stands it overlaps make way for the live one.
void gf_makeWay(LiveAircraft& ac, const FoundStand& stand);
// A cargo aircraft on a stand not marked for cargo revisits the stand's marking.
void gf_applyCargoRule(LiveAircraft& ac);
