// One timed point of a live aircraft's stream, also the position part of a traffic record.
#pragma once

#include <cstdint>

struct PositionRecord {
    double lat = 0.0;            // degrees
    double lon = 0.0;            // degrees
    double altitude = 0.0;       // feet above sea level, 0 on the ground
    double groundSpeed = 0.0;    // knots
    double track = 0.0;          // degrees, 0 to 360
    double verticalSpeed = 0.0;  // feet per minute
    double trueAirspeed = 0.0;   // knots
    std::int32_t dueTick = 0;    // tick at which the aircraft is to be here
    bool airborne = false;
    bool stationary = false;  // no movement since the previous point
    bool adsb = false;        // from an ADS-B source that reports the true heading
    double roll = 0.0;        // radians
    bool rollValid = false;
    double trueHeading = 0.0;  // radians
    bool headingValid = false;
};
