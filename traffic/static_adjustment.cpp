// The static-parking adjustment: which static aircraft stay, which go, which are planned anew.
#include "traffic/static_adjustment.h"

#include "aircraftdata/wingspan_table.h"
#include "airportparking/stand_table.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/window_display.h"
#include "traffic/parked_live.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_search.h"
#include "traffic/stands.h"
#include "traffic/static_parking_plan.h"
#include "traffic/traffic_intake.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// Reconciles the static aircraft now parked with freshly searched candidates and brings the total
// to the wanted count. gf_adjustParking clears the lists and stand marks, marks the stands taken
// by live aircraft, has candidates searched, and then sorts the active static aircraft into
// keepList and removeList. A candidate that loses to a kept aircraft is erased from
// parkCandidates, so what remains there at the end is what is to be added. Removals are only
// listed at first and carried out last, by lf_removeListed. The steps share these lists and depend
// on their order.
constexpr std::int32_t lastSlot = 47;
constexpr std::size_t listRoom = 256;

bool lf_sameIds(const AircraftIdentity& a, const AircraftIdentity& b) {
    return a.airlineId == b.airlineId && a.operatorId == b.operatorId && a.modelId == b.modelId;
}

void lf_keep(const AiAircraft& a) {
    const FlightIdentity& id = a.identity;
    keepList.push_back(
        {id.callsign, id.callsign1, id.callsign2, id.registration, id.ids, a.parkedSlot, a.standId, false});
}

// Only notes the removal, so staticAircraftList is not changed while lf_reconcileStatics is still
// walking through it.
void lf_remove(const AiAircraft& a) { removeList.push_back({a.identity.callsign, a.standId}); }

// The pointer must point into parkCandidates, since its offset from the start gives the element to
// erase. It must not be used afterwards, because later elements move up.
void lf_dropCandidate(const ParkCandidate* c) {
    parkCandidates.erase(parkCandidates.begin() + (c - parkCandidates.data()));
}

void lf_decideKeepBySlot(const AiAircraft& a, const ParkCandidate* u, WeekSlot now) {
    // The candidate counts as parked fitOffset half hours ago, and the aircraft stays unless it
    // was parked before that. With now at key 58 and an offset of 4 the limit is 54: an aircraft
    // parked at key 50 goes and the candidate remains, one parked at 55 stays and the candidate is
    // dropped.
    const WeekSlot then = gf_weekSlotBack(now, u->fitOffset);
    if (gf_weekKey(a.parkedSlot) < gf_weekKey(then)) {
        lf_remove(a);
    } else {
        lf_keep(a);
        lf_dropCandidate(u);
    }
}

bool lf_seenLive(const std::string& callsign) { return !callsign.empty() && liveIdentities.contains(callsign); }

// A candidate on a stand next to the static aircraft's that would touch it.
const ParkCandidate* lf_crowdingCandidate(const AiAircraft& a, const Stand& stand) {
    for (const ParkCandidate& u : parkCandidates) {
        if (std::find(stand.overlaps.begin(), stand.overlaps.end(), static_cast<std::uint32_t>(u.standNumber)) ==
            stand.overlaps.end())
            continue;
        const Stand* other = gf_standByNumber(u.standNumber);
        if (other == nullptr) continue;
        // Overlapping stands alone are no conflict; the two models must be too large for the
        // distance. Half spans of 17 m and 30 m crowd each other on stands 45 m apart (45 < 47),
        // but not on stands 50 m apart.
        if (gf_distanceNm({stand.lat, stand.lon}, {other->lat, other->lon}) <
            gf_halfWingspan(u.ids.modelId) + gf_halfWingspan(a.identity.ids.modelId))
            return &u;
    }
    return nullptr;
}

// Puts the aircraft on exactly one of the two lists. A flight seen live goes first, whatever its
// stand offers. Without a candidate on its own stand, a crowding neighbour is weighed by parking
// time, and failing that the learned use decides. With a candidate there, the aircraft stays if it
// already shows that use, and otherwise parking time decides again.
void lf_reconcileOne(const AiAircraft& a, WeekSlot now) {
    if (lf_seenLive(a.identity.callsign1) || lf_seenLive(a.identity.callsign2)) {
        lf_remove(a);
        return;
    }
    const auto k = std::find_if(parkCandidates.begin(), parkCandidates.end(),
                                [&](const ParkCandidate& c) { return c.standNumber == a.standId; });
    if (k == parkCandidates.end()) {
        const Stand* stand = gf_standByNumber(a.standId);
        if (stand != nullptr) {
            if (const ParkCandidate* u = lf_crowdingCandidate(a, *stand)) {
                lf_decideKeepBySlot(a, u, now);
                return;
            }
        }
        if (gf_staticStillFits(now, a.standId, a))
            lf_keep(a);
        else
            lf_remove(a);
        return;
    }
    const std::string& callsign = a.identity.callsign;
    // The static aircraft carries its callsign with a star at the end, the candidate without:
    // "ABC12*" matches "ABC12". An empty callsign is ruled out first, or a bare "*" would match
    // it.
    const bool same =
        lf_sameIds(k->ids, a.identity.ids) && ((!k->callsign1.empty() && callsign == k->callsign1 + "*") ||
                                               (!k->callsign2.empty() && callsign == k->callsign2 + "*"));
    if (same) {
        lf_keep(a);
        // The candidate is already standing there; left in the list, it would be created a second
        // time on the same stand.
        parkCandidates.erase(k);
    } else {
        lf_decideKeepBySlot(a, &*k, now);
    }
}

