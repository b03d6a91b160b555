// The user aircraft's state as the simulator reports it, and the worker's copy of it that the
// traffic engine and the RealTraffic link read.
#pragma once

#include <cstdint>

struct UserAircraftState {
    double latitude = 0.0;        // degrees
    double longitude = 0.0;       // degrees
    double pitch = 0.0;           // radians
    double bank = 0.0;            // radians
    double trueHeading = 0.0;     // radians
    double altitude = 0.0;        // feet, never negative
    double altitudeAboveGround = 0.0;  // feet
    double groundSpeed = 0.0;     // knots
    std::int64_t zuluTime = 0;    // seconds of the day
    std::int64_t zuluDayOfYear = 0;
    std::int64_t zuluYear = 0;
    std::int64_t lightStates = 0;
};

// The worker's copy; only the worker reads and writes it.
inline UserAircraftState userState;

// Whether the position has been reported yet (0, 0 stands for not known).
inline bool gf_userPositionKnown(const UserAircraftState& state) {
    return state.latitude > 0.0001 || state.latitude < -0.0001 || state.longitude > 0.0001 ||
           state.longitude < -0.0001;
}
