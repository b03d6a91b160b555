// Identity changes and livery respawn.
#include "traffic/identity_changes.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/livery_memory.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/tick_counter.h"
#include "traffic/angles.h"
#include "traffic/live_at_stands.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_learning.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace {

// Takes over what a traffic record says about an aircraft's route, registration and callsign, and
// decides whether the aircraft has to be created again. gf_checkIdentityChange merges the three in
// that order and gathers whether any of them changed; its result tells the caller whether to go on
// with the record. If a change counts and GUID_CHANGES is on, gf_liveryRespawn puts the present
// position at the front of the stream, marks the aircraft as liveryrespawn and queues the removal
// of its object. A buffered aircraft only has its fields updated.
constexpr double samePlaceDegrees = 1e-8;

// What a record changed of an aircraft.
struct IdentityChange {
    bool changed = false;      // the aircraft is to be created again
    bool resetLivery = false;  // and its livery (and state) chosen anew
};

// Only airline, operator and model count; a difference in anything else is no reason for a new
// livery.
bool lf_differs(const AircraftIdentity& a, const AircraftIdentity& b) {
    return a.airlineId != b.airlineId || a.operatorId != b.operatorId || a.modelId != b.modelId;
}

bool lf_endsWithGhostMark(const std::string& callsign) { return !callsign.empty() && callsign.back() == '_'; }

// Fields that are empty in the record keep what the aircraft has. Nothing is reported as changed,
// so no respawn follows.
void lf_mergeBufferedIdentity(LiveAircraft& ac, const FlightIdentity& r) {
    FlightIdentity& a = ac.identity;
    if (!r.destination.isEmpty() && r.destination != a.destination) a.destination = r.destination;
    if (!r.origin.isEmpty() && r.origin != a.origin) a.origin = r.origin;
    if (!r.callsign.empty() && r.callsign != a.callsign) a.callsign = r.callsign;
    if (!r.registration.empty() && r.registration != a.registration) a.registration = r.registration;
}

// True when the record brought nothing new for the route.
bool lf_mergeRoute(LiveAircraft& ac, const FlightIdentity& r) {
    FlightIdentity& a = ac.identity;
    bool same = true;
    // Gaps are filled first. An end just filled equals the record's, so the test for a reversed or
    // new route below then returns early.
    if (a.origin.isEmpty() && !r.origin.isEmpty()) {
        a.origin = r.origin;
        same = false;
    }
    if (a.destination.isEmpty() && !r.destination.isEmpty()) {
        a.destination = r.destination;
        same = false;
    }
    const bool allKnown =
        !a.origin.isEmpty() && !a.destination.isEmpty() && !r.origin.isEmpty() && !r.destination.isEmpty();
    // Both ends must differ before a known route is replaced; a record that changes just one of
    // them is ignored.
    if (!allKnown || r.origin == a.origin || r.destination == a.destination) return same;
    // The same flight seen from the other end of its route.
    const FixedCode<3> park = gf_parkAirportIata();
    // With FRA as the park airport, an aircraft flying FRA to MUC keeps its route when a record
    // says MUC to FRA.
    if (!park.isEmpty() && a.origin == park && r.destination == a.origin) return same;
    a.origin = r.origin;
    a.destination = r.destination;
    // An aircraft moving on the ground goes on as taxiing under its new route and holds its
    // heading; one that is parking or parked is left in its state.
    if (ac.onGround && ac.flightState != FlightState::parking && ac.flightState != FlightState::parked) {
        ac.setFlightState(FlightState::taxi);
        ac.targetHeading = ac.position.heading;
    }
    return false;
}

// The registration tables decide a registration the aircraft did not really have.
IdentityChange lf_checkRegistrationTitle(LiveAircraft& ac, const std::string& registration) {
    const std::optional<AircraftIdentity> known = gf_findRegistration(registration);
    // A title listed for the registration outranks the identity tables: if the aircraft already
    // wears it nothing changes, even when the ids differ.
    if (const auto title = gf_regcodeTitle(registration)) {
        if (*title == ac.liveryTitle) return {};
        if (known) ac.identity.ids = *known;
        return {true, true};
    }
    if (registration == ac.identity.registration) return {};
    if (known && lf_differs(*known, ac.identity.ids)) {
        ac.identity.ids = *known;
        return {true, true};
    }
    return {};
}

bool lf_callsignNamesAirlineOf(const std::string& callsign, const AircraftIdentity& ids) {
    const auto airline = gf_airlineFromCallsign(callsign);
    return airline && (*airline == gf_airlineCode(ids.airlineId) || *airline == gf_airlineCode(ids.operatorId));
}

