// Learning stand use from live aircraft.
#include "traffic/stand_learning.h"

#include "aircraftdata/dbase_lookups.h"
#include "airportparking/learned_updates.h"
#include "airportparking/stand_table.h"
#include "foundation/log.h"
#include "traffic/stands.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::int32_t lastSlot = 47;
constexpr std::size_t dayOfSlots = 48;

bool lf_hasSlot(const ParkDataEntry& entry, std::int32_t slot) { return entry.hh.test(static_cast<std::size_t>(slot)); }

// Half hours run from 0 to 47 and a stay past midnight goes on in another entry, so the highest
// one set is the latest of that entry's day. An empty set gives nothing.
std::optional<std::int32_t> lf_highestSlot(const HalfHourSet& hh) {
    for (std::int32_t slot = lastSlot; slot >= 0; --slot)
        if (hh.test(static_cast<std::size_t>(slot))) return slot;
    return std::nullopt;
}

// The first learned entry of the registration on the weekday.
std::optional<std::size_t> lf_learnedEntry(const Stand& stand, std::int32_t weekday, const std::string& registration) {
    for (std::size_t i = 0; i < stand.options.size(); ++i) {
        const ParkDataEntry& e = stand.options[i];
        if (e.order != 0 && e.day == weekday && e.reg == registration && e.real == 1 && e.fromAirportFile == 0)
            return i;
    }
    return std::nullopt;
}

// The airport file says when this aircraft stands here on this weekday, and now is not such a time.
bool lf_fileSaysOtherwise(const Stand& stand, WeekSlot now, const std::string& registration) {
    for (const ParkDataEntry& e : stand.options)
        if (e.order != 0 && e.day == now.weekday && e.reg == registration && e.real == 1 && e.fromAirportFile == 1 &&
            !lf_hasSlot(e, now.slot))
            return true;
    return false;
}

// The limit applies to the gap since the last learned half hour, not to the whole stay, and is
// itself excluded: with 6, a gap of 5 still widens the entry and 6 does not. Cargo is tested
// first, so a heavy freighter gets 12.
std::int32_t lf_stayLimit(const LiveAircraft& ac) {
    if (ac.identity.ids.cargo == 1) return 12;
    return ac.category == AircraftCategory::Heavy ? 8 : 6;
}

// Learns the stay in the entry of today, or of yesterday when the stay began before midnight.
void lf_learn(Stand& stand, LiveAircraft& ac, const std::string& registration, WeekSlot now, bool complete) {
    std::optional<std::size_t> found = lf_learnedEntry(stand, now.weekday, registration);
    if (found) {
        ParkDataEntry& entry = stand.options[*found];
        // This half hour is learned already, so all that can change is that the stay is now over.
        if (lf_hasSlot(entry, now.slot)) {
            if (complete) entry.cpl = true;
            return;
        }
    } else {
        found = lf_learnedEntry(stand, gf_previousWeekday(now.weekday), registration);
    }
    // A stay recorded as complete is over: a new one begins.
    if (!found || stand.options[*found].cpl) {
        stand.addOption(ac.identity.ids, now, ac.identity.callsign, registration, complete);
        return;
    }
    // The position is kept because addOption may move the entries and leave the reference below
    // dangling; after the widening only the index is used.
    const std::size_t index = *found;
    const ParkDataEntry& entry = stand.options[index];
    const std::optional<std::int32_t> last = lf_highestSlot(entry.hh);
    if (!last) return;
    LearnedSlot learned{{entry.day, *last}, entry.order};
    // A refusal means that the gap is too long or that no entry for the new day could be added;
    // the stay then starts an entry of its own.
    if (gf_setOccupiedHalfHours(now, stand, entry.order, learned, ac, registration, complete))
        gf_countLearnedUpdate();
    else
        stand.addOption(ac.identity.ids, now, ac.identity.callsign, registration, complete);
    // Found by position: the entries addOption appended leave it where it was.
    if (complete) stand.options[index].cpl = true;
}

bool lf_inWindow(const ParkDataEntry& entry, std::int32_t first, std::int32_t last) {
    for (std::int32_t slot = first; slot <= last; ++slot)
        if (lf_hasSlot(entry, slot)) return true;
    return false;
}

}  // namespace

