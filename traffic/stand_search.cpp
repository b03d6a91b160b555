// Which learned stand uses static aircraft can serve now.
#include "traffic/stand_search.h"

#include "aircraftdata/wingspan_table.h"
#include "airportparking/stand_table.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "traffic/parked_live.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

constexpr std::int32_t lastSlot = 47;
constexpr std::size_t ordersRoom = 256;

// Empty texts never match, so missing callsigns or registrations don't make two aircraft the same.
bool lf_same(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

bool lf_sameIds(const AircraftIdentity& a, const AircraftIdentity& b) {
    return a.airlineId == b.airlineId && a.operatorId == b.operatorId && a.modelId == b.modelId;
}

bool lf_hasSlot(const ParkDataEntry& entry, std::int32_t slot) { return entry.hh.test(static_cast<std::size_t>(slot)); }

bool lf_seenLive(const std::string& callsign) {
    // A live aircraft may be listed under its callsign with an underscore appended, so both
    // spellings are looked up.
    return !callsign.empty() && (liveIdentities.contains(callsign) || liveIdentities.contains(callsign + "_"));
}

// Whether an active static aircraft on the overlapping stand stands too close for the use.
bool lf_crowdedBy(const Stand& stand, std::uint32_t overlap, double halfSpan) {
    const Stand* other = gf_standByNumber(static_cast<std::int32_t>(overlap));
    // An overlap whose stand can't be found does not block the use.
    if (other == nullptr) return false;
    const auto parked = std::find_if(staticAircraftList.begin(), staticAircraftList.end(), [&](const AiAircraft& ac) {
        return ac.simState == SimState::active && ac.standId == other->number;
    });
    // The distance is taken between the two stands' positions and compared with the plain sum of
    // the half spans, without the margin that gf_makeWayAtAdjacent adds.
    return parked != staticAircraftList.end() &&
           gf_distanceNm({other->lat, other->lon}, {stand.lat, stand.lon}) < parked->halfSpan + halfSpan;
}

const ParkDataEntry* lf_entryWithOrder(const Stand& stand, std::int32_t order) {
    const auto it = std::find_if(stand.options.begin(), stand.options.end(),
                                 [order](const ParkDataEntry& e) { return e.order == order; });
    return it == stand.options.end() ? nullptr : &*it;
}

// The order of the use a static aircraft on the stand already stands for, among the listed ones.
std::int32_t lf_orderOfStaticThere(const Stand& stand, const std::vector<std::uint16_t>& orders) {
    for (const AiAircraft& parked : staticAircraftList) {
        if (parked.standId != stand.number) continue;
        for (const std::uint16_t order : orders) {
            const ParkDataEntry* e = lf_entryWithOrder(stand, order);
            if (e == nullptr || !lf_sameIds(e->identity, parked.identity.ids)) continue;
            const std::string& callsign = parked.identity.callsign;
            // Static aircraft carry the use's callsign with a star appended: a use with ABC12 is
            // recognised in a static named ABC12*.
            if ((!e->callsign1.empty() && callsign == e->callsign1 + "*") ||
                (!e->callsign2.empty() && callsign == e->callsign2 + "*"))
                return order;
        }
    }
    // Zero can stand for "none" because entries of order 0 are never listed as usable.
    return 0;
}

// Whether the use's aircraft is still on the stand in the half hour after now.
bool lf_staysNextHalfHour(const Stand& stand, const ParkDataEntry& e, WeekSlot now) {
    // Without a second callsign the use counts as staying, whatever its half hours say.
    if (e.callsign2.empty()) return true;
    const std::int32_t next = now.slot + 1;
    if (next <= lastSlot) return lf_hasSlot(e, next);
    const std::int32_t tomorrow = gf_nextWeekday(now.weekday);
    // After slot 47 comes slot 0 of the next weekday, which is held by another entry. Any use of
    // this stand by the same airline, operator and model counts; callsign and registration are not
    // compared.
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const ParkDataEntry& other) {
        return other.order > 0 && other.day == tomorrow && lf_sameIds(other.identity, e.identity) &&
               lf_hasSlot(other, 0);
    });
}

