// Birth and creation of live aircraft.
#include "traffic/live_birth.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/livery_matching.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/tick_counter.h"
#include "foundation/traffic_clock.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"
#include "simlink/user_aircraft.h"
#include "traffic/air_flight.h"
#include "traffic/angles.h"
#include "traffic/flight_plans.h"
#include "traffic/live_at_stands.h"
#include "traffic/park_airports.h"
#include "traffic/parked_live.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_driving.h"
#include "traffic/stand_learning.h"
#include "traffic/static_parking_plan.h"
#include "traffic/steady_time.h"
#include "traffic/traffic_lists.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// Takes a buffered live aircraft into the simulator. Each tick gf_tryAddToSim tests whether it may
// appear yet, and gf_spawnLiveAc then gives it a livery, a flight state, perhaps a stand, and its
// first position before queueing its id in AddingStack. When the simulator reports the new object,
// gf_onObjectCreated stores the object id and completes the ground start. The steps share the
// point stream, whose front is the place of birth, and the erase flag, which marks an aircraft to
// be dropped.
constexpr double metresPerNm = 1852.0;
constexpr double feetPerNm = 1852.0 / 0.3048;
constexpr std::size_t addQueueBacklog = 10;
constexpr double spawnStandAreaNm = 5.0;
constexpr double groundPitch = 0.6 * radiansPerDegree;  // nose slightly down

// One set of limits for gf_nearUser. lateralFt is the sideways offset from the user aircraft to
// the line along the other aircraft's heading.
struct NearUserLimits {
    double distanceNm;
    double heightFt;
    double lateralFt;
};
constexpr NearUserLimits nearUserLimits[2] = {{4.0, 1000.0, 700.0}, {6.0, 3000.0, 4000.0}};

LatLon lf_at(const PositionRecord& p) { return {p.lat, p.lon}; }
LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }
LatLon lf_user() { return {userState.latitude, userState.longitude}; }

bool lf_endsWithGhostMark(const std::string& callsign) { return !callsign.empty() && callsign.back() == '_'; }

// True when a ground point follows an airborne one anywhere in the stream. Air, air, ground is a
// landing; ground, air, air is a take-off and gives false, as does a stream wholly in the air or
// wholly on the ground.
bool lf_landingAhead(const LiveAircraft& ac) {
    bool airborneSeen = false;
    for (const PositionRecord& p : ac.stream) {
        if (p.airborne)
            airborneSeen = true;
        else if (airborneSeen)
            return true;
    }
    return false;
}

std::size_t lf_activeLiveCount() {
    return static_cast<std::size_t>(
        std::count_if(liveAircraftList.begin(), liveAircraftList.end(),
                      [](const LiveAircraft& ac) { return ac.simState == SimState::active; }));
}

// Completes the identity from the dbase and the callsign; false when it has no usable callsign.
bool lf_completeIdentity(LiveAircraft& ac) {
    FlightIdentity& identity = ac.identity;
    // Ids that did not come from the dbase are replaced as a whole by what the registration finds
    // there. This comes before the airline test, so the callsign is consulted only if the airline
    // is still unknown.
    if (identity.ids.fromDbase == 0 && !identity.registration.empty()) {
        if (const auto found = gf_findRegistration(identity.registration)) identity.ids = *found;
    }
    if (identity.ids.airlineId == 0) {
        const auto airline = gf_airlineFromCallsign(identity.callsign);
        identity.ids.airlineId = gf_internAirline(airline ? *airline : "PVT");
    }
    if (!hasValidCallsign(identity)) identity.callsign = identity.registration;
    return hasValidCallsign(identity);
}

// Tries the title the aircraft already has, then the one cached for its hexid, then a new match.
// Only a new match is written to the cache. On failure the registration is noted as unmatched, so
// gf_tryAddToSim refuses it before the matching is tried again.
bool lf_chooseLivery(LiveAircraft& ac) {
    const auto hexid = static_cast<std::uint32_t>(ac.id);
    bool matched = false;
    if (ac.liveryTitle.empty()) {
        if (const auto cached = gf_cachedLivery(hexid)) {
            ac.liveryTitle = *cached;
        } else {
            gf_matchLivery(ac);
            matched = true;
        }
    }
    if (ac.liveryTitle.empty()) {
        if (!ac.identity.registration.empty()) gf_addNoMatch(identityRegistrationText(ac.identity));
        ac.erase = true;
        return false;
    }
    if (matched) gf_cacheLivery(hexid, ac.liveryTitle);
    return true;
}

