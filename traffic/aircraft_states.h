// The state enumerations of the traffic engine's aircraft and of the simulator link's messages.
#pragma once

#include <cstdint>
#include <string>

enum class FlightState : std::int32_t {
    pushing_back = 0,
    pushed_back = 1,
    taxi = 2,
    take_off = 3,
    flying = 4,
    parking = 5,
    parked = 6,
    birth = 7,
};

enum class SimState : std::int32_t {
    buffer = 0,           // known to the engine, not yet in the simulator
    adding2sim = 1,       // creation requested
    active = 2,           // object exists and is driven
    liveryrespawn = 3,    // being removed to be created again with another livery
    removingfromsim = 4,  // removal requested
};

enum class SimMessageType : std::int32_t {
    liveCreated = 0,     // object id, hexid, value 2 = height above ground
    staticCreated = 1,   // object id, static number
    objectRemoved = 2,   // object id
    groundState = 3,     // object id, id = on ground 0/1, value 1 = ground elevation, value 2 = height above ground
    staticCgReply = 4,   // object id, value 1 = CG height (feet), value 2 = static pitch (radians)
    blocked = 5,         // id = hexid; the engine accepts it, the simulator link never posts it
    creationFailed = 6,  // id
};

// The state's name ("pushing_back", "buffer", ...); any other value throws std::out_of_range
// "invalid unordered_map<K, T> key".
const std::string& gf_flightStateName(FlightState state);
const std::string& gf_simStateName(SimState state);
