// Livery matching: the choice of an installed livery for an AI aircraft, the run's livery memory
// (the title matched per live aircraft, the titles the simulator failed to create, the aircraft
// nothing matched) and what is logged about it. All of it on the worker thread.
#pragma once

#include "aircraftdata/aircraft_performance.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The installed livery titles the matcher chooses from, in the livery index's order. Their texts
// are kept for the rest of the process, so a title an aircraft points to stays valid.
void gf_setInstalledLiveryTitles(const std::vector<std::string>& titles);

// The title the registration tables give for a registration; nothing while none are read.
std::optional<std::string_view> gf_regcodeTitle(std::string_view registration);

// Chooses a title for a live aircraft whose title is empty: the registration's own title, else
// the first installed title, either only when the simulator has not failed to create it. Leaves
// the title empty when nothing fits; sets liveryFlag for an FSLTL title.
void gf_matchLivery(AircraftPerformance& aircraft);

// The title matched for a live aircraft earlier in the run; a title that failed since is
// forgotten and nothing is returned.
std::optional<std::string_view> gf_cachedLivery(std::uint32_t hexid);
void gf_cacheLivery(std::uint32_t hexid, std::string_view title);
// Forgets the title matched for the aircraft, so that its next creation matches anew.
void gf_dropCachedLivery(std::uint32_t hexid);
// Forgets the title last matched per live aircraft.
void gf_clearLiveryCache();

// The simulator failed to create the aircraft with its title: the title is never chosen again
// in this process. Shows a notice unless the run is ending. From the 20th failed title on
// throws vel::UserErrorException 81.
void gf_liveryCreationFailed(const AircraftPerformance& aircraft);
bool gf_liveryFailed(std::string_view title);

// The identityRegistrationText of live aircraft for which no livery matched.
bool gf_isNoMatch(const std::string& text);
void gf_addNoMatch(std::string text);
void gf_clearNoMatchTexts();

// Writes the run's matching counts to the log.
void gf_logLiveryMatchingSummary();
// Writes the aircraft for which no livery was found to the log.
void gf_logNoMatchList();

// Installed titles, failed titles and the run's memory emptied (a fresh process, for tests).
void gf_resetLiveryMatching();
