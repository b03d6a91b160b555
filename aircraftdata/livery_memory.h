// The run's livery memory: the title matched per live aircraft, the titles the simulator failed
// to create, the aircraft nothing matched, the count of matches per step, and the two log
// reports about them. Worker thread only; no lock.
#pragma once

#include "aircraftdata/aircraft_performance.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Matching steps 0 to 6.
inline constexpr std::size_t matchStepCount = 7;

// The title matched for a live aircraft earlier; a title that failed since is forgotten and
// nothing is returned. The cache holds views of the livery index: every clearing of the index
// clears it too.
std::optional<std::string_view> gf_cachedLivery(std::uint32_t hexid);
void gf_cacheLivery(std::uint32_t hexid, std::string_view title);
// The aircraft's livery is to be chosen anew.
void gf_dropCachedLivery(std::uint32_t hexid);
void gf_clearLiveryCache();

// The simulator failed to create the aircraft with its title: the title is never chosen again
// in this process. Shows a notice (logged) unless the run is ending. From the 20th failed title
// on throws vel::UserErrorException 81.
void gf_liveryCreationFailed(const AircraftPerformance& aircraft);
// Failed titles are kept as texts of their own, so they outlive a rebuild of the index.
bool gf_liveryFailed(std::string_view title);

// The identityRegistrationText of live aircraft with a registration for which no livery matched.
bool gf_isNoMatch(std::string_view text);
void gf_addNoMatch(std::string text);
void gf_clearNoMatchTexts();

// One more accepted live match at the step (0 to 6).
void gf_countMatch(std::size_t step);
std::array<std::int32_t, matchStepCount> gf_matchStepCounts();

// The matches per step and the failed models and airlines, between banners; nothing while no
// live aircraft was matched.
void gf_logLiveryMatchingSummary();
// The aircraft for which no livery was found, in text order; nothing when there are none.
void gf_logNoMatchList();

// Everything above forgotten, counts included (a fresh process, for tests).
void gf_resetLiveryMatching();
