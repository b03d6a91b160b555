// The user aircraft's state as the simulator reports it: the simulator link fills it, the
// RealTraffic server sends it, so it lies below both.
#pragma once

#include <cstdint>

// The data block of the user-state definition, in its order.
struct UserAircraftState {
    double latitude = 0.0;             // degrees
    double longitude = 0.0;            // degrees
    double pitch = 0.0;                // radians
    double bank = 0.0;                 // radians
    double trueHeading = 0.0;          // radians
    double altitude = 0.0;             // feet, never negative
    double altitudeAboveGround = 0.0;  // feet
    double groundSpeed = 0.0;          // knots
    std::int64_t zuluTime = 0;         // seconds of the day
    std::int64_t zuluDayOfYear = 0;
    std::int64_t zuluYear = 0;
    std::int64_t lightStates = 0;
};

// Whether the position has been reported yet (0, 0 stands for not known).
inline bool gf_userPositionKnown(const UserAircraftState& state) {
    return state.latitude > 0.0001 || state.latitude < -0.0001 || state.longitude > 0.0001 || state.longitude < -0.0001;
}
