// Live aircraft at stands: ghosts (a second version of a flight, its callsign ending in "_"),
// the claims of a stand by a newborn aircraft, and the number of parked live aircraft.
#pragma once

#include "traffic/live_aircraft.h"
#include "traffic/stands.h"

#include <cstdint>
#include <string>

// Empties the list of callsigns whose ghosts were removed.
void gf_clearGhostList();
// Removes the ghost of the callsign (the first live aircraft not being removed whose callsign
// is it followed by "_") and keeps its callsign in the ghost list.
void gf_removeGhost(const std::string& callsign);
// Whether a live aircraft not being removed holds the callsign without its last character.
bool gf_isLiveCallsign(const std::string& callsign);

// Whether a newborn aircraft may take the stand from a live aircraft standing on it.
bool gf_resolveStandClaim(std::int32_t number, const std::string& callsign);
// False when a live aircraft on the adjacent stand would collide with one parking on the stand.
bool gf_adjacentStandConflict(std::int32_t adjacent, const LiveAircraft& ac, const FoundStand& stand);
// Keeps the parked live aircraft within the park airport's maximum (newcomer 0 or 1).
void gf_enforceMaxPark(std::int32_t newcomer);

// The live aircraft parked at stands in the simulator, with the average fit of their stands.
ParkedCount gf_countLiveParked();
// Frees the stand kept for the user aircraft.
void gf_clearStand(const std::string& name);
// Removes the static aircraft that stands where the live aircraft parks or is about to.
void gf_removeStaticTwin(const LiveAircraft& ac);
// Removes every static aircraft (the window's "Flush static").
void gf_removeAllStaticAc();
// Removes a static aircraft that stands where another one does.
void gf_removeDuplicateStatic();
// Live aircraft on the ground that run into static ones.
void gf_checkLiveGroundCollisions();
