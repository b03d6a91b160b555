// Live aircraft at stands. No stands are loaded yet, so no live aircraft stands on one: every
// claim succeeds and nobody is parked beyond the maximum. Ghosts need no stands.
#include "traffic/live_at_stands.h"

#include "foundation/log.h"
#include "traffic/sim_messages.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

namespace {

// An aircraft being re-created for a new livery keeps its callsign.
bool lf_beingRemoved(const LiveAircraft& ac) { return ac.simState == SimState::removingfromsim; }

}  // namespace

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
        ghostList.push_back(ac.identity.callsign);
        gf_removeAircraftFromSim(ac);
        return;
    }
}

bool gf_isLiveCallsign(const std::string& callsign) {
    const std::string held = callsign.empty() ? callsign : callsign.substr(0, callsign.size() - 1);
    for (const LiveAircraft& ac : liveAircraftList)
        if (!lf_beingRemoved(ac) && ac.identity.callsign == held) return true;
    return false;
}

bool gf_resolveStandClaim(std::int32_t /*number*/, const std::string& /*callsign*/) { return true; }

bool gf_adjacentStandConflict(std::int32_t /*adjacent*/, const LiveAircraft& /*ac*/, const FoundStand& /*stand*/) {
    return true;
}

void gf_enforceMaxPark(std::int32_t /*newcomer*/) {}

ParkedCount gf_countLiveParked() {
    ParkedCount parked;
    for (const LiveAircraft& ac : liveAircraftList)
        if (ac.simState == SimState::active && ac.flightState == FlightState::parked) ++parked.count;
    return parked;
}

void gf_clearStand(const std::string& /*name*/) {}

// Static aircraft come only with the static parking, so there is none to find, compare or hit.
void gf_removeStaticTwin(const LiveAircraft& /*ac*/) {}

void gf_removeAllStaticAc() {
    for (AiAircraft& ac : staticAircraftList) gf_removeStaticFromSim(ac);
}

void gf_removeDuplicateStatic() {}

void gf_checkLiveGroundCollisions() {}
