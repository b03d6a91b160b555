// Static aircraft at the park airport's stands: creation, the user's collisions and the removal
// of all parking.
#include "traffic/static_aircraft.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/wingspan_table.h"
#include "airportparking/stand_table.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/traffic_clock.h"
#include "simlink/user_aircraft.h"
#include "traffic/live_birth.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/stands.h"
#include "traffic/static_parking_plan.h"
#include "traffic/static_twins.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr std::int32_t lastStaticId = 9999;
constexpr double feetPerNm = 6076.11549;
constexpr double samePositionDegrees = 1e-8;

std::int32_t staticIdCounter = 0;  // the whole process: static ids are not reused soon
std::optional<LatLon> lastGroundCheck;

bool lf_onOrNext(const Stand& stand, std::int32_t number) {
    return number == stand.number || std::find(stand.overlaps.begin(), stand.overlaps.end(),
                                               static_cast<std::uint32_t>(number)) != stand.overlaps.end();
}

bool lf_beingRemoved(const AiAircraft& ac) {
    return ac.simState == SimState::removingfromsim || ac.simState == SimState::liveryrespawn || ac.removeWhenCreated;
}

// A static aircraft on the stand or next to it is still being removed: its stand frees soon.
bool lf_waitsForRemoval(const ParkCandidate& c) {
    const Stand* stand = gf_standByNumber(c.standNumber);
    if (stand == nullptr) return false;
    return std::any_of(staticAircraftList.begin(), staticAircraftList.end(),
                       [&](const AiAircraft& ac) { return lf_beingRemoved(ac) && lf_onOrNext(*stand, ac.standId); });
}

std::string lf_callsignOf(const ParkCandidate& c, std::int32_t id) {
    if (c.callsign1.empty()) return fmt::format("{}{}{}", gf_airlineCode(c.ids.airlineId), id, "*");
    const std::string& first = c.staysNextHalfHour ? c.callsign1 : c.callsign2;
    const std::string& other = c.staysNextHalfHour ? c.callsign2 : c.callsign1;
    return gf_staticCallsign(first.empty() ? other : first);
}

// Whether the candidate's stand can take it; the reason is logged when not.
bool lf_standFree(const ParkCandidate& c, const Stand& stand) {
    const std::string name = stand.name;
    for (const LiveAircraft& live : liveAircraftList) {
        if (live.flightState != FlightState::parking && live.flightState != FlightState::parked) continue;
        if (!lf_onOrNext(stand, live.standId)) continue;
        if (live.standId == stand.number)
            gf_logLine(fmt::format("{:8}: no static parking for {}, live aircraft {} standing here", name, c.callsign1,
                                   live.identity.callsign));
        else
            gf_logLine(
                fmt::format("{:8}: no static parking for {}, live aircraft {} is adjacent at {}, possibly "
                            "colliding",
                            name, c.callsign1, live.identity.callsign, gf_standName(live.standId)));
        return false;
    }
    for (const AiAircraft& parked : staticAircraftList) {
        if (!lf_onOrNext(stand, parked.standId)) continue;
        gf_logLine(
            fmt::format("{:8}: no static parking for {}, static aircraft {} is adjacent at {}, possibly "
                        "colliding",
                        name, c.callsign1, parked.identity.callsign, gf_standName(parked.standId)));
        return false;
    }
    if (stand.liveOccupied) {
        gf_logLine(fmt::format("{:8}: no static parking for {}, live aircraft occupies the stand", name, c.callsign1));
        return false;
    }
    return true;
}

double lf_angleDifference(double a, double b) {
    double d = std::fmod(a - b, 2.0 * std::numbers::pi);
    if (d > std::numbers::pi) d -= 2.0 * std::numbers::pi;
    if (d < -std::numbers::pi) d += 2.0 * std::numbers::pi;
    return d;
}

LatLon lf_user() { return {userState.latitude, userState.longitude}; }

LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }

}  // namespace

std::string gf_staticCallsign(const std::string& name) {
    std::string callsign = name;
    while (!callsign.empty() && callsign.back() == '_') callsign.pop_back();
    if (callsign.empty() || callsign.back() != '*') callsign += '*';
    return callsign;
}

std::int32_t gf_nextStaticId() {
    staticIdCounter = staticIdCounter >= lastStaticId ? 1 : staticIdCounter + 1;
    return staticIdCounter;
}

void gf_setLastStaticId(std::int32_t last) { staticIdCounter = last; }

