// Static aircraft at the park airport's stands: their creation from the plan, the user aircraft
// against the aircraft on the ground, and giving all parking up. All on the worker.
#pragma once

#include <cstdint>
#include <string>

// Gives up the park airport: its static and parked aircraft go and its learned stand use is
// written back to the airport's file.
void gf_removeAllParking();
// Turns the best waiting candidate into a static aircraft and queues its creation. A candidate
// whose stand (or a stand it overlaps) still holds a static aircraft being removed waits for that
// removal; one whose stand is taken, or whose aircraft has no livery, is dropped (logged).
void gf_prepareNextStatic();

// The callsign a static aircraft shows for a learned callsign: trailing "_" dropped, "*" added.
std::string gf_staticCallsign(const std::string& name);
// The next static aircraft's number, 1 to 9999 and then 1 again, for the whole process.
std::int32_t gf_nextStaticId();
// The number the next static aircraft takes after `last` (tests).
void gf_setLastStaticId(std::int32_t last);

// While the user is airborne: the first live aircraft on the ground on the user's line within
// 1 NM below 500 ft, else the first one near the user, is removed.
void gf_checkUserAirCollisions();
// While the user is on the ground: the first live ground aircraft under the user is removed;
// once the user has moved, also the first static aircraft whose stand lies under the user.
void gf_checkUserGroundCollisions();
// The user position of the last ground check forgotten (run reset).
void gf_resetUserCollisionState();