// Adds at most one candidate for the stand. The usable entries are gathered by order number, one
// is chosen, and it is taken only if its aircraft is not around already.
void lf_searchStand(Stand& stand, WeekSlot now, UseKind kind, DayMatch day, std::int32_t weekday, std::int32_t slot,
                    std::int32_t fitOffset, std::vector<ParkCandidate>& candidates) {
    std::vector<std::uint16_t> orders;
    orders.reserve(ordersRoom);
    for (const ParkDataEntry& e : stand.options)
        if (gf_isUsableAt(e, kind, day, weekday, slot, stand)) orders.push_back(static_cast<std::uint16_t>(e.order));
    if (orders.empty()) return;
    std::int32_t order = orders.front();
    if (orders.size() >= 2 && settings::RANDOM.value.load()) {
        // The use that a static on the stand already represents goes before chance; otherwise each
        // search could pick another aircraft for an occupied stand.
        order = lf_orderOfStaticThere(stand, orders);
        if (order == 0) {
            gf_shuffle(orders);
            order = orders.front();
        }
    }
    const auto found = std::find_if(stand.options.begin(), stand.options.end(),
                                    [order](const ParkDataEntry& e) { return e.order == order && e.order >= 1; });
    if (found == stand.options.end()) return;
    ParkDataEntry& e = *found;
    if (gf_isAlreadyPresent(e)) {
        // The skipped mark makes gf_isUsableAt reject this entry from now on. The stand stays
        // unselected, so a later search can still offer another of its uses.
        e.skipped = true;
        return;
    }
    candidates.push_back(
        {stand.number, fitOffset, e.identity, e.callsign1, e.callsign2, e.reg, lf_staysNextHalfHour(stand, e, now)});
    // gf_searchStands passes over selected stands, so a further search with another offset does
    // not give this stand a second candidate.
    gf_markSelected(stand);
}

bool lf_fitsBack(const Stand& stand, std::int32_t weekday, const AiAircraft& ac, std::int32_t from, std::int32_t to) {
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const ParkDataEntry& e) {
        if (e.day != weekday || e.reg != ac.identity.registration || !lf_sameIds(e.identity, ac.identity.ids))
            return false;
        // Walks backwards with both ends included, so from must not be below to, or nothing is
        // tested.
        for (std::int32_t slot = from; slot >= to; --slot)
            if (lf_hasSlot(e, slot)) return true;
        return false;
    });
}

}  // namespace

// The slot must lie within 0 to 47, as test throws out_of_range beyond the set; gf_searchStands
// catches that. The overlap check comes last because it searches the static list for each
// overlapping stand, while the tests before it are cheap.
bool gf_isUsableAt(const ParkDataEntry& entry, UseKind kind, DayMatch day, std::int32_t weekday, std::int32_t slot,
                   const Stand& stand) {
    if (entry.order == 0 || entry.skipped) return false;
    // With any other day match the weekday is ignored, and an entry of any day can serve.
    if (day == DayMatch::sameDay && entry.day != weekday) return false;
    if (kind == UseKind::real ? entry.real == 0 : entry.real == 1) return false;
    if (!entry.hh.test(static_cast<std::size_t>(slot))) return false;
    if (stand.heli && !settings::HELICOPTERS.value.load()) return false;
    if (stand.blocked) return false;
    const double halfSpan = gf_halfWingspan(entry.identity.modelId);
    return std::none_of(stand.overlaps.begin(), stand.overlaps.end(),
                        [&](std::uint32_t overlap) { return lf_crowdedBy(stand, overlap, halfSpan); });
}