IdentityChange lf_checkRegistrationChange(LiveAircraft& ac, const TrafficRecord& record) {
    const std::string& registration = record.identity.registration;
    FlightIdentity& a = ac.identity;
    if (registration.empty()) return {};
    IdentityChange change;
    // A registration equal to the callsign counts as not known. The callsign compared is the one
    // held so far, so this has to run before lf_takeCallsign.
    if (a.registration.empty() || (a.registration == a.callsign && registration != a.registration)) {
        // The check comes before the assignment because it compares with the registration the
        // aircraft still holds.
        change = lf_checkRegistrationTitle(ac, registration);
        a.registration = registration;
        return change;
    }
    if (registration == a.registration) return {};
    a.registration = registration;
    const std::optional<AircraftIdentity> known = gf_findRegistration(registration);
    // The new registration is kept in any case, but the livery changes only if the tables know it,
    // its ids differ and the record's callsign names its airline or operator. This keeps a single
    // odd registration from repainting the aircraft.
    if (!known || !lf_differs(*known, a.ids) || !lf_callsignNamesAirlineOf(record.identity.callsign, *known)) return {};
    a.ids = *known;
    // A parked aircraft learns its stand use anew under the registration it has now.
    if (ac.flightState == FlightState::parked) gf_addRealStandOption(ac.standId, ac, StandUse::arrived);
    return {true, true};
}

// False when the record's callsign is the ghost of a live flight.
bool lf_takeCallsign(LiveAircraft& ac, const std::string& callsign, bool& changed) {
    FlightIdentity& a = ac.identity;
    if (callsign.empty() || callsign == a.callsign || callsign == a.registration) return true;
    // A callsign without the trailing underscore replaces its ghost; one with it is refused while
    // the flight itself is live.
    if (!lf_endsWithGhostMark(callsign))
        gf_removeGhost(callsign);
    else if (gf_isLiveCallsign(callsign))
        return false;
    a.callsign = callsign;
    a.callsign1 = callsign;
    a.callsign2.clear();
    changed = true;
    return true;
}

// The livery and the state are chosen again at the next creation.
void lf_resetLivery(LiveAircraft& ac) {
    gf_dropCachedLivery(static_cast<std::uint32_t>(ac.id));
    ac.liveryTitle = {};
    ac.setFlightState(FlightState::birth);
}

}  // namespace

bool gf_checkIdentityChange(LiveAircraft& ac, const TrafficRecord& record) {
    // True lets the record go on with the identity untouched: a respawn during take-off or
    // approach would interrupt the manoeuvre.
    if (ac.takeOffPhase || ac.approach) return true;
    if (ac.simState == SimState::buffer) {
        lf_mergeBufferedIdentity(ac, record.identity);
        return true;
    }
    if (ac.simState != SimState::active || ac.flightState == FlightState::pushing_back || ac.extensionBudget > 0)
        return true;
    bool changed = !lf_mergeRoute(ac, record.identity);
    // Called on its own line, not behind the ||, so that the registration is taken over even when
    // the route has already changed.
    const IdentityChange registration = lf_checkRegistrationChange(ac, record);
    changed = changed || registration.changed;
    if (!lf_takeCallsign(ac, record.identity.callsign, changed)) return false;
    // Without a respawn the simulator keeps showing the aircraft as it is: it keeps its livery
    // and its state.
    if (!changed || !settings::GUID_CHANGES.value.load()) return true;
    // Only after the setting has been checked, because this sets the state back to birth. A change
    // of route or callsign alone respawns with livery and state kept.
    if (registration.resetLivery) lf_resetLivery(ac);
    gf_logLine(fmt::format("          {} respawns", flightText(ac.identity)));
    gf_liveryRespawn(ac);
    return false;
}

void gf_liveryRespawn(LiveAircraft& ac) {
    try {
        PointStream& stream = ac.stream;
        PositionRecord& front = stream.front();
        PositionRecord p = front;
        if (ac.flightState == FlightState::parked) {
            // A parked aircraft keeps just its stand point, which the push below doubles: two
            // points in one place, the second stationary.
            stream.truncate(1);
            front.stationary = true;
            front.track = ac.position.heading * degreesPerRadian;
            // Copied after the changes, so that the new front point carries the stationary mark
            // and the track in degrees too.
            p = front;
        } else {
            p.lat = ac.position.latitude;
            p.lon = ac.position.longitude;
            p.altitude = ac.position.altitude;
            p.roll = ac.position.bank;
            p.rollValid = true;
            front.stationary =
                std::fabs(front.lat - p.lat) <= samePlaceDegrees && std::fabs(front.lon - p.lon) <= samePlaceDegrees;
        }
        p.dueTick = gf_trafficTickNow() + 1;
        // The reference to the old front must not be used from here on, as another point now
        // stands there.
        stream.push_front(p);
        ac.simState = SimState::liveryrespawn;
        ac.savedHeading = ac.position.heading;
        ac.savedHeadingValid = true;
        if (ac.objectId == 0) {
            gf_logError(
                fmt::format("{} removing act {} with objectid=0 ?", "liveryRespawn", flightIdentityText(ac.identity)));
            return;
        }
        // Comes last, when the stream, state and saved heading are ready for the next creation.
        gf_queueObjectRemoval(ac.objectId);
    } catch (const std::exception& e) {
        // Ends here with a log line; gf_checkIdentityChange drops the record either way.
        gf_logError(fmt::format("{}: {}", "liveryRespawn", e.what()));
    }
}
