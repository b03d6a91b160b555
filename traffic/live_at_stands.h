// Live aircraft at the park airport's stands: a taxiing aircraft that stops finds a stand and
// claims it; who gives way when a live aircraft wants a stand or one next to it; ghosts (a second
// version of a flight, its callsign ending in "_"); and freeing a named stand. All on the worker.
#pragma once

#include "traffic/live_aircraft.h"
#include "traffic/stands.h"

#include <cstdint>
#include <string>

// A taxiing aircraft that stopped looks for a stand near its newest point (within 20 m, or 55 m
// with the wide search), clears it and drives onto it. The same newest point is searched once;
// the reserved stand and the stand under the user aircraft are never taken.
void gf_try2Park(LiveAircraft& ac, bool wide);

// Empties the list of callsigns whose ghosts were removed.
void gf_clearGhostList();
// Removes the ghost of the callsign (the first live aircraft not being removed whose callsign
// is it followed by "_") and keeps its callsign in the ghost list.
void gf_removeGhost(const std::string& callsign);
// Whether a live aircraft not being removed holds the callsign without its last character.
bool gf_isLiveCallsign(const std::string& callsign);

// Whether a newborn aircraft with the callsign may take the stand from a live aircraft standing
// on it; the one there leaves when the newcomer wins (the same flight, or its ghost).
bool gf_resolveStandClaim(std::int32_t number, const std::string& callsign);
// False when a live aircraft parked or pushing back on the adjacent stand would collide with the
// aircraft parking on the stand.
bool gf_adjacentStandConflict(std::int32_t adjacent, const LiveAircraft& ac, const FoundStand& stand);
// Removes a live aircraft parked or pushing back on the adjacent stand that would collide with
// the aircraft parking on the stand.
void gf_clearAdjacentStands(std::int32_t adjacent, const LiveAircraft& ac, const FoundStand& stand);

// Frees the named stand: its active static aircraft leaves, else the live one parked there.
void gf_clearStand(const std::string& name);