void gf_prepareNextStatic() {
    if (parkCandidates.empty() || standTable.stands.empty()) return;
    // The best candidate that need not wait for a removal.
    auto waiting = std::find_if_not(parkCandidates.rbegin(), parkCandidates.rend(), lf_waitsForRemoval);
    if (waiting == parkCandidates.rend()) return;
    const ParkCandidate c = *waiting;
    parkCandidates.erase(std::next(waiting).base());
    const Stand* stand = gf_standByNumber(c.standNumber);
    if (stand == nullptr) {
        gf_logError(fmt::format("stand with id {} not found", c.standNumber));
        return;
    }
    if (!lf_standFree(c, *stand)) return;
    const std::int32_t id = gf_nextStaticId();
    FlightIdentity identity;
    identity.ids = c.ids;
    identity.callsign = lf_callsignOf(c, id);
    identity.callsign1 = c.callsign1;
    identity.callsign2 = c.callsign2;
    identity.registration = c.registration;
    AircraftPerformance performance(identity);
    performance.id = id;
    AiAircraft ac(performance, stand->number, {stand->lat, stand->lon, stand->heading}, stand->cargo);
    if (!gf_matchLiveryStatic(ac, stand->name, stand->cargo)) return;
    ac.parkedSlot = gf_weekSlotBack(gf_currentWeekSlot(), c.fitOffset);
    ac.simState = SimState::adding2sim;
    AddRequest request;
    request.initialPosition = {stand->lat, stand->lon, 0.0, 0.0, 0.0, stand->heading * 180.0 / std::numbers::pi, 1, 0};
    request.callsign = ac.identity.callsign;
    request.liveryTitle = ac.liveryTitle;
    request.id = static_cast<std::uint32_t>(id);
    staticAircraftList.push_back(std::move(ac));
    staticAddQueue.push_back(std::move(request));
}

void gf_removeAllParking() {
    parkCandidates.clear();
    gf_removeAllStaticAc();
    for (LiveAircraft& ac : liveAircraftList) {
        const FlightState state = ac.flightState;
        if (state != FlightState::pushing_back && state != FlightState::pushed_back && state != FlightState::taxi &&
            state != FlightState::take_off && state != FlightState::parked)
            continue;
        ac.standPlace = {};
        ac.standId = 0;
        ac.standCargo = false;
        gf_withdrawLiveAc(ac);
    }
    std::erase_if(liveAircraftList, [](const LiveAircraft& ac) { return ac.cancelled; });
    gf_resetParkAirport();
}

void gf_checkUserAirCollisions() {
    const LatLon user = lf_user();
    const double heading = userState.trueHeading;
    const double height = userState.altitudeAboveGround;
    for (LiveAircraft& x : liveAircraftList) {
        if (x.simState != SimState::active) continue;
        const double d = gf_distanceNm(user, lf_at(x));
        if (height < 500.0 && x.onGround && d <= 1.0) {
            const double beta = lf_angleDifference(gf_bearingRad(user, lf_at(x)), heading);
            if (std::sin(std::fabs(beta)) * d * feetPerNm <= 50.0) {
                gf_removeAircraftFromSim(x);
                return;
            }
        }
        if (gf_removeNearUser(x, 0)) return;
    }
}

void gf_checkUserGroundCollisions() {
    const LatLon user = lf_user();
    const double w = gf_userHalfWingspan().value_or(gf_largestHalfSpan());
    for (LiveAircraft& x : liveAircraftList) {
        if (x.simState != SimState::active || !x.onGround) continue;
        if (gf_distanceNm(user, lf_at(x)) <= 1.15 * (w + x.halfSpan)) {
            gf_removeAircraftFromSim(x);
            return;
        }
    }
    if (lastGroundCheck && std::fabs(lastGroundCheck->lat - user.lat) <= samePositionDegrees &&
        std::fabs(lastGroundCheck->lon - user.lon) <= samePositionDegrees)
        return;
    lastGroundCheck = user;
    for (AiAircraft& parked : staticAircraftList) {
        if (parked.simState != SimState::active) continue;
        if (gf_distanceNm(user, {parked.standPlace.lat, parked.standPlace.lon}) <= 1.1 * parked.halfSpan + 1.1 * w) {
            gf_removeStaticFromSim(parked);
            return;
        }
    }
}

void gf_resetUserCollisionState() { lastGroundCheck.reset(); }
