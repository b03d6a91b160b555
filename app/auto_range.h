// The automatic range: RANGE chosen from the flight situation while AUTO_RANGE is on, and the
// switch between it and the range the user chose.
#pragma once

#include <cstdint>
#include <optional>

// What the automatic range is chosen from.
struct AutoRangeSituation {
    bool onGround = false;
    double altitude = 0.0;  // feet above sea level
    // Great-circle distance to the first park airport; nothing while there is none.
    std::optional<double> parkAirportDistanceNm;
};

// The range in nautical miles for the situation, with AR_ABOVE_HEIGHT and AIRP_HEIGHT (feet).
std::int32_t gf_autoRangeFor(const AutoRangeSituation& situation, std::int32_t highAbove, std::int32_t airportAbove);

// Worker: RANGE from the user aircraft's state and the first park airport.
void gf_chooseAutoRange();

// A change of AUTO_RANGE, from any thread. On: the current RANGE is remembered as the user's
// choice and the worker chooses the range at its next per-second pass (the flight situation is
// the worker's). Off: the remembered range comes back and the notice is cleared. The RANGE combo
// box is enabled exactly while AUTO_RANGE is off.
void gf_applyAutoRange();

// Forgets the remembered range (tests and a fresh process state).
void gf_resetAutoRange();