// Whether the learned use the kept aircraft shows goes on into the next half hour.
void lf_markAbsentNextHalfHour(KeepEntry& keep, WeekSlot now) {
    // Without a second callsign there is nothing to change to, and an aircraft that no longer
    // shows its first callsign has already changed. Both keep absentNextHalfHour false.
    if (keep.callsign2.empty()) return;
    if (!keep.callsign1.empty() && keep.callsign.find(keep.callsign1) == std::string::npos) return;
    const Stand* stand = gf_standByNumber(keep.standNumber);
    if (stand == nullptr) return;
    std::string shown = keep.callsign;
    if (!shown.empty() && shown.back() == '*') shown.pop_back();
    const auto use = std::find_if(stand->options.begin(), stand->options.end(), [&](const ParkDataEntry& e) {
        return e.order > 0 && e.day == now.weekday && e.callsign1 == shown && lf_sameIds(e.identity, keep.ids);
    });
    if (use == stand->options.end()) return;
    // At slot 46 the test is on bit 47 of today's use. Slot 47 has no next bit in that set, so
    // tomorrow's uses are asked for half hour 0 instead.
    if (now.slot + 1 <= lastSlot) {
        keep.absentNextHalfHour = !use->hh.test(static_cast<std::size_t>(now.slot + 1));
        return;
    }
    const std::int32_t tomorrow = gf_nextWeekday(now.weekday);
    // Past midnight the ids alone are compared, so a use under another callsign also counts as
    // going on.
    keep.absentNextHalfHour = std::none_of(stand->options.begin(), stand->options.end(), [&](const ParkDataEntry& e) {
        return e.order > 0 && e.day == tomorrow && lf_sameIds(e.identity, keep.ids) && e.hh.test(0);
    });
}

void lf_reconcileStatics(WeekSlot now) {
    for (const AiAircraft& a : staticAircraftList)
        if (a.simState == SimState::active) lf_reconcileOne(a, now);
    // Latest week key first. This leaves the aircraft with the lowest key at the back, where
    // lf_removeSurplus takes from.
    std::stable_sort(keepList.begin(), keepList.end(), [](const KeepEntry& a, const KeepEntry& b) {
        return gf_weekKey(a.parkedSlot) > gf_weekKey(b.parkedSlot);
    });
    for (KeepEntry& keep : keepList) lf_markAbsentNextHalfHour(keep, now);
}

// A static aircraft about to leave is created again under its other callsign, parked since the
// same half hour.
void lf_recreateLeaving(WeekSlot now) {
    std::erase_if(keepList, [&](const KeepEntry& keep) {
        if (!keep.absentNextHalfHour) return false;
        // The time since parking becomes the fit offset, so the new aircraft keeps its age: parked
        // at key 100 with now at key 106 gives 6. The entry moves from keepList to parkCandidates,
        // which leaves the total for lf_removeSurplus unchanged.
        parkCandidates.push_back({keep.standNumber, gf_halfHoursSince(now, keep.parkedSlot), keep.ids, keep.callsign1,
                                  keep.callsign2, keep.registration, false});
        removeList.push_back({keep.callsign, keep.standNumber});
        return true;
    });
}

// Gives up planned candidates first, then kept static aircraft, and parked live ones last. With 5
// kept, 3 live, 4 candidates and 9 wanted the surplus is 3, and three candidates go. The sum is
// made signed before the subtraction, so a shortage turns negative and skips the loop.
void lf_removeSurplus(std::int32_t wanted) {
    auto surplus = static_cast<std::int64_t>(keepList.size() + liveParkedList.size() + parkCandidates.size()) - wanted;
    for (; surplus > 0; --surplus) {
        if (!parkCandidates.empty()) {
            parkCandidates.pop_back();
        } else if (!keepList.empty()) {
            removeList.push_back({keepList.back().callsign, keepList.back().standNumber});
            keepList.pop_back();
        } else if (wanted > 0 && !liveParkedList.empty()) {
            // A wanted count of 0 sets no limit on parked live aircraft.
            const std::int32_t stand = liveParkedList.back().standNumber;
            const auto live = std::find_if(liveAircraftList.begin(), liveAircraftList.end(),
                                           [&](const LiveAircraft& ac) { return ac.standId == stand; });
            if (live != liveAircraftList.end()) gf_removeAircraftFromSim(*live);
            liveParkedList.pop_back();
        } else {
            break;
        }
    }
}

