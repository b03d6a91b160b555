// Stands of the park airport at run time.
#include "traffic/stands.h"

#include "airportparking/learned_updates.h"
#include "airportparking/park_file_state.h"
#include "airportparking/stand_table.h"
#include "foundation/log.h"
#include "simlink/user_aircraft.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Looks up and marks stands in the shared standTable, picks the stand a live aircraft parks on,
// and does the week arithmetic by which parking times are compared. Lookups by number go through
// gf_standByNumber, and gf_foundStand makes a copy for callers that need the data beyond the next
// table change. The worker changes the table while gf_userStandName may run on another thread, so
// the learned radius and the cached user stand are written under standTable.mutex. Distances are
// in nautical miles, so limits given in metres are divided by metresPerNm.
constexpr double metresPerNm = 1852.0;
constexpr double samePlaceDegrees = 1e-8;
constexpr double userStandLimitNm = 55.0 / metresPerNm;
constexpr double undersizedTakenNm = 20.0 / metresPerNm;
constexpr double wideSearchNm = 85.0 / metresPerNm;
constexpr double sizeToleranceNm = 1.8 / metresPerNm;
constexpr double learnedRadiusMarginNm = 1.0 / metresPerNm;
constexpr double nmPerDegreeOfLatitude = 60.0;
constexpr std::int32_t halfHoursPerDay = 48;
constexpr std::int32_t halfHoursPerWeek = 336;

// The user stand asked for last, under standTable.mutex.
struct UserStandCache {
    LatLon position;
    bool valid = false;
    std::string name;
};
UserStandCache userStandCache;

// The worker's: whether the last week slot it checked was unusable, so the log says it once.
bool unusableSlotLogged = false;

LatLon lf_at(const Stand& stand) { return {stand.lat, stand.lon}; }

// A great circle is never shorter than the latitude it spans: stands clearly beyond the limit
// by latitude alone need no distance. The margin keeps rounding from changing the answer.
bool lf_beyondByLatitude(const LatLon& p, const Stand& stand, double limitNm) {
    return std::fabs(p.lat - stand.lat) * nmPerDegreeOfLatitude > limitNm * 1.000001;
}

bool lf_sameIds(const AircraftIdentity& a, const AircraftIdentity& b) {
    return a.airlineId == b.airlineId && a.operatorId == b.operatorId && a.modelId == b.modelId;
}

// A stand whose learned use names the aircraft's flight.
bool lf_learnedFor(const Stand& stand, const LiveAircraft& ac) {
    // An empty callsign would match a use that lacks one of its two, so gf_findParkingStand asks
    // only for a flight that has a callsign. Equal airline, operator and model ids are enough even
    // when neither callsign agrees.
    const FlightIdentity& flight = ac.identity;
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const ParkDataEntry& entry) {
        return entry.order != 0 && entry.real == 1 &&
               (entry.callsign1 == flight.callsign || entry.callsign2 == flight.callsign ||
                lf_sameIds(entry.identity, flight.ids));
    });
}

}  // namespace

bool gf_parkStandsLoaded() { return !standTable.stands.empty(); }

Stand* gf_standByNumber(std::int32_t number) {
    if (number <= 0) return nullptr;
    StandList& stands = standTable.stands;
    // The bisection needs the table in ascending order of number. It yields the first stand not
    // below the number, so the equality test is what rejects a gap: with stands 1, 2 and 5, asking
    // for 3 finds 5 and returns null.
    const auto it = std::lower_bound(stands.begin(), stands.end(), number,
                                     [](const Stand& stand, std::int32_t n) { return stand.number < n; });
    return it != stands.end() && it->number == number ? &*it : nullptr;
}

FoundStand gf_foundStand(const Stand& stand) {
    return {stand.number, stand.name, {stand.lat, stand.lon, stand.heading}, stand.cargo, stand.overlaps};
}

void gf_setStandLiveOccupied(std::int32_t number, bool occupied) {
    if (Stand* stand = gf_standByNumber(number)) stand->liveOccupied = occupied;
}

// Only sets marks; gf_adjustParking clears them on all stands before it marks anew. Overlap
// numbers that name no stand are skipped.
void gf_markSelected(Stand& stand) {
    stand.selected = true;
    for (const std::uint32_t number : stand.overlaps)
        if (Stand* other = gf_standByNumber(static_cast<std::int32_t>(number))) other->blocked = true;
}

std::string gf_standName(std::int32_t number) {
    if (number == 0) return "sid==0?";
    if (const Stand* stand = gf_standByNumber(number)) return stand->name;
    return "sid==?";
}

std::string gf_userStandName(const LatLon& position) {
    std::lock_guard lock(standTable.mutex);
    if (standTable.stands.empty() || !userOnGround.load()) return {};
    // The ground test comes before the cache, so an aircraft in the air gets an empty name even at
    // a remembered position. The cache does not notice table changes and has to be dropped with
    // the stands, as gf_resetStands does.
    UserStandCache& cache = userStandCache;
    if (cache.valid && std::fabs(position.lat - cache.position.lat) < samePlaceDegrees &&
        std::fabs(position.lon - cache.position.lon) < samePlaceDegrees)
        return cache.name;
    double best = 900.0;
    const Stand* nearest = nullptr;
    for (const Stand& stand : standTable.stands) {
        if (lf_beyondByLatitude(position, stand, userStandLimitNm)) continue;
        const double d = gf_distanceNm(position, lf_at(stand));
        if (d <= userStandLimitNm && d < best) {
            best = d;
            nearest = &stand;
        }
    }
    // A miss is kept too, so a user aircraft standing away from all stands does not cause a new
    // scan on each call.
    cache.position = position;
    cache.name = nearest != nullptr ? nearest->name : std::string();
    cache.valid = true;
    return cache.name;
}

