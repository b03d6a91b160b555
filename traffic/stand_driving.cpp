// Driving onto a stand and making way.
#include "traffic/stand_driving.h"

#include "aircraftdata/wingspan_table.h"
#include "airportparking/learned_updates.h"
#include "foundation/log.h"
#include "foundation/tick_counter.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/angles.h"
#include "traffic/ground_movement.h"
#include "traffic/live_update.h"
#include "traffic/parked_live.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_learning.h"
#include "traffic/steady_time.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double metresPerNm = 1852.0;
// A degree of latitude is about 111 km, so this is roughly a millimetre: only a point practically
// on the stand counts as the same place.
constexpr double samePlaceDegrees = 1e-8;
constexpr double arrivedNm = 2.0 / metresPerNm;
constexpr std::int32_t shortestDriveTicks = 100;
constexpr std::int32_t stopTicks = 50;
constexpr double collisionFactor = 1.1;

LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }

// The static's callsign or registration is the live aircraft's: it is the same aircraft.
std::string lf_sameVersion(const AiAircraft& parked, const LiveAircraft& ac) {
    // Empty names are ruled out first, since two aircraft without a registration would otherwise
    // pass for the same one.
    const FlightIdentity& s = parked.identity;
    const FlightIdentity& l = ac.identity;
    const bool same = (!s.callsign.empty() && s.callsign == l.callsign) ||
                      (!s.registration.empty() && s.registration == l.registration);
    // The leading space matters: gf_makeWay puts this text straight after "for", so an empty
    // result leaves no double space.
    return same ? " the same live version" : "";
}

}  // namespace

void gf_drive2Stand(LiveAircraft& ac, const StandPlace& place) {
    PointStream& stream = ac.stream;
    if (stream.empty()) {
        gf_logError(fmt::format("{} empty sz?", "drive2Stand"));
        return;
    }
    // The reference points into the stream, so it is used only before the two points are appended
    // at the end.
    PositionRecord& newest = stream.back();
    const double speed = ac.standTaxiSpeed;
    const double distance = gf_distanceNm({newest.lat, newest.lon}, {place.lat, place.lon});
    // Nautical miles over knots give hours, and an hour has 360000 ticks of 10 ms: 0.05 nm at 10
    // knots takes 1800 ticks, or 18 s. A speed of zero or less would break the division and gets
    // the shortest drive instead.
    const auto ticks = std::max<std::int64_t>(
        speed > 0.0 ? std::llround(distance * 360000.0 / speed) : shortestDriveTicks, shortestDriveTicks);
    newest.groundSpeed = speed;
    PositionRecord onStand;
    onStand.lat = place.lat;
    onStand.lon = place.lon;
    onStand.altitude = ac.position.altitude;
    onStand.groundSpeed = speed;
    onStand.trueAirspeed = speed;
    // The stand's heading is in radians and the point's track in degrees; targetHeading below
    // takes the radians unchanged.
    onStand.track = place.heading * degreesPerRadian;
    onStand.verticalSpeed = 0.0;
    onStand.dueTick = static_cast<std::int32_t>(stream.front().dueTick + ticks);
    onStand.airborne = false;
    onStand.stationary =
        std::fabs(newest.lat - place.lat) <= samePlaceDegrees && std::fabs(newest.lon - place.lon) <= samePlaceDegrees;
    onStand.adsb = stream.front().adsb;
    onStand.roll = ac.position.bank;
    onStand.rollValid = true;
    PositionRecord stop = onStand;
    stop.groundSpeed = 0.0;
    stop.trueAirspeed = 0.0;
    stop.stationary = true;
    stop.dueTick = onStand.dueTick + stopTicks;
    stream.push_back(onStand);
    stream.push_back(stop);
    ac.targetHeading = place.heading;
    gf_aimAtTarget(ac);
    if (ac.extensionBudget > 0) {
        ac.extensionBudget = 0;
        gf_setPhaseWindows(ac);
    }
}

// The occupied flag does not say who set it, so this is for an aircraft that has not parked yet:
// once parked, it would meet its own flag here and be removed. A stand number that is not found
// skips this test, and the distance decides alone.
void gf_checkArrivalAtStand(LiveAircraft& ac) {
    if (const Stand* stand = gf_standByNumber(ac.standId); stand != nullptr && stand->liveOccupied) {
        // Another live aircraft parked here first.
        ac.extensionBudget = 1;
        gf_removeAircraftFromSim(ac);
        // The flag belongs to the aircraft that parked first, so it is set again after the removal
        // request, whatever that did to it.
        gf_setStandLiveOccupied(ac.standId, true);
        return;
    }
    if (gf_distanceNm(lf_at(ac), {ac.standPlace.lat, ac.standPlace.lon}) > arrivedNm) {
        ac.setFlightState(FlightState::taxi);
        return;
    }
    ac.setFlightState(FlightState::parked);
    ac.parkedSlot = gf_currentWeekSlot();
    gf_setStandLiveOccupied(ac.standId, true);
    if (ac.towed) gf_logLine(fmt::format("          towed aircraft {} parks", flightIdentityText(ac.identity)));
    if (!ac.stream.empty()) ac.stream.front().stationary = true;
    ac.standTime = gf_steadyNow();
    ac.maxStandDistance = 0.0;
    ac.standGrowth = 0;
    gf_applyCargoRule(ac);
    gf_setParkedConfiguration(ac);
    gf_logLine(fmt::format("{:8}: {:8} arrived at stand", gf_standName(ac.standId), ac.identity.callsign));
    twinCheckQueue.push_back(static_cast<std::uint32_t>(ac.id));
    // This may replace the aircraft's ids with those of the dbase, so the cargo rule and the
    // parked configuration above still work with the earlier ones.
    gf_addRealStandOption(ac.standId, ac, StandUse::arrived);
    gf_enforceMaxPark(0);
}