void lf_parkAtStand(LiveAircraft& ac, const FoundStand& stand) {
    ac.standPlace = stand.place;
    ac.standId = stand.number;
    ac.standCargo = stand.cargo;
    ac.setFlightState(FlightState::parked);
    ac.parkedSlot = gf_currentWeekSlot();
    gf_setStandLiveOccupied(stand.number, true);
    ac.standTime = gf_steadyNow();
    ac.maxStandDistance = 0.0;
    ac.standGrowth = 0;
    gf_applyCargoRule(ac);
    // The points after the first would lead away from the stand, so one point remains and is moved
    // onto the stand. Stand headings are in radians while a point's track is in degrees, hence the
    // conversion.
    ac.stream.truncate(1);
    PositionRecord& front = ac.stream.front();
    front.lat = stand.place.lat;
    front.lon = stand.place.lon;
    front.track = stand.place.heading * degreesPerRadian;
    gf_addRealStandOption(stand.number, ac, StandUse::createdParked);
    gf_enforceMaxPark(1);
}

}  // namespace

void gf_tryAddToSim(LiveAircraft& ac) {
    PointStream& stream = ac.stream;
    if (stream.empty()) {
        ac.erase = true;
        return;
    }
    // Nothing is decided before the front point is due. After that a refusal takes one of two
    // forms: pop_front discards the point and leaves the aircraft buffered for another try at the
    // next one, while erase gives it up.
    if (stream.front().dueTick > gf_trafficTickNow()) return;
    // A single due point gives nowhere to fly to, and gf_spawnLiveAc needs two.
    if (stream.size() == 1) {
        stream.pop_front();
        ac.erase = true;
        return;
    }
    const std::string& callsign = ac.identity.callsign;
    if (lf_endsWithGhostMark(callsign) && std::find(ghostList.begin(), ghostList.end(), callsign) != ghostList.end()) {
        ac.erase = true;
        return;
    }
    // Points are discarded one by one until the touchdown lies behind, so the aircraft is born on
    // the ground. With air, air, ground, ground, two points go and the first ground point becomes
    // the place of birth.
    if (lf_landingAhead(ac)) {
        stream.pop_front();
        return;
    }
    if (gf_holdForUser(ac)) return;
    // Only births wait for the queue to drain; an aircraft whose flight state is already past
    // birth goes on.
    if (liveAddQueue.size() > addQueueBacklog && ac.flightState == FlightState::birth) {
        stream.pop_front();
        return;
    }
    // The clamp comes before the conversion, because a negative setting turned into an unsigned
    // count would become a huge limit.
    const auto maxLive = static_cast<std::size_t>(std::max(0, settings::MAX_LIVE_SEL.value.load()));
    if (maxLive == 0) {
        ac.erase = true;
        return;
    }
    // Aircraft still on their way into the simulator count too, otherwise several births in a row
    // could pass the limit before the first becomes active.
    if (lf_activeLiveCount() + AddingStack.size() + liveAddQueue.size() >= maxLive &&
        gf_removeFarthestLiveAc(gf_distanceNm(lf_user(), lf_at(stream.front())))) {
        ac.erase = true;
        return;
    }
    const std::string blocked = settings::BLOCK_CALLSIGN.value.load();
    if (!blocked.empty() && blocked == callsign) {
        ac.erase = true;
        return;
    }
    if (!lf_completeIdentity(ac) || gf_isNoMatch(identityRegistrationText(ac.identity))) {
        ac.erase = true;
        return;
    }
    // Tested after lf_completeIdentity, which may have changed the callsign. KLM12_ is dropped
    // while KLM12 is live.
    if (lf_endsWithGhostMark(ac.identity.callsign) && gf_isLiveCallsign(ac.identity.callsign)) {
        ac.erase = true;
        return;
    }
    gf_spawnLiveAc(ac);
}

bool gf_holdForUser(LiveAircraft& ac) {
    PositionRecord& front = ac.stream.front();
    const bool userOnTheGround = userOnGround.load();
    if (!userOnTheGround && settings::COLLISION_USER_AIR.value.load()) {
        // gf_nearUser reads the position block, which gf_initialBlock fills only later, so the
        // front point is copied there first.
        ac.position.latitude = front.lat;
        ac.position.longitude = front.lon;
        ac.position.altitude = front.altitude;
        ac.position.heading = gf_headingIn2Pi(front.track * radiansPerDegree);
        // Held back, not removed: it is created once it has moved clear of the user.
        if (gf_nearUser(ac, 1)) {
            ac.nearUserHeld = true;
            ac.stream.pop_front();
            return true;
        }
        return false;
    }
    if (userOnTheGround && settings::COLLISION_USER_GND.value.load()) {
        // On the ground, distance alone decides: a ground point within 150 m of the user aircraft
        // is discarded, and the birth waits for a later one.
        if (!front.airborne && gf_distanceNm(lf_user(), lf_at(front)) * metresPerNm <= 150.0) {
            ac.stream.pop_front();
            return true;
        }
    }
    return false;
}

