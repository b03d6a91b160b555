// Live aircraft at the park airport's stands.
#include "traffic/live_at_stands.h"

#include "aircraftdata/wingspan_table.h"
#include "airportparking/stand_table.h"
#include "foundation/log.h"
#include "simlink/user_aircraft.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_driving.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// Settles who gets a stand at the park airport when live aircraft compete for one. A taxiing
// aircraft comes in through gf_try2Park, which clears the stand and its overlapping neighbours
// before driving on. A newborn one asks gf_resolveStandClaim and gf_adjacentStandConflict instead,
// and may lose. Occupants are found by standId in liveAircraftList, and callsigns of removed
// ghosts go into ghostList, which gf_tryAddToSim reads to refuse their return.
constexpr double metresPerNm = 1852.0;
constexpr double samePlaceDegrees = 1e-8;
constexpr double nearSearchNm = 20.0 / metresPerNm;
constexpr double wideSearchNm = 55.0 / metresPerNm;
constexpr double collisionFactor = 1.1;

// An aircraft being re-created for a new livery keeps its callsign.
bool lf_beingRemoved(const LiveAircraft& ac) { return ac.simState == SimState::removingfromsim; }

bool lf_endsWithGhostMark(const std::string& callsign) { return !callsign.empty() && callsign.back() == '_'; }

// Cuts the last character whatever it is: "KLM12_" gives "KLM12", but "KLM12" gives "KLM1". Test
// for the ghost mark first where that matters.
std::string lf_withoutLast(const std::string& callsign) {
    return callsign.empty() ? callsign : callsign.substr(0, callsign.size() - 1);
}

// Gives the first live aircraft with this stand number, whatever its state, so callers test
// flightState and simState themselves. The pointer leads into liveAircraftList and must not be
// kept across a change of the list.
LiveAircraft* lf_liveOnStand(std::int32_t number) {
    const auto it = std::find_if(liveAircraftList.begin(), liveAircraftList.end(),
                                 [number](const LiveAircraft& ac) { return ac.standId == number; });
    return it == liveAircraftList.end() ? nullptr : &*it;
}

// Whether a live aircraft on the adjacent stand is in the way of one parking at the stand.
bool lf_inTheWay(const LiveAircraft& there, std::int32_t adjacent, const LiveAircraft& ac, const FoundStand& stand) {
    const bool standing = there.flightState == FlightState::parked || there.flightState == FlightState::pushing_back;
    if (!standing || there.simState != SimState::active) return false;
    const Stand* next = gf_standByNumber(adjacent);
    if (next == nullptr || (next->lat == 0.0 && next->lon == 0.0)) return false;
    // The distance runs between the two stand places, not between the aircraft, and the reach has
    // a tenth added as margin. Seen in metres, two half spans of 17 give a reach of 37.4: a
    // neighbour 36 away is in the way, one 40 away is not.
    const double reach =
        collisionFactor * (gf_halfWingspan(ac.identity.ids.modelId) + gf_halfWingspan(there.identity.ids.modelId));
    return gf_distanceNm({next->lat, next->lon}, {stand.place.lat, stand.place.lon}) <= reach;
}

// Each name is tested for being empty first, because "no reserved stand" or "user not on a stand"
// must not match a stand that has no name.
bool lf_takenBySomeoneElse(const FoundStand& stand) {
    const std::string reserved = gf_reservedStandName();
    if (!reserved.empty() && stand.name == reserved) return true;
    const std::string user = gf_userStandName(LatLon{userState.latitude, userState.longitude});
    return !user.empty() && stand.name == user;
}

}  // namespace

void gf_try2Park(LiveAircraft& ac, bool wide) {
    PointStream& stream = ac.stream;
    if (stream.empty()) {
        gf_logError(fmt::format("{} empty sz?", "try2Park"));
        return;
    }
    const LatLon newest{stream.back().lat, stream.back().lon};
    // Within 1e-8 degrees, about a millimetre, the newest point counts as unchanged. It is stored
    // before the search, so a search that finds nothing is not repeated until the aircraft reports
    // another place.
    if (std::fabs(newest.lat - ac.parkSearchPosition.lat) <= samePlaceDegrees &&
        std::fabs(newest.lon - ac.parkSearchPosition.lon) <= samePlaceDegrees)
        return;
    ac.parkSearchPosition = newest;
    const auto found = gf_findParkingStand(newest, ac, wide ? wideSearchNm : nearSearchNm, wide);
    if (!found || lf_takenBySomeoneElse(*found)) return;
    const FoundStand& stand = *found;
    if (LiveAircraft* there = lf_liveOnStand(stand.number);
        there != nullptr && there->flightState == FlightState::parked && there->simState == SimState::active) {
        gf_logLine(fmt::format("{:8}: {:8} removed, {} wants to park there", stand.name, there->identity.callsign,
                               ac.identity.callsign));
        gf_removeAircraftFromSim(*there);
    }
    // Neighbours give way to an aircraft that is already taxiing in. At a birth it is the other
    // way round: gf_findSpawnStand drops the newcomer.
    for (const std::uint32_t adjacent : stand.overlaps)
        gf_clearAdjacentStands(static_cast<std::int32_t>(adjacent), ac, stand);
    gf_makeWay(ac, stand);
    ac.standPlace = stand.place;
    ac.standId = stand.number;
    ac.standCargo = stand.cargo;
    if (stream.size() > 1) {
        stream.truncate(1);
        // A curve built toward the points just cut would lead past the stand.
        gf_clearCurve(ac.curve);
    }
    ac.setFlightState(FlightState::parking);
    gf_drive2Stand(ac, stand.place);
}

