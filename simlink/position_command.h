// The position block set on a simulator object each frame, and one aircraft's command of it.
#pragma once

#include <cstdint>

// Layout of the simulator's 64-byte position definition.
struct AircraftPosition {
    double latitude = 0.0;       // degrees
    double longitude = 0.0;      // degrees
    double pitch = 0.0;          // radians, negative = nose up
    double bank = 0.0;           // radians
    double heading = 0.0;        // radians, true, 0 to 2 pi
    double altitude = 0.0;       // feet
    double verticalSpeed = 0.0;  // feet per second
    double trueAirspeed = 0.0;   // knots
};
static_assert(sizeof(AircraftPosition) == 64);

// Two vectors of these form the double buffer between the traffic tick and the simulator link.
struct PositionCommand {
    AircraftPosition position;
    std::uint32_t objectId = 0;
};
