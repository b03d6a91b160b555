// Birth and creation of live aircraft: when a buffered aircraft may enter the simulator, its
// livery, flight state and first position, and what follows the simulator's creation report.
#pragma once

#include "simlink/sim_message.h"
#include "traffic/live_aircraft.h"
#include "traffic/stands.h"

#include <cstdint>
#include <optional>

// Every tick while the aircraft is buffered.
void gf_tryAddToSim(LiveAircraft& ac);
// The user-aircraft proximity rules: true while the aircraft must not be created yet.
bool gf_holdForUser(LiveAircraft& ac);
// Whether the aircraft lies close to the user aircraft and moves away along the line between
// them, by the limits of set 0 (4 NM, 1000 ft, 700 ft) or set 1 (6 NM, 3000 ft, 4000 ft).
bool gf_nearUser(const LiveAircraft& ac, int limits);
// Removes the aircraft when it is near the user aircraft; true when it was removed.
bool gf_removeNearUser(LiveAircraft& ac, int limits);
// Livery, flight state and first position; queues the aircraft for creation.
void gf_spawnLiveAc(LiveAircraft& ac);
// The stand an aircraft born on the ground stands on.
std::optional<FoundStand> gf_findSpawnStand(LiveAircraft& ac);
// The position block and heading before creation.
void gf_initialBlock(LiveAircraft& ac);
// The creation report: object id, ground start, flight plan, the request for the static centre
// of gravity. False when the report names no usable object.
bool gf_onObjectCreated(LiveAircraft& ac, const SimMessage& message);
// A created aircraft on the ground.
void gf_startParked(LiveAircraft& ac);
