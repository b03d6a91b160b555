// Livery matching. Until the livery index and the registration tables exist, the choice is the
// registration's own title or else the first installed title that has not failed.
#include "aircraftdata/livery_matching.h"

#include "aircraftdata/code_pools.h"
#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::size_t failedTitleLimit = 20;
constexpr std::string_view tooManyFailedText = "There are too many liveries that could not be created!";

struct LiveryMemory {
    std::deque<std::string> titleTexts;  // only grows, so views into it stay valid
    std::vector<std::string_view> installedTitles;
    std::unordered_map<std::uint32_t, std::string_view> LiveryCache;
    std::unordered_set<std::string_view> FailedLiveries;
    std::unordered_set<std::string> FailedAirlineModels;
    std::unordered_set<std::string> NoMatchTexts;
};
LiveryMemory memory;

std::string_view lf_keep(const std::string& title) {
    const auto it = std::find(memory.titleTexts.begin(), memory.titleTexts.end(), title);
    if (it != memory.titleTexts.end()) return *it;
    return memory.titleTexts.emplace_back(title);
}

void lf_take(AircraftPerformance& aircraft, std::string_view title) {
    aircraft.liveryTitle = title;
    aircraft.liveryFlag = title.find("FSLTL_") != std::string_view::npos ? 1 : 0;
}

}  // namespace

void gf_setInstalledLiveryTitles(const std::vector<std::string>& titles) {
    memory.installedTitles.clear();
    for (const std::string& title : titles) memory.installedTitles.push_back(lf_keep(title));
}

std::optional<std::string_view> gf_regcodeTitle(std::string_view /*registration*/) { return std::nullopt; }

void gf_matchLivery(AircraftPerformance& aircraft) {
    if (!aircraft.identity.registration.empty()) {
        const auto own = gf_regcodeTitle(aircraft.identity.registration);
        if (own && !gf_liveryFailed(*own)) {
            lf_take(aircraft, *own);
            return;
        }
    }
    for (const std::string_view title : memory.installedTitles) {
        if (gf_liveryFailed(title)) continue;
        lf_take(aircraft, title);
        return;
    }
    aircraft.liveryTitle = {};
}

std::optional<std::string_view> gf_cachedLivery(std::uint32_t hexid) {
    const auto it = memory.LiveryCache.find(hexid);
    if (it == memory.LiveryCache.end()) return std::nullopt;
    if (gf_liveryFailed(it->second)) {
        memory.LiveryCache.erase(it);
        return std::nullopt;
    }
    return it->second;
}

void gf_cacheLivery(std::uint32_t hexid, std::string_view title) { memory.LiveryCache[hexid] = title; }

void gf_dropCachedLivery(std::uint32_t hexid) { memory.LiveryCache.erase(hexid); }

void gf_clearLiveryCache() { memory.LiveryCache.clear(); }

void gf_liveryCreationFailed(const AircraftPerformance& aircraft) {
    if (!stopRequest.stop.load() && !programClosing.load())
        gf_showNotice(
            fmt::format("{} '{}' could not be created by your Sim!", aircraft.identity.callsign, aircraft.liveryTitle),
            true);
    if (!aircraft.liveryTitle.empty()) memory.FailedLiveries.insert(aircraft.liveryTitle);
    memory.FailedAirlineModels.insert(fmt::format("{} {}", gf_modelCode(aircraft.identity.ids.modelId),
                                                  gf_airlineCode(aircraft.identity.ids.airlineId)));
    if (memory.FailedLiveries.size() >= failedTitleLimit) {
        gf_logLine(fmt::format("\n{}Error 81, {}\n", "===> ", tooManyFailedText));
        throw vel::gf_userError(vel::user_error::seeLog, tooManyFailedText);
    }
}

bool gf_liveryFailed(std::string_view title) { return memory.FailedLiveries.contains(title); }

bool gf_isNoMatch(const std::string& text) { return memory.NoMatchTexts.contains(text); }
void gf_addNoMatch(std::string text) { memory.NoMatchTexts.insert(std::move(text)); }
void gf_clearNoMatchTexts() { memory.NoMatchTexts.clear(); }

// Nothing is counted per matching step yet, so there is no summary to write.
void gf_logLiveryMatchingSummary() {}

void gf_logNoMatchList() {
    if (memory.NoMatchTexts.empty()) return;
    gf_logLine("\nNo match found for:");
    for (const std::string& text : memory.NoMatchTexts) gf_logLine(text);
    gf_logLine("");
}

void gf_resetLiveryMatching() {
    memory.installedTitles.clear();
    memory.LiveryCache.clear();
    memory.FailedLiveries.clear();
    memory.FailedAirlineModels.clear();
    memory.NoMatchTexts.clear();
}