// Looks through the chosen candidates, the live identities, the statics and the parked live
// aircraft. The candidates are those of the shared parkCandidates list, so a search filling a
// different vector does not see its own finds here.
bool gf_isAlreadyPresent(const ParkDataEntry& entry) {
    const std::string& c1 = entry.callsign1;
    const std::string& c2 = entry.callsign2;
    if (!entry.reg.empty() && std::any_of(parkCandidates.begin(), parkCandidates.end(),
                                          [&](const ParkCandidate& c) { return c.registration == entry.reg; }))
        return true;
    if (lf_seenLive(c1) || lf_seenLive(c2)) return true;
    const auto names = [&](const std::string& callsign, const std::string& registration) {
        return lf_same(callsign, c1) || lf_same(callsign, c2) || lf_same(registration, entry.reg);
    };
    if (std::any_of(staticAircraftList.begin(), staticAircraftList.end(),
                    [&](const AiAircraft& ac) { return names(ac.identity.callsign1, ac.identity.registration); }))
        return true;
    if (std::any_of(parkCandidates.begin(), parkCandidates.end(),
                    [&](const ParkCandidate& c) { return names(c.callsign1, c.registration); }))
        return true;
    return std::any_of(liveParkedList.begin(), liveParkedList.end(),
                       [&](const LiveParkedEntry& p) { return lf_same(p.callsign, c1) || lf_same(p.callsign, c2); });
}

void gf_searchStands(WeekSlot weekSlot, UseKind kind, DayMatch day, std::int32_t fitOffset,
                     std::vector<ParkCandidate>& candidates) {
    if (!gf_usableWeekSlot(weekSlot, "lf_searchStands")) return;
    std::int32_t slot = weekSlot.slot - fitOffset;
    std::int32_t weekday = weekSlot.weekday;
    // Slot 3 with an offset of 5 gives -2, which becomes slot 46 of the previous weekday. One step
    // back is all this handles, so the offset must not exceed 48.
    if (slot < 0) {
        slot += 48;
        weekday = gf_previousWeekday(weekday);
    }
    // An exception ends the search for the remaining stands too; candidates found before it stay
    // in the list.
    try {
        for (Stand& stand : standTable.stands) {
            if (stand.reserved || stand.selected) continue;
            lf_searchStand(stand, weekSlot, kind, day, weekday, slot, fitOffset, candidates);
        }
    } catch (const std::out_of_range& e) {
        gf_logError(fmt::format("{}: day: {}, offset {}: {}", "lf_searchStands", fmt::format("[{},{}]", weekday, slot),
                                fitOffset, e.what()));
    }
}

bool gf_staticStillFits(WeekSlot weekSlot, std::int32_t standNumber, const AiAircraft& ac) {
    const Stand* stand = gf_standByNumber(standNumber);
    if (stand == nullptr) return false;
    // Without a time nothing is decided: the aircraft stays where it stands.
    if (!gf_usableWeekSlot(weekSlot, "gf_staticStillFits")) return true;
    // The wider of the two fit ranges counts, capped at 47 half hours so that the window reaches
    // back no further than the previous weekday.
    const std::int32_t fit = std::min(std::max(maxFitReal, maxFitSoft), lastSlot);
    if (lf_fitsBack(*stand, weekSlot.weekday, ac, weekSlot.slot, std::max(weekSlot.slot - fit, 0))) return true;
    // The window began today and has been searched completely, so yesterday has no say.
    if (weekSlot.slot - fit >= 0) return false;
    const std::int32_t back = std::min(fit - weekSlot.slot, 46);
    return lf_fitsBack(*stand, gf_previousWeekday(weekSlot.weekday), ac, lastSlot, lastSlot - back);
}

ParkedCount gf_countParkedStatics(bool average) {
    const WeekSlot now = gf_currentWeekSlot();
    std::int32_t count = 0;
    std::int64_t halfHours = 0;
    for (const AiAircraft& ac : staticAircraftList) {
        // An aircraft being removed is still counted with the active ones; those waiting for
        // creation are not.
        if (ac.simState != SimState::active && ac.simState != SimState::removingfromsim) continue;
        ++count;
        halfHours += gf_halfHoursSince(now, ac.parkedSlot);
    }
    if (average && !lastPassWeek) {
        const float hours = gf_averageParkedHours(halfHours, count);
        // The exchange stores the new average and returns the old one in a single step, so the
        // band is repainted only when the value changes.
        if (mainWindow.staticAverageFit.exchange(hours) != hours) gf_repaintStatisticsBand();
    }
    // When no new average was worked out, the count is fresh but the hours are those stored last.
    return {count, mainWindow.staticAverageFit.load()};
}