void gf_addRealStandOption(std::int32_t standNumber, LiveAircraft& ac, StandUse use) {
    const std::string registration = gf_withoutGhostMark(ac.identity.registration);
    if (registration.empty()) return;
    const std::optional<AircraftIdentity> known = gf_findRegistration(registration);
    if (!known) return;
    // The ids are replaced before the stand is looked up, so the aircraft keeps the dbase's
    // identity even if nothing is learned afterwards.
    ac.identity.ids = *known;
    Stand* stand = gf_standByNumber(standNumber);
    if (stand == nullptr) return;
    const WeekSlot now = gf_currentWeekSlot();
    if (!gf_usableWeekSlot(now, "lf_addRealStandOption")) return;
    try {
        if (lf_fileSaysOtherwise(*stand, now, registration)) return;
        // Leaving and vanishing both end the stay. The entry is then marked complete, and the next
        // stay of this registration gets a new one.
        lf_learn(*stand, ac, registration, now, use == StandUse::left || use == StandUse::vanished);
    } catch (const std::out_of_range& e) {
        gf_logError(fmt::format("{}: hh_now: {}, {}", "lf_addRealStandOption", now.slot, e.what()));
    }
}

bool gf_setOccupiedHalfHours(WeekSlot now, Stand& stand, std::int32_t order, LearnedSlot& learned, LiveAircraft& ac,
                             const std::string& registration, bool complete) {
    if (order == 0) return true;
    if (learned.slot == now) return true;
    // Say slot 46 was learned last and it is now slot 1 of the next day: the gap is 3 half hours.
    // It passes the limit of 6, and the differing weekdays lead to the branch that crosses
    // midnight.
    const std::int32_t f = gf_halfHoursSince(now, learned.slot);
    if (f <= 0 || f >= lf_stayLimit(ac)) return false;
    const std::string& callsign = ac.identity.callsign;
    if (learned.slot.weekday == now.weekday) {
        std::vector<std::int32_t> slots = gf_halfHoursBack(now, f);
        if (stand.updateOptions(slots, order)) stand.setOptionCallsign(order, callsign);
    } else {
        const AddedOption added = stand.addOption(ac.identity.ids, now, callsign, registration, complete);
        // Leaves before learned is touched, so the caller's record still names the old entry.
        if (!added.added) return false;
        std::vector<std::int32_t> slots;
        slots.reserve(dayOfSlots);
        gf_appendHalfHoursBack(slots, f, now);
        // Both orders are passed because the half hours fall into two entries: those before
        // midnight belong to the old one, those after it to the new one.
        stand.updateOptionsWrapped(slots, order, added.order);
        stand.setOptionCallsign(order, callsign);
        stand.setOptionCallsign(added.order, callsign);
        learned.order = added.order;
    }
    learned.slot = now;
    return true;
}

void gf_adoptParkDataNames(LiveAircraft& ac, WeekSlot weekSlot) {
    const std::int32_t width = ac.category == AircraftCategory::Heavy ? 14 : 10;
    // The window is cut at the day's ends and does not reach into the neighbouring weekday: slot 5
    // gives 0 to 15, and slot 40 of a heavy gives 26 to 47.
    const std::int32_t first = std::max(weekSlot.slot - width, 0);
    const std::int32_t last = std::min(weekSlot.slot + width, lastSlot);
    const std::string k = ac.identity.callsign;
    const std::string bare = gf_withoutGhostMark(k);
    if (bare.empty()) return;
    for (const Stand& stand : standTable.stands) {
        for (const ParkDataEntry& e : stand.options) {
            if (e.order == 0 || e.day != weekSlot.weekday || e.identity.airlineId != ac.identity.ids.airlineId ||
                e.callsign2.empty() || !lf_inWindow(e, first, last))
                continue;
            // Both forms of the callsign are tried against both names of the entry, so a
            // ghost-marked aircraft still finds its flight.
            if (e.callsign1 != k && e.callsign2 != k && e.callsign1 != bare && e.callsign2 != bare) continue;
            ac.identity.callsign1 = e.callsign1;
            ac.identity.callsign2 = e.callsign2;
            ac.identity.namesAdopted = 1;
            // The first match in table order wins. The aircraft's own callsign stays as it was;
            // only the two names and the adopted mark are set.
            return;
        }
    }
}