bool gf_nearUser(const LiveAircraft& ac, int limits) {
    const NearUserLimits& limit = nearUserLimits[limits == 0 ? 0 : 1];
    const LatLon user = lf_user();
    const double d = gf_distanceNm(user, lf_at(ac));
    if (d > limit.distanceNm) return false;
    if (std::fabs(ac.position.altitude - userState.altitude) >= limit.heightFt) return false;
    // The angle between the aircraft's heading and the direction from the user to it. Its cosine
    // is positive when the aircraft heads away, and its sine times the distance is the sideways
    // offset. At 2 NM, 3 degrees give about 636 ft, inside the 700 ft of set 0, while 4 degrees
    // give about 848 ft, outside it.
    const double a = gf_wrapPi(ac.position.heading - gf_bearingRad(user, lf_at(ac)));
    return std::cos(a) * d > 0.0 && std::fabs(std::sin(a)) * d * feetPerNm <= limit.lateralFt;
}

bool gf_removeNearUser(LiveAircraft& ac, int limits) {
    if (!gf_nearUser(ac, limits)) return false;
    gf_removeAircraftFromSim(ac);
    return true;
}

void gf_spawnLiveAc(LiveAircraft& ac) {
    PointStream& stream = ac.stream;
    if (stream.size() < 2) {
        gf_logError(fmt::format("{} sz:{}", "spawnLiveAc", stream.size()));
        return;
    }
    // The second point decides whether the aircraft counts as standing. The front point is made to
    // agree, because gf_findSpawnStand searches at the front point only when that is marked
    // stationary.
    if (stream[1].stationary) {
        stream[0].stationary = true;
        stream[0].groundSpeed = 0.0;
        stream[1].groundSpeed = 0.0;
        if (stream.size() > 2 && stream[2].stationary) stream[2].groundSpeed = 0.0;
    } else {
        stream[0].stationary = false;
    }
    // Livery, flight state and stand are chosen only at a birth; an aircraft with a later state
    // keeps what it has and gets just a new position block.
    if (ac.flightState == FlightState::birth) {
        if (!lf_chooseLivery(ac)) return;
        if (stream.front().airborne) {
            ac.setFlightState(FlightState::flying);
        } else if (const auto stand = gf_findSpawnStand(ac)) {
            lf_parkAtStand(ac, *stand);
        } else if (ac.erase) {
            // gf_findSpawnStand also returns nothing when the stand was refused, and then sets
            // erase. This must be tested before the cases for an aircraft that simply found no
            // stand.
            return;
        } else if (stream[1].stationary) {
            // Standing on the ground without a stand, it is not created. It stays in the buffer in
            // its birth state and tries again with the next point.
            stream.pop_front();
            return;
        } else {
            ac.setFlightState(FlightState::taxi);
        }
    }
    if (ac.erase) return;
    gf_initialBlock(ac);
    // From here gf_updateLiveAc no longer calls gf_tryAddToSim for it, so it is queued once.
    ac.simState = SimState::adding2sim;
    AddingStack.push_back(static_cast<std::uint32_t>(ac.id));
    if (!lf_endsWithGhostMark(ac.identity.callsign)) gf_removeGhost(ac.identity.callsign);
}