std::optional<FoundStand> gf_findParkingStand(const LatLon& position, const LiveAircraft& ac, double limitNm,
                                              bool wide) {
    Stand* best = nullptr;
    bool bestUndersized = false;
    double bestDistance = 0.0;
    Stand* alternative = nullptr;
    double alternativeDistance = 0.0;
    // The latitude test must use the wider of the two limits, or a learned stand 80 m away would
    // be skipped whenever limitNm is smaller.
    const double reach = std::max(limitNm, wide ? wideSearchNm : 0.0);
    const bool hasCallsign = !ac.identity.callsign.empty();
    for (Stand& stand : standTable.stands) {
        if (lf_beyondByLatitude(position, stand, reach)) continue;
        const double d = gf_distanceNm(position, lf_at(stand));
        const bool fits = ac.halfSpan <= stand.radius + sizeToleranceNm;
        if (d <= limitNm && (best == nullptr || d < bestDistance)) {
            // Within 20 m nearness beats size: a stand too small at 15 m wins over a fitting one
            // at 30 m. Farther out a stand too small is passed over.
            if (!fits && d > undersizedTakenNm) continue;
            best = &stand;
            bestDistance = d;
            bestUndersized = !fits;
            // A stand within the limit ends the wide search. An alternative found before it is
            // ignored, because it counts only while best is null.
            wide = false;
        } else if (wide && d <= wideSearchNm && (alternative == nullptr || d < alternativeDistance) && fits &&
                   hasCallsign && lf_learnedFor(stand, ac)) {
            alternative = &stand;
            alternativeDistance = d;
        }
    }
    if (best == nullptr) {
        best = alternative;
        bestUndersized = false;
    }
    if (best == nullptr) return std::nullopt;
    // Checked on the chosen stand alone, so a mismatch gives no stand rather than the next
    // nearest. It comes before the radius is learned, so a rejected aircraft leaves the stand
    // unchanged.
    if (best->heli != (ac.category == AircraftCategory::Rotorcraft)) return std::nullopt;
    if (bestUndersized) {
        {
            std::lock_guard lock(standTable.mutex);
            best->radiusChanged = true;
            // The 1 m margin lies inside the 1.8 m tolerance, so the same aircraft fits next time:
            // a half span of 18 m on a 15 m radius fails (18 > 16.8), the radius becomes 17 m, and
            // then 18 <= 18.8 holds.
            best->radius = ac.halfSpan - learnedRadiusMarginNm;
        }
        gf_countLearnedUpdate();
    }
    return gf_foundStand(*best);
}

float gf_averageParkedHours(std::int64_t halfHours, std::int32_t count) {
    if (count == 0) return 0.0f;
    // Twice the count turns half hours into hours, and half an hour is added: 3 half hours over 2
    // aircraft give 3 / 4 + 0.5 = 1.25.
    return static_cast<float>(static_cast<double>(halfHours) / (2.0 * count) + 0.5);
}

std::int32_t gf_weekKey(WeekSlot slot) { return slot.weekday * halfHoursPerDay + slot.slot - halfHoursPerDay; }

std::int32_t gf_halfHoursSince(WeekSlot now, WeekSlot then) {
    // The remainder can be negative when the week has turned over: from weekday 7 slot 46 (key
    // 334) to weekday 1 slot 2 (key 2) it is -332, and adding 336 gives 4.
    const std::int32_t difference = (gf_weekKey(now) - gf_weekKey(then)) % halfHoursPerWeek;
    return difference < 0 ? difference + halfHoursPerWeek : difference;
}

std::int32_t gf_previousWeekday(std::int32_t weekday) { return weekday <= 1 ? 7 : weekday - 1; }

std::int32_t gf_nextWeekday(std::int32_t weekday) { return weekday >= 7 ? 1 : weekday + 1; }

bool gf_usableWeekSlot(WeekSlot slot, std::string_view where) {
    const bool usable = slot.weekday >= 1 && slot.weekday <= 7 && slot.slot >= 0 && slot.slot < halfHoursPerDay;
    if (usable) {
        // A good slot arms the message again, so each unbroken run of bad slots is logged once,
        // under the name of the first caller to meet it.
        unusableSlotLogged = false;
    } else if (!unusableSlotLogged) {
        unusableSlotLogged = true;
        gf_logError(fmt::format("{}: the clock gives no week slot [{},{}], stand use is not learned or searched", where,
                                slot.weekday, slot.slot));
    }
    return usable;
}

void gf_resetStands() {
    gf_clearStands();
    gf_resetParkFileState();
    LearnedUpdateCount = 0;
    {
        std::lock_guard lock(standTable.mutex);
        userStandCache = {};
    }
    unusableSlotLogged = false;
}
