// The static parking plan: reading the park airport's file, the wanted count and the search
// passes that fill the to-add list.
#include "traffic/static_parking_plan.h"

#include "airportparking/apf_finder.h"
#include "airportparking/learned_updates.h"
#include "airportparking/park_file_reader.h"
#include "airportparking/park_file_state.h"
#include "airportparking/stand_table.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"
#include "simlink/user_aircraft.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airports.h"
#include "traffic/parked_live.h"
#include "traffic/stand_search.h"
#include "traffic/stands.h"
#include "traffic/static_adjustment.h"
#include "traffic/traffic_intake.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>

namespace {

constexpr std::size_t candidatesRoom = 512;

std::string_view lf_weekdayName(std::int32_t weekday) {
    static constexpr std::array<std::string_view, 7> names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return weekday >= 1 && weekday <= 7 ? names[static_cast<std::size_t>(weekday - 1)] : "???";
}

// Halves away from zero.
std::int32_t lf_percentOf(std::int64_t count, std::int64_t of) {
    if (of == 0) return 0;
    return static_cast<std::int32_t>(std::lround(100.0 * static_cast<double>(count) / static_cast<double>(of)));
}

std::int32_t lf_selectedCount() {
    return static_cast<std::int32_t>(
        std::count_if(standTable.stands.begin(), standTable.stands.end(), [](const Stand& s) { return s.selected; }));
}

std::int32_t lf_shortBy(std::int32_t wanted, std::int32_t present) {
    return present + static_cast<std::int32_t>(parkCandidates.size()) - wanted;
}

void lf_shuffleAndTrim(std::int32_t surplus, std::vector<ParkCandidate>& list) {
    if (settings::RANDOM.value.load() && list.size() > 1) {
        std::vector<std::uint16_t> order(list.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint16_t>(i);
        gf_shuffle(order);
        std::vector<ParkCandidate> shuffled;
        shuffled.reserve(list.size());
        for (const std::uint16_t i : order) shuffled.push_back(std::move(list[i]));
        list = std::move(shuffled);
    }
    if (surplus > 0 && list.size() >= static_cast<std::size_t>(surplus))
        list.resize(list.size() - static_cast<std::size_t>(surplus));
}

std::string_view lf_passName(UseKind kind, DayMatch day) {
    if (kind == UseKind::real) return day == DayMatch::sameDay ? "real" : "week/real";
    return day == DayMatch::sameDay ? "soft" : "week/soft";
}

bool lf_searchPass(WeekSlot now, UseKind kind, DayMatch day, std::int32_t wanted, std::vector<ParkCandidate>& scratch,
                   const UseHalfHours& halfHours) {
    if (wanted == 0) return true;
    const std::int32_t before = lf_selectedCount();
    const std::int32_t maxFit = std::clamp(settings::MAX_FIT.value.load(), 0, 47);
    std::int32_t i = 0;
    bool reached = false;
    for (; i <= maxFit; ++i) {
        gf_searchStands(now, kind, day, i, scratch, &halfHours);
        if (lf_selectedCount() >= wanted) {
            reached = true;
            break;
        }
        parkCandidates.insert(parkCandidates.end(), std::make_move_iterator(scratch.begin()),
                              std::make_move_iterator(scratch.end()));
        scratch.clear();
    }
    if (kind == UseKind::real) {
        maxFitReal = i;
        maxFitSoft = -1;
    } else {
        maxFitSoft = i;
    }
    const std::int32_t found = lf_selectedCount() - before;
    if (found > 0) {
        gf_logLine(fmt::format("{} {} position{} found, Max fit={:.1F} hours{}{}", found, lf_passName(kind, day),
                               gf_plural(found), settings::MAX_FIT_FL.value.load(),
                               fmt::format(", day {}", now.weekday),
                               fmt::format(", hh:{} or {:.1F} hrs, fit: {:.1F} hour", now.slot,
                                           gf_maxFit2Hours(now.slot), gf_maxFit2Hours(i))));
        lastPassSoft = kind == UseKind::soft;
        mainWindow.softEntriesUsed.store(lastPassSoft);
        lastPassWeek = day == DayMatch::anyDay;
        mainWindow.weekEntriesUsed.store(lastPassWeek);
        gf_repaintStatisticsBand();
    }
    return reached;
}

void lf_runSearchPass(WeekSlot now, std::int32_t wanted, std::int32_t present, UseKind kind, DayMatch day,
                      const UseHalfHours& halfHours) {
    std::vector<ParkCandidate> scratch;
    scratch.reserve(candidatesRoom);
    if (!lf_searchPass(now, kind, day, wanted, scratch, halfHours)) return;
    // The last batch is cut at random (with RANDOM), not always at the end of the stand table.
    const std::int32_t surplus = lf_shortBy(wanted, present) + static_cast<std::int32_t>(scratch.size());
    if (surplus > 0 && !scratch.empty()) lf_shuffleAndTrim(surplus, scratch);
    parkCandidates.insert(parkCandidates.end(), std::make_move_iterator(scratch.begin()),
                          std::make_move_iterator(scratch.end()));
    const std::int32_t over = lf_shortBy(wanted, present);
    if (over > 0 && parkCandidates.size() >= static_cast<std::size_t>(over))
        parkCandidates.resize(parkCandidates.size() - static_cast<std::size_t>(over));
}

void lf_byFitOffset(bool largestFirst) {
    std::sort(parkCandidates.begin(), parkCandidates.end(),
              [largestFirst](const ParkCandidate& a, const ParkCandidate& b) {
                  return largestFirst ? a.fitOffset > b.fitOffset : a.fitOffset < b.fitOffset;
              });
}

void lf_setReservedShown(const std::string& name) {
    reservedStandName = name;
    mainWindow.reservedStandFound.store(!name.empty());
    gf_setStatusText(&StatusTexts::reservedStand, name);
    gf_repaintStatusBand();
}

// The stand the user stands on goes into "my_park_airports.txt" for the park airport, and the
// head's stand becomes the reserved one when the table has it.
void lf_takeUserStand() {
    if (userOnGroundKnown.load()) {
        const std::string name = gf_userStandName({userState.latitude, userState.longitude});
        if (!parkAirportList.empty() && parkAirportList.front().icao == parkAirport.icao) {
            ParkAirport& head = parkAirportList.front();
            if (!name.empty() && name != head.stand) {
                head.stand = name;
                gf_writeMyParkAirport();
            }
        } else {
            parkAirportList.push_front({name, {parkAirport.lat, parkAirport.lon}, 0.0, parkAirport.icao});
            gf_writeMyParkAirport();
        }
    }
    std::string reserved;
    if (!parkAirportList.empty() && parkAirportList.front().icao == parkAirport.icao) {
        const std::string& stand = parkAirportList.front().stand;
        if (!stand.empty() && std::any_of(standTable.stands.begin(), standTable.stands.end(),
                                          [&](const Stand& s) { return s.name == stand; }))
            reserved = stand;
    }
    lf_setReservedShown(reserved);
}

}  // namespace

bool gf_hasParkCandidates() { return !parkCandidates.empty(); }

void gf_dropCandidatesForStand(std::int32_t standNumber) {
    std::erase_if(parkCandidates, [standNumber](const ParkCandidate& c) { return c.standNumber == standNumber; });
}

std::int32_t gf_plannedCandidateCount() { return static_cast<std::int32_t>(parkCandidates.size()); }

void gf_resetStaticParkingPlan() {
    parkCandidates.clear();
    maxFitReal = 0;
    maxFitSoft = -1;
    lastPassSoft = false;
    lastPassWeek = false;
    maxParkedCount = 0;
}

std::string gf_readParkedFile() {
    gf_clearStandTable();
    const std::string icaoText = parkAirport.icao.isEmpty() ? std::string("    ") : parkAirport.icao.toString();
    std::string error;
    try {
        const std::string name = gf_findApf(parkAirport.icao);
        if (name.empty()) return fmt::format("{} {} not found", "lf_readParkedFile", icaoText);
        error = gf_readApf(name, parkFileHeader);
    } catch (const vel::UserErrorException& e) {
        // One bad file must not end the run; the airport is given up instead.
        error = fmt::format("{} {}: {}", "lf_readParkedFile", icaoText, e.what());
        gf_logError(error);
    } catch (const std::filesystem::filesystem_error& e) {
        error = fmt::format("{} {}: {}", "lf_readParkedFile", icaoText, e.what());
        gf_logError(error);
    }
    if (error.empty()) lf_takeUserStand();
    mainWindow.parkingFileRead.store(error.empty());
    LearnedUpdateCount = 0;
    mainWindow.learnedUpdates.store(0);
    gf_repaintStatusBand();
    return error;
}

std::int32_t gf_wantedParkCount() {
    const std::int32_t maxPark = settings::MAX_PARK_SEL.value.load();
    std::int32_t count = 0;
    std::int32_t shown = settings::parking_percentage.value.load();
    if (maxPark > 0) {
        const auto n = static_cast<std::int32_t>(standTable.stands.size());
        const std::int32_t custom = settings::CUSTOM_PARKING_PERCENTAGE.value.load();
        const std::int32_t p = custom >= 0 ? custom : settings::parking_percentage.value.load();
        const std::int32_t d = n <= 1 || (n <= 3 && p < 50)
                                   ? 1
                                   : static_cast<std::int32_t>(std::lround(static_cast<double>(n) * p / 100.0));
        count = std::min(maxPark, d);
        shown = lf_percentOf(count, n);
    }
    maxParkedCount = count;
    mainWindow.wantedParked.store(count);
    mainWindow.wantedParkedPercentage.store(shown);
    gf_repaintStatisticsBand();
    return count;
}

void gf_markReservedStands() {
    const std::string user = gf_userStandName({userState.latitude, userState.longitude});
    for (Stand& stand : standTable.stands)
        if ((!reservedStandName.empty() && stand.name == reservedStandName) || (!user.empty() && stand.name == user))
            stand.reserved = true;
}

WeekSlot gf_logWeekSlot() {
    const WeekSlot now = gf_currentWeekSlot();
    gf_logLine(fmt::format("\n{} (utc) It is day {} ({}), {:.1F} hours", gf_trafficTimeOfDayText(), now.weekday,
                           lf_weekdayName(now.weekday), gf_maxFit2Hours(now.slot)));
    return now;
}

void gf_searchCandidates(WeekSlot now, std::int32_t wanted, std::int32_t present) {
    maxFitReal = 0;
    maxFitSoft = -1;
    const auto isShort = [&] { return lf_shortBy(wanted, present) < 0; };
    const UseHalfHours halfHours = gf_useHalfHours();
    lf_runSearchPass(now, wanted, present, UseKind::real, DayMatch::sameDay, halfHours);
    const bool week = settings::WEEK.value.load();
    const bool soft = settings::PARK_SOFT.value.load();
    if (isShort() && week) lf_runSearchPass(now, wanted, present, UseKind::real, DayMatch::anyDay, halfHours);
    if (isShort() && soft) lf_runSearchPass(now, wanted, present, UseKind::soft, DayMatch::sameDay, halfHours);
    if (isShort() && week && soft) lf_runSearchPass(now, wanted, present, UseKind::soft, DayMatch::anyDay, halfHours);
}

void gf_calculateStaticParking() {
    const WeekSlot now = gf_logWeekSlot();
    gf_disableParkingControls();
    parkCandidates.clear();
    gf_resetStaticAdjustment();
    liveParkedList.clear();
    mainWindow.parkedLiveAverageFit.store(-1.0f);
    mainWindow.staticAverageFit.store(-1.0f);
    lastPassSoft = false;
    lastPassWeek = false;
    mainWindow.softEntriesUsed.store(false);
    mainWindow.weekEntriesUsed.store(false);
    gf_repaintStatisticsBand();
    gf_takeLiveIdentities();
    for (Stand& stand : standTable.stands) {
        stand.selected = false;
        stand.reserved = false;
        stand.blocked = false;
    }
    gf_markReservedStands();
    const std::int32_t wanted = gf_wantedParkCount();
    // Without a week slot no learned use can be matched; the plan stays empty.
    if (gf_usableWeekSlot(now, "lf_calculateStaticParking") &&
        static_cast<std::int32_t>(parkCandidates.size()) < wanted)
        gf_searchCandidates(now, wanted, 0);
    lf_byFitOffset(false);
    if (parkCandidates.size() > static_cast<std::size_t>(wanted))
        parkCandidates.resize(static_cast<std::size_t>(wanted));
    if (parkCandidates.empty()) {
        gf_logLine("no parking positions found");
        gf_enableParkingControls();
        return;
    }
    const auto count = static_cast<std::int64_t>(parkCandidates.size());
    gf_logLine(fmt::format("{} positions ({}% vs wanted {}%, with Max fit={:.1F} hours)\n", count,
                           lf_percentOf(count, static_cast<std::int64_t>(standTable.stands.size())),
                           settings::parking_percentage.value.load(), settings::MAX_FIT_FL.value.load()));
    lf_byFitOffset(true);
}
