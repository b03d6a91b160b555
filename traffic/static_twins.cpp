// Static aircraft that live traffic makes superfluous or that stand in its way.
#include "traffic/static_twins.h"

#include "traffic/sim_messages.h"
#include "traffic/stand_driving.h"
#include "traffic/traffic_lists.h"

#include <cmath>
#include <string>

namespace {

// Compares static aircraft with live ones and hands those that must go to gf_removeStaticFromSim.
// The twin and duplicate checks compare identities and stop at the first hit, so one call removes
// at most one aircraft. The collision check compares places instead, and the last function clears
// the whole list, including aircraft not yet active.
constexpr double samePlaceDegrees = 1e-8;

// An empty callsign matches nothing; without this test a live aircraft lacking a second callsign
// would match parked ones whose callsign2 is empty too.
bool lf_namesEither(const AiAircraft& parked, const std::string& callsign) {
    return !callsign.empty() && (parked.identity.callsign1 == callsign || parked.identity.callsign2 == callsign);
}

bool lf_isTwin(const LiveAircraft& live, const AiAircraft& parked) {
    const FlightIdentity& l = live.identity;
    if (!l.registration.empty() && l.registration == parked.identity.registration) return true;
    if (lf_namesEither(parked, l.callsign) || lf_namesEither(parked, l.callsign2)) return true;
    // A live "ABC12_" also matches a parked "ABC12".
    return l.callsign.size() > 1 && l.callsign.back() == '_' &&
           lf_namesEither(parked, l.callsign.substr(0, l.callsign.size() - 1));
}

bool lf_isDuplicate(const LiveAircraft& live, const AiAircraft& parked) {
    const FlightIdentity& l = live.identity;
    return (!l.registration.empty() && l.registration == parked.identity.registration) ||
           parked.identity.callsign == l.callsign + "*";
}

}  // namespace

void gf_removeStaticTwin(const LiveAircraft& ac) {
    if (ac.identity.callsign.empty()) return;
    for (AiAircraft& parked : staticAircraftList) {
        if (parked.simState != SimState::active || !lf_isTwin(ac, parked)) continue;
        gf_removeStaticFromSim(parked);
        return;
    }
}

void gf_removeDuplicateStatic() {
    for (const LiveAircraft& live : liveAircraftList) {
        if (live.simState != SimState::active || !live.onGround) continue;
        for (AiAircraft& parked : staticAircraftList) {
            if (parked.simState != SimState::active || !lf_isDuplicate(live, parked)) continue;
            gf_removeStaticFromSim(parked);
            return;
        }
    }
}

void gf_checkLiveGroundCollisions() {
    if (staticAircraftList.empty()) return;
    for (LiveAircraft& ac : liveAircraftList) {
        if (ac.simState != SimState::active || !ac.onGround ||
            (ac.flightState != FlightState::taxi && ac.flightState != FlightState::parking))
            continue;
        // 1e-8 degrees of latitude is about a millimetre, so an aircraft standing still is skipped
        // and costs no clearance search.
        if (std::fabs(ac.position.latitude - ac.clearCheckPosition.lat) < samePlaceDegrees &&
            std::fabs(ac.position.longitude - ac.clearCheckPosition.lon) < samePlaceDegrees)
            continue;
        gf_clearStaticsAround(ac);
    }
}

void gf_removeAllStaticAc() {
    for (AiAircraft& parked : staticAircraftList) {
        if (parked.simState == SimState::active)
            gf_removeStaticFromSim(parked);
        else
            gf_withdrawCreation(parked, staticAddQueue);
    }
    // Erasing waits until the loop is over, because it would invalidate the loop's iterators.
    // Entries not marked cancelled stay listed.
    std::erase_if(staticAircraftList, [](const AiAircraft& ac) { return ac.cancelled; });
}
