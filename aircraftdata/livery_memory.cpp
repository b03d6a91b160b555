// The run's livery memory and its log reports.
#include "aircraftdata/livery_memory.h"

#include "aircraftdata/code_pools.h"
#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/text_hash.h"
#include "foundation/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Keeps what a run learns about liveries and writes its log reports. All functions work on one
// shared record in this file. Live matching adds its accepted steps to the counts, and
// gf_liveryCreationFailed fills the set of failed titles that later matches and the cache are
// checked against. Once that set reaches its limit, the failure is passed up as an exception
// instead of letting the run go on.
constexpr std::size_t failedTitleLimit = 20;
constexpr std::string_view tooManyFailedText = "There are too many liveries that could not be created!";

using TextSet = std::unordered_set<std::string, TextHash, TextEqual>;

struct LiveryMemory {
    std::unordered_map<std::uint32_t, std::string_view> LiveryCache;
    TextSet FailedLiveries;
    // Model code and airline code with a blank between them, as in "A320 DLH"; used only for the
    // summary.
    TextSet FailedAirlineModels;
    TextSet NoMatchTexts;
    // Indexed by step number and zero at the start.
    std::array<std::int32_t, matchStepCount> MatchStepCounts{};
};
LiveryMemory memory;

// An unordered set has no fixed order, so the reports sort a copy to list their lines alike each
// time.
std::vector<std::string> lf_sorted(const TextSet& texts) {
    std::vector<std::string> sorted(texts.begin(), texts.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

}  // namespace

std::optional<std::string_view> gf_cachedLivery(std::uint32_t hexid) {
    const auto found = memory.LiveryCache.find(hexid);
    if (found == memory.LiveryCache.end()) return std::nullopt;
    // gf_liveryCreationFailed leaves the cache alone, although several aircraft may hold the same
    // title. Each such entry is dropped here when it is next asked for.
    if (gf_liveryFailed(found->second)) {
        memory.LiveryCache.erase(found);
        return std::nullopt;
    }
    return found->second;
}

// Replaces an earlier title of the same aircraft.
void gf_cacheLivery(std::uint32_t hexid, std::string_view title) { memory.LiveryCache[hexid] = title; }
void gf_dropCachedLivery(std::uint32_t hexid) { memory.LiveryCache.erase(hexid); }
void gf_clearLiveryCache() { memory.LiveryCache.clear(); }

void gf_liveryCreationFailed(const AircraftPerformance& aircraft) {
    // Either flag suppresses only the notice; the failure is still recorded below.
    if (!stopRequest.stop.load() && !programClosing.load())
        gf_showNotice(
            fmt::format("{} '{}' could not be created by your Sim!", aircraft.identity.callsign, aircraft.liveryTitle),
            true);
    // An empty title is not stored, so it neither counts towards the limit nor makes
    // gf_liveryFailed true for aircraft without a title.
    if (!aircraft.liveryTitle.empty()) memory.FailedLiveries.emplace(aircraft.liveryTitle);
    memory.FailedAirlineModels.insert(fmt::format("{} {}", gf_modelCode(aircraft.identity.ids.modelId),
                                                  gf_airlineCode(aircraft.identity.ids.airlineId)));
    // The set counts different titles: one title failing 30 times counts once. Titles leave it
    // only with the full reset, so after the first throw each further call throws as well. The
    // records above are made before that and survive it.
    if (memory.FailedLiveries.size() >= failedTitleLimit) {
        gf_logLine(fmt::format("\n{}Error 81, {}\n", "===> ", tooManyFailedText));
        throw vel::gf_userError(vel::user_error::seeLog, tooManyFailedText);
    }
}

bool gf_liveryFailed(std::string_view title) { return memory.FailedLiveries.contains(title); }

bool gf_isNoMatch(std::string_view text) { return memory.NoMatchTexts.contains(text); }
void gf_addNoMatch(std::string text) { memory.NoMatchTexts.insert(std::move(text)); }
void gf_clearNoMatchTexts() { memory.NoMatchTexts.clear(); }

void gf_countMatch(std::size_t step) {
    // A step of 7 or more is ignored, as it would write past the array.
    if (step < matchStepCount) ++memory.MatchStepCounts[step];
}

std::array<std::int32_t, matchStepCount> gf_matchStepCounts() { return memory.MatchStepCounts; }

void gf_logLiveryMatchingSummary() {
    const auto& counts = memory.MatchStepCounts;
    // Without a counted match the failed models are not reported either.
    if (std::all_of(counts.begin(), counts.end(), [](std::int32_t count) { return count == 0; })) return;
    gf_logLine(gf_starBanner(100, 0, true, false, "live traffic livery matching summary"));
    gf_logLine("Matches at step: ");
    for (std::size_t step = 0; step < matchStepCount; ++step) gf_logLine(fmt::format("  {}: {}", step, counts[step]));
    if (!memory.FailedAirlineModels.empty()) {
        gf_logLine("\nCould not be created");
        for (const std::string& text : lf_sorted(memory.FailedAirlineModels)) gf_logLine("  " + text);
    }
    gf_logLine(gf_starBanner(100, 0, false, true, ""));
}

void gf_logNoMatchList() {
    if (memory.NoMatchTexts.empty()) return;
    gf_logLine("\nNo match found for:");
    for (const std::string& text : lf_sorted(memory.NoMatchTexts)) gf_logLine(text);
    gf_logLine("");
}

void gf_resetLiveryMatching() { memory = LiveryMemory{}; }