void gf_clearGhostList() { ghostList.clear(); }

void gf_removeGhost(const std::string& callsign) {
    const std::string ghostCallsign = callsign + "_";
    for (LiveAircraft& ac : liveAircraftList) {
        if (lf_beingRemoved(ac) || ac.identity.callsign != ghostCallsign) continue;
        if (ac.flightState == FlightState::parked)
            gf_logLine(fmt::format("{:8}: {:8} is a ghost and will be removed, continue with {}",
                                   gf_standName(ac.standId), ac.identity.callsign, callsign));
        else
            gf_logLine(fmt::format("          {:8} is a ghost and will be removed, continue with {}",
                                   ac.identity.callsign, callsign));
        // From now on gf_tryAddToSim drops a buffered aircraft with this callsign, so the ghost
        // does not come back while the list holds it.
        ghostList.push_back(ac.identity.callsign);
        gf_removeAircraftFromSim(ac);
        return;
    }
}

bool gf_isLiveCallsign(const std::string& callsign) {
    const std::string held = lf_withoutLast(callsign);
    for (const LiveAircraft& ac : liveAircraftList)
        if (!lf_beingRemoved(ac) && ac.identity.callsign == held) return true;
    return false;
}

// The tests run from the strongest claim to the weakest: same callsign wins, a ghost loses to its
// own flight, a real flight replaces any ghost, a ghost displaces nobody else, and between two
// real flights the occupant's live reports decide.
bool gf_resolveStandClaim(std::int32_t number, const std::string& callsign) {
    LiveAircraft* there = lf_liveOnStand(number);
    if (there == nullptr || there->simState != SimState::active) return true;
    const FlightState state = there->flightState;
    if (state != FlightState::parked && state != FlightState::pushing_back && state != FlightState::pushed_back)
        return true;
    // A reference into the occupant's own record, so each log line that uses it comes before the
    // removal.
    const std::string& held = there->identity.callsign;
    const std::string name = gf_standName(number);
    if (held == callsign) {
        gf_logLine(
            fmt::format("{:8}: {:8} ac with same callsign {} wants it, remove existing ... ", name, held, callsign));
        gf_removeAircraftFromSim(*there);
        return true;
    }
    // Only the ghost mark makes two callsigns one flight: KLM12 is no ghost of KLM123.
    if (lf_endsWithGhostMark(callsign) && lf_withoutLast(callsign) == held) return false;
    if (lf_endsWithGhostMark(held) && !lf_endsWithGhostMark(callsign)) {
        gf_logLine(fmt::format("{:8}: {:8} ghost, replace by {}", name, held, callsign));
        gf_removeAircraftFromSim(*there);
        return true;
    }
    if (lf_endsWithGhostMark(callsign)) return false;
    // An occupant still confirmed by live points keeps the stand. gf_extendStream clears atStand
    // once a parked aircraft's reports have run out, and from then on another real flight may take
    // its place.
    if (there->atStand) return false;
    gf_logLine(fmt::format("{:8}: {:8} removed because another live {} wants the stand ...", name, held, callsign));
    gf_removeAircraftFromSim(*there);
    return true;
}

// True means the neighbour is no obstacle, so a caller can join the results for several stands
// with "and". An aircraft with the same callsign does not count as an obstacle.
bool gf_adjacentStandConflict(std::int32_t adjacent, const LiveAircraft& ac, const FoundStand& stand) {
    const LiveAircraft* there = lf_liveOnStand(adjacent);
    return there == nullptr || there->identity.callsign == ac.identity.callsign ||
           !lf_inTheWay(*there, adjacent, ac, stand);
}

void gf_clearAdjacentStands(std::int32_t adjacent, const LiveAircraft& ac, const FoundStand& stand) {
    LiveAircraft* there = lf_liveOnStand(adjacent);
    if (there == nullptr || !lf_inTheWay(*there, adjacent, ac, stand)) return;
    gf_logLine(fmt::format("{:8}: {:8} removed by parking {} at adjacent and possibly colliding stand {}",
                           gf_standName(adjacent), there->identity.callsign, ac.identity.callsign, stand.name));
    gf_removeAircraftFromSim(*there);
}

void gf_clearStand(const std::string& name) {
    if (name.empty()) return;
    const auto stand = std::find_if(standTable.stands.begin(), standTable.stands.end(),
                                    [&name](const Stand& s) { return s.name == name; });
    if (stand == standTable.stands.end()) return;
    const std::int32_t number = stand->number;
    // At most one aircraft leaves per call. The live list is searched only when no active static
    // aircraft held the stand, and a live one that is already pushing back is left alone.
    for (AiAircraft& ac : staticAircraftList) {
        if (ac.standId == number && ac.simState == SimState::active) {
            gf_removeStaticFromSim(ac);
            return;
        }
    }
    for (LiveAircraft& ac : liveAircraftList) {
        if (ac.standId == number && ac.simState == SimState::active && ac.flightState == FlightState::parked) {
            gf_removeAircraftFromSim(ac);
            return;
        }
    }
}
