// A request to create one AI aircraft in the simulator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The simulator's initial-position block; angles in degrees here.
struct InitialPosition {
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double altitude = 0.0;   // feet
    double pitch = 0.0;      // degrees
    double bank = 0.0;       // degrees
    double heading = 0.0;    // degrees
    std::uint32_t onGround = 0;
    std::uint32_t airspeed = 0;  // knots
};

// Ids above this are live aircraft (hexid); static aircraft are numbered 1 to 9999.
inline constexpr std::int32_t staticIdLimit = 10000;

struct AddRequest {
    InitialPosition initialPosition;
    std::string callsign;          // the simulator gets it as the tail number
    std::string_view liveryTitle;  // owned by the livery index
    std::uint32_t id = 0;          // hexid of a live aircraft, number of a static one
};
