// Per-aircraft performance values fixed when an aircraft record is made from a FlightIdentity,
// and the per-category limits that the movement code reads.
#pragma once

#include "aircraftdata/aircraft_category.h"
#include "aircraftdata/aircraft_identity.h"

#include <cstdint>
#include <string_view>

struct AircraftPerformance {
    FlightIdentity identity;
    double halfSpan = 0.0;        // nautical miles
    double staticCgHeight = 0.0;  // from the simulator's static centre-of-gravity reply
    double staticPitch = 0.0;     // radians, from the same reply
    double rotationPitch = 0.0;   // radians, negative = nose up
    double climbPitch = 0.0;      // radians
    double baseTurnStep = 0.0;    // radians per tick
    double turnStep = 0.0;        // radians per tick
    double maxClimbStep = 0.0;    // feet per tick; 0 for static aircraft
    double standTaxiSpeed = 0.0;  // knots; 0 for static aircraft
    std::int32_t id = 0;          // hexid of a live aircraft, running number of a static one
    AircraftCategory category = AircraftCategory::Large;
    std::string_view liveryTitle;  // points into the livery index, which outlives every record
    std::int32_t flareTicks = 0;
    std::int32_t settleTicks = 0;
    std::int32_t rotationTicks = 0;
    std::int32_t pitchTicks = 0;
    std::uint8_t liveryFlag = 0;

    AircraftPerformance() = default;

    // Wingspan and category from the model id, the category's tick counts and turn step, and
    // pitch targets varied by +-2.5 % (rotation) and +-5 % (climb) so aircraft differ.
    explicit AircraftPerformance(FlightIdentity source);
};

// Per-category limits read by the movement code.
double gf_maxBankChange(AircraftCategory category);   // radians per tick
double gf_maxBank(AircraftCategory category);         // radians
double gf_maxPitchChange(AircraftCategory category);  // radians per tick
double gf_minFlyingSpeed(AircraftCategory category);  // knots
double gf_standTaxiSpeed(AircraftCategory category);  // knots
double gf_maxClimbStep(AircraftCategory category);    // feet per tick
