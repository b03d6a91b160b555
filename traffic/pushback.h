// Leaving a stand: a parked aircraft pushes back (straight, or turning to the side the live data
// showed) or pulls out forward.
#pragma once

#include "traffic/live_aircraft.h"

// Straight back 2.5 stand radii, with the turn points one half span to either side.
void gf_startPushback(LiveAircraft& ac);
// Forward one wingspan out of the stand.
void gf_startPullOut(LiveAircraft& ac);