std::optional<FoundStand> gf_findSpawnStand(LiveAircraft& ac) {
    const auto park = gf_parkAirportPlace();
    PositionRecord& front = ac.stream.front();
    if (!gf_parkStandsLoaded() || !park || gf_distanceNm(lf_at(front), park->position) > spawnStandAreaNm)
        return std::nullopt;
    // The place to search is the front point of a standing aircraft, or the last known point of
    // one rolling in at no more than 5 knots with at most 35 m left. Anything faster or farther is
    // taxiing and gets no stand here.
    std::optional<LatLon> at;
    if (front.stationary)
        at = lf_at(front);
    else if (ac.stream[1].groundSpeed <= 5.0 &&
             gf_distanceNm(lf_at(ac.stream.back()), lf_at(front)) * metresPerNm <= 35.0)
        at = lf_at(ac.stream.back());
    if (!at) return std::nullopt;
    auto stand = gf_findParkingStand(*at, ac, 55.0 / metresPerNm, false);
    if (!stand) return std::nullopt;
    const std::string reserved = gf_reservedStandName();
    if ((!reserved.empty() && stand->name == reserved) || stand->name == gf_userStandName(lf_user()))
        return std::nullopt;
    bool free = gf_resolveStandClaim(stand->number, ac.identity.callsign);
    // gf_adjacentStandConflict returns true when the neighbour is no obstacle, so a single false
    // refuses the stand.
    for (const std::uint32_t adjacent : stand->overlaps)
        free = free && gf_adjacentStandConflict(static_cast<std::int32_t>(adjacent), ac, *stand);
    if (!free) {
        // The newcomer gives way to the aircraft already there.
        ac.erase = true;
        return std::nullopt;
    }
    gf_makeWay(ac, *stand);
    // An aircraft that was still rolling in is now treated as standing.
    front.stationary = true;
    front.groundSpeed = 0.0;
    return stand;
}

void gf_initialBlock(LiveAircraft& ac) {
    twinCheckQueue.push_back(static_cast<std::uint32_t>(ac.id));
    const PositionRecord& f = ac.stream.front();
    AircraftPosition& position = ac.position;
    position.latitude = f.lat;
    position.longitude = f.lon;
    position.altitude = f.altitude;
    position.trueAirspeed = f.trueAirspeed;
    // Reports give feet per minute, the position block takes feet per second: -900 becomes -15.
    position.verticalSpeed = f.verticalSpeed / 60.0;
    position.bank = f.rollValid ? f.roll : 0.0;
    position.pitch = f.airborne ? gf_pitchForVerticalSpeed(f.verticalSpeed) : groundPitch;
    // The first source that applies wins: the heading saved over a livery respawn, the stand's
    // heading, the reported track when there is no movement to derive it from, and otherwise the
    // bearing to the next point. The order matters for a parked aircraft, whose stream
    // lf_parkAtStand cut to one point.
    double heading = 0.0;
    if (ac.savedHeadingValid)
        heading = ac.savedHeading;
    else if (ac.flightState == FlightState::parked)
        heading = ac.standPlace.heading;
    else if (ac.stream.size() < 2 || ac.stream[1].stationary)
        heading = f.track * radiansPerDegree;
    else
        heading = gf_bearingRad(lf_at(f), lf_at(ac.stream[1]));
    position.heading = gf_headingIn2Pi(heading);
    if (f.airborne) ac.headingStep = 0.0;
    ac.nearUserHeld = false;
}

bool gf_onObjectCreated(LiveAircraft& ac, const SimMessage& message) {
    if (message.objectId <= 2) return false;
    ac.objectId = message.objectId;
    ac.heightAboveGround = message.value2;
    if (!ac.stream.empty() && !ac.stream.front().airborne) gf_startParked(ac);
    gf_createFlightPlan(ac);
    const std::uint32_t objectId = ac.objectId;
    if (!gf_simRequest([objectId](const simconnect::Handle& handle) {
            return simconnect::RequestDataOnSimObject(handle, sim_id::reqStaticCg, sim_id::defStaticCg, objectId,
                                                      simconnect::Period::Once);
        })) {
        gf_logError("SimConnect request StaticCG fails");
        gf_simRequestError();
    }
    return true;
}

// Runs for each aircraft created on the ground, also a taxiing one; only the parked state goes
// through the stand part. There the first active static aircraft on the same stand is removed, so
// that the two do not overlap.
void gf_startParked(LiveAircraft& ac) {
    ac.onGround = true;
    ac.altitudeStep = 0.0;
    if (ac.flightState == FlightState::parked) {
        ac.parkedSlot = gf_currentWeekSlot();
        const std::string stand = gf_standName(ac.standId);
        gf_logLine(fmt::format("{:8}: {:8} parks", stand, ac.identity.callsign));
        gf_dropCandidatesForStand(ac.standId);
        for (AiAircraft& parked : staticAircraftList) {
            if (parked.standId != ac.standId || parked.simState != SimState::active) continue;
            gf_logLine(fmt::format("{:8}: {:8} parks over static {} \xE2\x80\x94 static will be removed", stand,
                                   ac.identity.callsign, parked.identity.callsign));
            gf_removeStaticFromSim(parked);
            break;
        }
    }
    ac.takeOffCounter = 1;
}
