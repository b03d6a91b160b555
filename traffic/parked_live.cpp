// Live aircraft parked at the park airport's stands.
#include "traffic/parked_live.h"

#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "traffic/sim_messages.h"
#include "traffic/static_parking_plan.h"
#include "traffic/steady_time.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Picks out the live aircraft that are both active and parked, and counts, lists or removes them.
// gf_parkedSecondsList ranks them by stand time, and gf_enforceMaxPark and gf_removeLongestParked
// take the aircraft to remove from the front of that ranking. A removal only changes the
// aircraft's state and queues its object; the element stays in liveAircraftList, so the loops can
// remove while they iterate, and the aircraft drops out of later counts at once.
constexpr std::size_t parkedSecondsRoom = 128;
constexpr std::int64_t unitsPerMinute = 60 * steadyUnitsPerSecond;

bool lf_parkedActive(const LiveAircraft& ac) {
    return ac.simState == SimState::active && ac.flightState == FlightState::parked;
}

std::int32_t lf_parkedLiveCount() {
    return static_cast<std::int32_t>(std::count_if(liveAircraftList.begin(), liveAircraftList.end(), lf_parkedActive));
}

}  // namespace

ParkedCount gf_countLiveParked(bool average) {
    const WeekSlot now = gf_currentWeekSlot();
    std::int32_t count = 0;
    std::int64_t halfHours = 0;
    for (const LiveAircraft& ac : liveAircraftList) {
        if (!lf_parkedActive(ac)) continue;
        ++count;
        // A slot whose weekday is 0 adds no half hours, though its aircraft is still part of the
        // count.
        if (average && ac.parkedSlot.weekday > 0) halfHours += gf_halfHoursSince(now, ac.parkedSlot);
    }
    if (average) {
        const float hours = gf_averageParkedHours(halfHours, count);
        // exchange stores the new mean and returns the old one, so the band is repainted only when
        // the value differs.
        if (mainWindow.parkedLiveAverageFit.exchange(hours) != hours) gf_repaintStatisticsBand();
    }
    // Without average this is the mean an earlier call stored.
    return {count, mainWindow.parkedLiveAverageFit.load()};
}

void gf_buildLiveParkedList() {
    liveParkedList.clear();
    const std::int64_t now = gf_steadyNow();
    const bool initialLoadOnly = settings::INITIAL_LOAD_ONLY.value.load();
    for (LiveAircraft& ac : liveAircraftList) {
        if (!lf_parkedActive(ac)) continue;
        // Listed with 0 minutes, such an aircraft sorts to the front and the time limit does not
        // touch it.
        if (ac.atStand) {
            liveParkedList.push_back({ac.identity.callsign, ac.standId, 0});
            continue;
        }
        // Whole minutes, cut off: 90 minutes 59 seconds gives 90 and stays, 91 minutes leaves
        // unless it is a heavy.
        const auto minutes = static_cast<std::int32_t>((now - ac.standTime) / unitsPerMinute);
        const std::int32_t longest = ac.category == AircraftCategory::Heavy ? 180 : 90;
        if (initialLoadOnly || minutes <= longest)
            liveParkedList.push_back({ac.identity.callsign, ac.standId, minutes});
        else
            gf_removeAircraftFromSim(ac);
    }
    std::stable_sort(
        liveParkedList.begin(), liveParkedList.end(),
        [](const LiveParkedEntry& a, const LiveParkedEntry& b) { return a.minutesParked < b.minutesParked; });
}

void gf_enforceMaxPark(std::int32_t newcomer) {
    // Counted once, before either removal. With a maximum of 20, 15 parked, a newcomer of 1 and 5
    // statics, the live check passes (16 against 20), but the total of 21 removes one static.
    const std::int32_t parked = lf_parkedLiveCount();
    const std::int32_t maximum = maxParkedCount;
    if (maximum <= 0) return;
    if (!settings::INITIAL_LOAD_ONLY.value.load() && maximum < parked + newcomer) {
        const std::vector<ParkedSeconds> longest = gf_parkedSecondsList();
        LiveAircraft* ac = longest.empty() ? nullptr : gf_findLiveAc(longest.front().hexid);
        if (ac != nullptr && ac->simState == SimState::active) {
            gf_logLine(fmt::format("{:8}: {} live max park exceeded, removed", gf_standName(ac->standId),
                                   ac->identity.callsign));
            gf_removeAircraftFromSim(*ac);
        }
    }
    // A static aircraft on its way out still counts until its object is reported gone.
    const auto statics = std::count_if(staticAircraftList.begin(), staticAircraftList.end(), [](const AiAircraft& ac) {
        return ac.simState == SimState::active || ac.simState == SimState::removingfromsim;
    });
    if (maximum >= parked + newcomer + statics || staticAircraftList.empty()) return;
    const auto earliest = std::min_element(
        staticAircraftList.begin(), staticAircraftList.end(),
        [](const AiAircraft& a, const AiAircraft& b) { return gf_weekKey(a.parkedSlot) < gf_weekKey(b.parkedSlot); });
    // If the earliest one is already leaving or not yet active, no other is taken in its place, so
    // repeated calls while it leaves remove no second one.
    if (earliest->simState != SimState::active) return;
    gf_logLine(fmt::format("{:8}: {} static max park exceeded, removed", gf_standName(earliest->standId),
                           earliest->identity.callsign));
    gf_removeStaticFromSim(*earliest);
}

void gf_removeLongestParked(std::size_t count) {
    const std::vector<ParkedSeconds> longest = gf_parkedSecondsList();
    // Keeps the range below inside the list when count exceeds the number parked.
    const std::size_t n = std::min(count, longest.size());
    for (LiveAircraft& ac : liveAircraftList) {
        const bool chosen = std::any_of(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(n),
                                        [&ac](const ParkedSeconds& p) { return p.hexid == std::uint32_t(ac.id); });
        if (!chosen) continue;
        gf_logLine(
            fmt::format("live parked {} at {} removed", flightIdentityText(ac.identity), gf_standName(ac.standId)));
        gf_removeAircraftFromSim(ac);
    }
}

std::vector<ParkedSeconds> gf_parkedSecondsList() {
    std::vector<ParkedSeconds> list;
    list.reserve(parkedSecondsRoom);
    const std::int64_t now = gf_steadyNow();
    for (const LiveAircraft& ac : liveAircraftList)
        if (lf_parkedActive(ac))
            list.push_back({static_cast<std::uint32_t>(ac.id), (now - ac.standTime) / steadyUnitsPerSecond});
    // Ties in whole seconds keep the order of liveAircraftList.
    std::stable_sort(list.begin(), list.end(),
                     [](const ParkedSeconds& a, const ParkedSeconds& b) { return a.seconds > b.seconds; });
    return list;
}
