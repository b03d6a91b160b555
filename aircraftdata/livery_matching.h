// Livery matching: the choice of an installed livery for an AI aircraft, in numbered steps from
// its own registration (0, 1) through its own identity (2), a similar model of its airline (3)
// to generic liveries (4 to 6), as far as MATCHING_DEPTH allows; and the run's livery memory
// (livery_memory.h). Reads the livery index, the registration tables and the similar models;
// worker thread only.
#pragma once

#include "aircraftdata/aircraft_performance.h"
#include "aircraftdata/livery_memory.h"

#include <optional>
#include <string>
#include <string_view>

// The registration up to and including its first hyphen when one stands at the second place or
// later, else its first character ("D-EABC" gives "D-", "N123AB" "N", "-ABC" "-"); nothing for
// an empty registration.
std::optional<std::string> gf_registrationPrefix(std::string_view registration);

// The title the registration tables give for a registration; nothing when none is installed
// for it.
std::optional<std::string_view> gf_regcodeTitle(std::string_view registration);

// For a live aircraft whose title is empty: leaves the chosen title in liveryTitle, or leaves it
// empty when nothing matched. Counts and logs the accepted step and sets liveryFlag (1 for an
// FSLTL title). A title the simulator failed to create is never accepted.
void gf_matchLivery(AircraftPerformance& aircraft);

// For a static aircraft about to stand on the named stand: the stand's cargo flag decides the
// generic steps. True when the aircraft has a title afterwards; logs the step, or that nothing
// matched. Counts nothing and leaves liveryFlag alone.
bool gf_matchLiveryStatic(AircraftPerformance& aircraft, std::string_view standName, bool standCargo);