void lf_removeListed() {
    for (const RemoveEntry& entry : removeList) {
        const auto onStand = [&](const AiAircraft& ac) { return ac.standId == entry.standNumber; };
        auto a = std::find_if(staticAircraftList.begin(), staticAircraftList.end(), [&](const AiAircraft& ac) {
            return onStand(ac) && ac.identity.callsign == entry.callsign;
        });
        // If the callsign no longer matches, any static aircraft on that stand is taken, so that
        // the stand is still cleared.
        if (a == staticAircraftList.end())
            a = std::find_if(staticAircraftList.begin(), staticAircraftList.end(), onStand);
        if (a == staticAircraftList.end()) continue;
        if (a->simState == SimState::active || a->simState == SimState::removingfromsim) gf_removeStaticFromSim(*a);
    }
    removeList.clear();
}

// Clears the marks of the last pass, so it must run before stands are reserved or selected. Uses
// still in force are numbered from 1 in list order, while 0 stays 0 because it marks a dropped
// use: 5, 0, 2 becomes 1, 0, 2.
void lf_renumberEntries() {
    for (Stand& stand : standTable.stands) {
        stand.selected = false;
        stand.reserved = false;
        stand.blocked = false;
        std::int32_t order = 0;
        for (ParkDataEntry& e : stand.options) {
            e.skipped = false;
            if (e.order != 0) e.order = ++order;
        }
    }
}

}  // namespace

void gf_adjustParking() {
    const WeekSlot now = gf_logWeekSlot();
    gf_takeLiveIdentities();
    // Reset before the week slot is checked, so a pass that stops there does not leave the window
    // showing the search mode of an earlier one.
    lastPassSoft = false;
    lastPassWeek = false;
    mainWindow.softEntriesUsed.store(false);
    mainWindow.weekEntriesUsed.store(false);
    gf_repaintStatisticsBand();
    // Without a week slot no learned use can be matched: the parking stays as it is.
    if (!gf_usableWeekSlot(now, "gf_adjustParking")) return;
    removeList.clear();
    keepList.clear();
    liveParkedList.clear();
    parkCandidates.clear();
    lf_renumberEntries();
    gf_markReservedStands();
    const std::int32_t wanted = gf_wantedParkCount();
    gf_buildLiveParkedList();
    const auto liveParked = static_cast<std::int32_t>(liveParkedList.size());
    if (wanted > 0 && liveParked > wanted) {
        gf_showNotice(fmt::format("Parking adjustments: {} more live ac than wanted", liveParked - wanted), true);
        gf_removeLongestParked(static_cast<std::size_t>(liveParked - wanted));
        // Built again so that the marks and the count below no longer include the aircraft just
        // removed.
        gf_buildLiveParkedList();
    }
    // Has to precede the search, which passes over selected stands. Stands of static aircraft are
    // not marked here, so a candidate can turn up on one and be weighed against its occupant.
    for (const LiveParkedEntry& entry : liveParkedList)
        if (Stand* stand = gf_standByNumber(entry.standNumber)) gf_markSelected(*stand);
    const auto listed = static_cast<std::int32_t>(liveParkedList.size());
    // When live aircraft fill the wanted count exactly there is no room to plan for, and
    // lf_removeSurplus then takes all kept static aircraft as well.
    if (wanted != listed) gf_searchCandidates(now, wanted, listed);
    lf_reconcileStatics(now);
    lf_recreateLeaving(now);
    lf_removeSurplus(wanted);
    // Sorted only after the trimming, which drops from the back of the list as the search and
    // lf_recreateLeaving left it. The longest parked now come first.
    std::stable_sort(parkCandidates.begin(), parkCandidates.end(),
                     [](const ParkCandidate& a, const ParkCandidate& b) { return a.fitOffset > b.fitOffset; });
    // Must come before lf_removeListed, which empties removeList and would make the notice report
    // 0 removals.
    gf_showNotice(fmt::format("Parking adjustments: {} to be removed, {} to be added\n", removeList.size(),
                              parkCandidates.size()),
                  true);
    lf_removeListed();
}

void gf_resetStaticAdjustment() {
    keepList.clear();
    removeList.clear();
    // Clearing a vector keeps its capacity, so the room is normally reserved on the first call
    // only.
    if (keepList.capacity() < listRoom) keepList.reserve(listRoom);
    if (removeList.capacity() < listRoom) removeList.reserve(listRoom);
}
