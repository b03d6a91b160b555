// Static aircraft that live traffic makes superfluous or that stand in its way: the static twin
// of a live aircraft, a static duplicate of a live ground aircraft, static aircraft close to
// moving live ones, and the removal of all static aircraft. All on the worker.
#pragma once

#include "traffic/live_aircraft.h"

// The first active static aircraft that stands for the live one (same registration, or one of
// its callsigns, or its callsign without the ghost mark) leaves.
void gf_removeStaticTwin(const LiveAircraft& ac);
// The first active static aircraft with the registration of an active live aircraft on the
// ground, or with its callsign followed by "*", leaves.
void gf_removeDuplicateStatic();
// Every active live aircraft taxiing or parking that moved since its last check clears a static
// aircraft it comes too close to.
void gf_checkLiveGroundCollisions();
// Every static aircraft leaves: active ones are removed, queued creations withdrawn, creations
// under way removed once they are reported.
void gf_removeAllStaticAc();
