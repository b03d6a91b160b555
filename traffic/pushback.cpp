// Leaving a stand.
#include "traffic/pushback.h"

#include "foundation/log.h"
#include "foundation/tick_counter.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/angles.h"
#include "traffic/ground_movement.h"
#include "traffic/stands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Replaces the stream of a parked aircraft with a short timed path off its stand. Both start
// functions keep only the front point, append copies of it moved to new places, and derive each
// due tick from the distance at the stand taxi speed. The stream must therefore hold at least one
// point on entry. The pushback leaves a second turn point in altTurnPoint for the other side,
// while the pull-out has a single target and starts the engines itself.
constexpr double feetPerNm = 1852.0 / 0.3048;
constexpr double straightRadii = 2.5;
const LightSet leavingLights{1, 1, 0, 1, 0, 1, 0};

LatLon lf_at(const PositionRecord& p) { return {p.lat, p.lon}; }
LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }

// Ticks to cover the distance at the aircraft's stand taxi speed.
std::int64_t lf_ticksAtStandSpeed(const LiveAircraft& ac, double distanceNm) {
    // 0.05 nm at speed 5 takes 0.05 * 360000 / 5 = 3600 ticks. The floor of 1 prevents a division
    // by zero for an aircraft without a speed.
    return std::llround(distanceNm * 360000.0 / std::max(ac.standTaxiSpeed, 1.0));
}

// A point on the ground the aircraft moves to at its stand taxi speed.
PositionRecord lf_movingPoint(const LiveAircraft& ac, const LatLon& at, std::int64_t due) {
    // Fields not set below carry over from the front point.
    PositionRecord p = ac.stream.front();
    p.lat = at.lat;
    p.lon = at.lon;
    p.groundSpeed = ac.standTaxiSpeed;
    p.trueAirspeed = ac.standTaxiSpeed;
    p.verticalSpeed = 0.0;
    p.airborne = false;
    p.stationary = false;
    p.dueTick = static_cast<std::int32_t>(due);
    return p;
}

}  // namespace

void gf_startPushback(LiveAircraft& ac) {
    ac.extensionBudget = 0;
    const Stand* stand = gf_standByNumber(ac.standId);
    if (stand == nullptr) return;
    const double behind = gf_headingIn2Pi(ac.standPlace.heading + std::numbers::pi);
    const std::int64_t tick = gf_trafficTickNow();
    const double straightNm = straightRadii * stand->radius;
    const LatLon end = gf_destinationPoint(lf_at(ac), behind, straightNm * feetPerNm);
    const std::int64_t n = lf_ticksAtStandSpeed(ac, straightNm);
    ac.stream.front().groundSpeed = ac.standTaxiSpeed;
    // The nose keeps its direction while the aircraft moves backwards.
    ac.targetHeading = ac.position.heading;
    const PositionRecord straightEnd = lf_movingPoint(ac, end, tick + n);
    ac.stream.truncate(1);
    ac.stream.push_back(straightEnd);
    gf_insertMidPoint(ac);
    // Index 1 is read as the point halfway to the straight end. The reference is used only before
    // the next push_back, which may move the ring's storage.
    const PositionRecord& mid = ac.stream[1];
    const double halfSpanFeet = ac.halfSpan * feetPerNm;
    const LatLon positiveSide = gf_destinationPoint(end, behind + std::numbers::pi / 2.0, halfSpanFeet);
    const LatLon negativeSide = gf_destinationPoint(end, behind - std::numbers::pi / 2.0, halfSpanFeet);
    // One due tick serves both sides, as they lie equally far from the middle. With n = 3600,
    // speed 5, a 0.05 nm straight and a half span of 0.01 nm, it is tick + 1800 + 1939, later than
    // the straight end at tick + 3600.
    const std::int64_t turnDue = tick + n / 2 + lf_ticksAtStandSpeed(ac, gf_distanceNm(lf_at(mid), positiveSide));
    ac.altTurnPoint = lf_movingPoint(ac, positiveSide, turnDue);
    ac.stream.push_back(lf_movingPoint(ac, negativeSide, turnDue));
    gf_setLights(ac, leavingLights);
    ac.setFlightState(FlightState::pushing_back);
    ac.pushbackPhase = 2;
}

void gf_startPullOut(LiveAircraft& ac) {
    ac.leavingStand = false;
    ac.extensionBudget = 0;
    const LatLon ahead = gf_destinationPoint({ac.standPlace.lat, ac.standPlace.lon}, ac.standPlace.heading,
                                             2.0 * ac.halfSpan * feetPerNm);
    // The target is measured from the stand, but the time from where the aircraft is now.
    const std::int64_t due = gf_trafficTickNow() + lf_ticksAtStandSpeed(ac, gf_distanceNm(lf_at(ac), ahead));
    ac.stream.front().groundSpeed = ac.standTaxiSpeed;
    const PositionRecord target = lf_movingPoint(ac, ahead, due);
    ac.stream.truncate(1);
    ac.stream.push_back(target);
    ac.setFlightState(FlightState::taxi);
    ac.targetHeading = ac.position.heading;
    gf_setLights(ac, leavingLights);
    gf_startEngines(ac);
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 1);
    gf_logLine(fmt::format("{:8}: {:8} pulling out", gf_standName(ac.standId), ac.identity.callsign));
}
