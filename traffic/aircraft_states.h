// The state enumerations of the traffic engine's aircraft.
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

// The state's name ("pushing_back", "buffer", ...); any other value throws std::out_of_range
// "invalid unordered_map<K, T> key".
const std::string& gf_flightStateName(FlightState state);
const std::string& gf_simStateName(SimState state);
