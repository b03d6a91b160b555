// The configuration of an AI aircraft in the simulator: throttle, flaps, gear, spoilers, engines
// and lights, each queued as client events for the simulator link, the spoilers-and-throttle
// block set at touchdown, and the look of a parked aircraft.
#pragma once

#include "simlink/command_queues.h"
#include "traffic/ai_aircraft.h"

#include <cstdint>

// Throttle step 0 to 4 (5 sends nothing); nothing when the step was sent last.
void gf_setThrottle(AiAircraft& ac, std::int32_t index);
// Flaps step 0 to 3 (4 retracts); nothing for a rotorcraft or the step sent last. Another
// index is refused with an error line and changes nothing.
void gf_setFlaps(AiAircraft& ac, std::int32_t index);
// Nothing for a rotorcraft.
void gf_setGear(const AiAircraft& ac, bool down);
void gf_setSpoilers(const AiAircraft& ac, bool on);
// Throttle 0, flaps 0, engines off and the parked lights; nothing for a rotorcraft.
void gf_setParkedConfiguration(AiAircraft& ac);

void gf_setLights(const AiAircraft& ac, const LightSet& lights);
void gf_startEngines(const AiAircraft& ac);
void gf_shutDownEngines(const AiAircraft& ac);

// Sets the spoilers handle and both throttle levers (percent) on the object in one block.
void gf_setSpoilersAndLevers(const AiAircraft& ac, double spoilersPercent, double leversPercent);

// The throttle step a configuration asks for, or 4 for a rotorcraft, whose throttle stays up.
std::int32_t gf_throttleFor(const AiAircraft& ac, std::int32_t index);