void gf_makeWay(LiveAircraft& ac, const FoundStand& stand) {
    const auto parked = std::find_if(staticAircraftList.begin(), staticAircraftList.end(),
                                     [&stand](const AiAircraft& s) { return s.standId == stand.number; });
    if (parked != staticAircraftList.end()) {
        const std::string text = fmt::format(
            "{:8}: {:8} {} makes way for{} {} {}", stand.name, parked->identity.callsign, parked->identity.registration,
            lf_sameVersion(*parked, ac), ac.identity.callsign, ac.identity.registration);
        if (parked->simState == SimState::active) {
            gf_logLine(text);
            gf_removeStaticFromSim(*parked);
        } else if (parked->simState == SimState::adding2sim) {
            // The request is found by callsign. When none is waiting any more, the creation can't
            // be withdrawn, and the flag has the aircraft removed after it is created.
            if (gf_eraseAddRequest(staticAddQueue, parked->identity.callsign)) {
                parked->cancelled = true;
                gf_logLine("queued " + text);
            } else {
                parked->removeWhenCreated = true;
            }
        }
        // This drops every cancelled static, not just the one above, and invalidates the iterator,
        // so nothing may use parked after it.
        std::erase_if(staticAircraftList, [](const AiAircraft& s) { return s.cancelled; });
    }
    for (const std::uint32_t adjacent : stand.overlaps)
        gf_makeWayAtAdjacent(ac, static_cast<std::int32_t>(adjacent), stand);
}

void gf_makeWayAtAdjacent(LiveAircraft& ac, std::int32_t adjacent, const FoundStand& stand) {
    const Stand* next = gf_standByNumber(adjacent);
    if (next == nullptr) return;
    const double apart = gf_distanceNm({next->lat, next->lon}, {stand.place.lat, stand.place.lon});
    for (AiAircraft& parked : staticAircraftList) {
        if (parked.standId != adjacent || parked.simState != SimState::active) continue;
        // Half wingspans are in nautical miles here, like the distance. With 0.01 and 0.02 the
        // reach is 1.1 * 0.03 = 0.033 nm: a static on a stand 0.03 nm away leaves, one at 0.04 nm
        // stays.
        const double reach =
            collisionFactor * (gf_halfWingspan(parked.identity.ids.modelId) + gf_halfWingspan(ac.identity.ids.modelId));
        if (apart > reach) continue;
        gf_logLine(fmt::format("{:8}: {:8} makes way for {} parking at excluded stand {}", next->name,
                               parked.identity.callsign, ac.identity.callsign, stand.name));
        gf_removeStaticFromSim(parked);
        return;
    }
}

void gf_clearStaticsAround(LiveAircraft& ac) {
    if (!ac.onGround || ac.landingRoll || ac.takeOffPhase) return;
    // Stored before the search, so the position is kept even when no static has to go.
    ac.clearCheckPosition = lf_at(ac);
    for (AiAircraft& parked : staticAircraftList) {
        if (parked.simState != SimState::active || parked.identity.callsign == ac.identity.callsign) continue;
        const double d = gf_distanceNm(lf_at(ac), {parked.standPlace.lat, parked.standPlace.lon});
        if (d > collisionFactor * (ac.halfSpan + parked.halfSpan)) continue;
        gf_removeStaticFromSim(parked);
        // One static per call; leaving at once also means the loop never goes on over a list the
        // removal may have touched.
        return;
    }
}

void gf_applyCargoRule(LiveAircraft& ac) {
    if (ac.identity.ids.cargo != 1 || ac.standCargo) return;
    Stand* stand = gf_standByNumber(ac.standId);
    if (stand == nullptr) return;
    // Set even when the stand is marked already, so the aircraft is done with the rule. With an
    // unknown stand it stays unset, and a later call tries again.
    ac.standCargo = true;
    if (stand->cargo) return;
    stand->cargo = true;
    // Only a real change of the mark is flagged and counted as a learned update.
    stand->cargoChanged = true;
    gf_countLearnedUpdate();
}
