// Stands and their learned uses.
#include "airportparking/stand.h"

#include "aircraftdata/dbase_lookups.h"
#include "airportparking/learned_updates.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace {

// Turns parking observations into entries of a stand's options and widens them afterwards.
// addOption appends an entry holding a single half hour and returns its order number; with that
// number a caller later adds callsigns or half hours to the same entry. The half-hour lists are
// built newest first and consumed from the back, so the caller's list shrinks as slots are
// applied. Nothing here takes a lock.
constexpr std::int32_t slotsPerDay = 48;
constexpr std::int32_t lastSlot = 47;
constexpr std::size_t reservedOverlaps = 8;

// Searches by the order field, not by position. The pointer leads into the vector, so it is good
// only until options grows; null means no match.
ParkDataEntry* lf_entryWithOrder(std::vector<ParkDataEntry>& options, std::int32_t order) {
    const auto it = std::find_if(options.begin(), options.end(),
                                 [order](const ParkDataEntry& entry) { return entry.order == order; });
    return it == options.end() ? nullptr : &*it;
}

// Slots are ints from the caller's arithmetic; anything outside the day is a range failure
// (bitset::set raises it for every position past 47, negative ones included).
void lf_setSlot(HalfHourSet& hh, std::int32_t slot) { hh.set(static_cast<std::size_t>(slot)); }

std::int32_t lf_popBack(std::vector<std::int32_t>& slots) {
    const std::int32_t slot = slots.back();
    slots.pop_back();
    return slot;
}

}  // namespace

Stand::Stand(std::string name_, std::vector<ParkDataEntry> options_, StandPosition position, double radiusMeters,
             std::int16_t type_, bool cargo_, bool ramp_, bool heli_)
    : options(std::move(options_)),
      name(std::move(name_)),
      lat(position.lat),
      lon(position.lon),
      heading(position.heading),
      radius(radiusMeters * nmPerMeter),
      type(type_),
      cargo(cargo_),
      ramp(ramp_),
      heli(heli_) {
    overlaps.reserve(reservedOverlaps);
}

std::string gf_withoutGhostMark(std::string_view callsign) {
    if (callsign.ends_with('_')) callsign.remove_suffix(1);
    return std::string(callsign);
}

AddedOption Stand::addOption(const AircraftIdentity& identity, WeekSlot weekSlot, std::string_view callsign,
                             std::string_view registration, bool cpl) {
    if (registration.empty()) return {};
    // A clock that could not give the time has no slot to learn in.
    if (weekSlot.slot < 0 || weekSlot.slot > lastSlot || weekSlot.weekday < 1 || weekSlot.weekday > 7) {
        gf_logError(
            fmt::format("addOption: no week slot [{},{}] for {}", weekSlot.weekday, weekSlot.slot, registration));
        return {};
    }
    HalfHourSet hh;
    lf_setSlot(hh, weekSlot.slot);
    // The entry goes to the end, so with three entries present the new one gets order 4.
    const auto order = static_cast<std::int32_t>(options.size()) + 1;

    AircraftIdentity ids = identity;
    if (ids.fromDbase == 0) {
        if (const auto found = gf_findRegistration(registration)) ids = *found;
    }
    // Compares whole sets: an entry already widened to slots 20 and 21 does not match a new
    // sighting in 20, which then gets an entry of its own.
    const bool known = std::any_of(options.begin(), options.end(), [&](const ParkDataEntry& entry) {
        return entry.reg == registration && entry.day == weekSlot.weekday && entry.hh == hh;
    });
    if (known) return {};

    ParkDataEntry entry;
    entry.identity = ids;
    entry.reg = std::string(registration);
    entry.callsign1 = gf_withoutGhostMark(callsign);
    entry.hh = hh;
    entry.order = order;
    entry.day = weekSlot.weekday;
    entry.fromAirportFile = 0;
    entry.real = 1;
    entry.cpl = cpl;
    options.push_back(std::move(entry));
    gf_countLearnedUpdate();
    return {order, true};
}

void Stand::setOptionCallsign(std::int32_t order, std::string_view callsign) {
    const std::string cleaned = gf_withoutGhostMark(callsign);
    // Tested after cleaning, so a lone "_" counts as empty too. Order 0 marks dropped entries,
    // which must not be matched.
    if (cleaned.empty() || order == 0) return;
    ParkDataEntry* entry = lf_entryWithOrder(options, order);
    if (entry == nullptr) return;
    // The first callsign is never replaced here, but the second is: with A and B stored, C takes
    // the place of B.
    if (entry->callsign1.empty())
        entry->callsign1 = cleaned;
    else if (cleaned != entry->callsign1 && cleaned != entry->callsign2)
        entry->callsign2 = cleaned;
}

bool Stand::updateOptions(std::vector<std::int32_t>& slots, std::int32_t order) {
    ParkDataEntry* entry = lf_entryWithOrder(options, order);
    if (entry == nullptr) return false;
    // A slot is popped before it is set, so one that is out of range is gone from the list while
    // those in front of it remain.
    try {
        while (!slots.empty()) lf_setSlot(entry->hh, lf_popBack(slots));
    } catch (const std::out_of_range& e) {
        gf_logError(fmt::format("{} exception:{}", "updateOptions", e.what()));
        return false;
    }
    return true;
}

bool Stand::updateOptionsWrapped(std::vector<std::int32_t>& slots, std::int32_t firstOrder, std::int32_t secondOrder) {
    ParkDataEntry* first = lf_entryWithOrder(options, firstOrder);
    if (first == nullptr) return false;
    try {
        // For slot 1 and four half hours the list is 1, 0, 47, 46. The first entry takes 46 and 47
        // and the loop stops, leaving 1 and 0. A 0 at the back means that yesterday has no slots.
        if (!slots.empty() && slots.back() != 0) {
            while (!slots.empty()) {
                const std::int32_t slot = lf_popBack(slots);
                lf_setSlot(first->hh, slot);
                if (slot == lastSlot) break;
            }
        }
        // Looked up only now, so a false for a missing second entry leaves the first one already
        // widened.
        ParkDataEntry* second = lf_entryWithOrder(options, secondOrder);
        if (second == nullptr) return false;
        while (slots.size() >= 2) lf_setSlot(second->hh, lf_popBack(slots));
        return true;
    } catch (const std::out_of_range& e) {
        gf_logError(fmt::format("{} exception:{}", "updateOptionsWrapped", e.what()));
        return false;
    }
}

// From slot 1, three steps give 1, 0, 47. The weekday is not used, and a zero or negative n
// appends nothing.
void gf_appendHalfHoursBack(std::vector<std::int32_t>& slots, std::int32_t n, WeekSlot weekSlot) {
    std::int32_t slot = weekSlot.slot;
    for (std::int32_t i = 0; i < n; ++i) {
        slots.push_back(slot);
        slot = slot == 0 ? lastSlot : slot - 1;
    }
}

std::vector<std::int32_t> gf_halfHoursBack(WeekSlot weekSlot, std::int32_t n) {
    std::vector<std::int32_t> slots;
    slots.reserve(slotsPerDay);
    gf_appendHalfHoursBack(slots, n, weekSlot);
    return slots;
}
