// New points of a known live aircraft.
#include "traffic/new_points.h"

#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/tick_counter.h"
#include "traffic/air_flight.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/angles.h"
#include "traffic/live_update.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_learning.h"
#include "traffic/stands.h"
#include "traffic/steady_time.h"

#include <fmt/format.h>

#include <cmath>

namespace {

using F = FlightState;

// Decides what becomes of a new report of an aircraft that is already known: it joins the point
// stream, sometimes altered first, or is dropped, or has the aircraft removed. gf_decodeExisting
// is the way in; except at birth it hands the point to the rules of the current flight state, and
// appends what they let through with a due tick later than the newest one. The rules also change
// the aircraft itself, so a dropped point can still start a hold, set the pushback side or refresh
// the stand time. Distances are compared in nautical miles, with limits in metres converted first.
constexpr double metresPerNm = 1852.0;
constexpr double samePlaceDegrees = 1e-8;
// 1.5e-4 degrees of latitude is 0.009 nautical miles, about 17 m; in longitude it covers less
// ground the farther from the equator.
constexpr double nearPlaceDegrees = 1.5e-4;
// The 604800 seconds of a week times 100, so one tick is 10 ms.
constexpr std::int32_t ticksPerWeek = 60480000;

LatLon lf_at(const PositionRecord& p) { return {p.lat, p.lon}; }
LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }
double lf_nm(double metres) { return metres / metresPerNm; }

bool lf_within(const PositionRecord& a, const PositionRecord& b, double degrees) {
    return std::fabs(a.lat - b.lat) <= degrees && std::fabs(a.lon - b.lon) <= degrees;
}

bool lf_extending(const LiveAircraft& ac) { return ac.extensionBudget > 0; }

// Points of an extension give way to live ones again.
void lf_endExtension(LiveAircraft& ac) {
    ac.extensionBudget = 0;
    gf_setPhaseWindows(ac);
}

// Ticks since an aircraft that arrived by landing parked, below which it is taken to be towed.
std::int32_t lf_towedBelowTicks(AircraftCategory category) {
    // At 100 ticks a second these are 60, 25 and 15 minutes. The 0 of the other categories is a
    // limit no elapsed time falls below, so they do not count as towed.
    switch (category) {
        case AircraftCategory::Heavy:
            return 360000;
        case AircraftCategory::Large:
            return 150000;
        case AircraftCategory::Buzjets:
            return 90000;
        default:
            return 0;
    }
}

// True lets the point join the stream, which happens just when the aircraft moves off. Reports
// near the stand return false and serve to measure how far it has drifted.
bool lf_parkedRules(LiveAircraft& ac, PositionRecord& p) {
    if (ac.simState < SimState::active) return false;
    ac.atStand = true;
    const double d = gf_distanceNm(lf_at(p), {ac.standPlace.lat, ac.standPlace.lon});
    const double limit = lf_nm(ac.previousFlightState == F::parking ? 170.0 : 85.0);
    if (d > limit) {
        if (ac.flightState == F::parking) {
            ac.setFlightState(F::taxi);
            p.stationary = false;
            return true;
        }
        // The stand use is recorded before the removal, and false makes gf_decodeExisting return
        // without touching the stream again.
        if (d > lf_nm(200.0)) {
            // It vanished from its stand to far away.
            gf_addRealStandOption(ac.standId, ac, StandUse::vanished);
            gf_removeAircraftFromSim(ac);
            return false;
        }
        gf_leaveStand(ac, p);
        return true;
    }
    ac.standTime = gf_steadyNow();
    // A maximum of 0 means nothing has been measured yet; this report becomes the reference for
    // later drift.
    if (ac.maxStandDistance == 0.0) {
        ac.firstStandDistance = d;
        ac.maxStandDistance = d;
        ac.standGrowth = 0;
        ac.leavingStand = false;
        return false;
    }
    // Growth counts in steps of at least 3 m over the largest distance so far, so jitter does not
    // add up. With a halfSpan equal to 20 m, distances of 2, 6, 10 and 14 m make three steps and
    // 12 m moved, which passes the 10 m needed; a single jump of more than 20 m is enough by
    // itself.
    if (d >= ac.maxStandDistance + lf_nm(3.0)) {
        ac.maxStandDistance = d;
        ++ac.standGrowth;
        const double moved = d - ac.firstStandDistance;
        if ((ac.standGrowth > 2 && moved >= ac.halfSpan / 2.0) || moved > ac.halfSpan) {
            gf_leaveStand(ac, p);
            return true;
        }
    } else if (d <= ac.maxStandDistance - lf_nm(3.0)) {
        ac.standGrowth = 0;
    }
    ac.leavingStand = false;
    return false;
}

void lf_pushbackSide(LiveAircraft& ac, const PositionRecord& p) {
    if (settings::STRAIGHT_PBS_ONLY.value.load() || ac.pushbackPhase != 2) return;
    double direction = 0.0;
    // trueHeading is used as it stands, while track is converted from degrees. A track of exactly
    // 0 counts as not reported, and the side then stays as it was.
    if (p.headingValid)
        direction = p.trueHeading;
    else if (p.track != 0.0)
        direction = p.track * radiansPerDegree;
    else
        return;
    double difference = gf_wrapPi(direction - ac.position.heading);
    // Brings an exact half turn to the positive end, so it counts as right whichever sign the
    // wrapping gave it.
    if (difference <= -std::numbers::pi) difference += twoPi;
    ac.pushbackSideRight = difference > 0.0;
    ac.pushbackSideKnown = true;
}

bool lf_pushedBackRules(LiveAircraft& ac, PositionRecord& p) {
    const double d = gf_distanceNm(lf_at(p), lf_at(ac));
    // startDistance holds the distance of the previous held report, so the nearer limit also asks
    // that the aircraft is still getting farther away. With a halfSpan equal to 20 m that is over
    // 55 m and growing, or over 120 m at once.
    if ((d > 2.75 * ac.halfSpan && d > ac.startDistance) || d > 6.0 * ac.halfSpan) {
        p.stationary = false;
        if (lf_extending(ac)) {
            ac.stream.front().dueTick = gf_trafficTickNow() + 1;
            lf_endExtension(ac);
        }
        ac.pushbackSideKnown = false;
        ac.pushbackPhase = 0;
        ac.setFlightState(F::taxi);
        ac.standPlace = {};
        ac.standId = 0;
        ac.standCargo = false;
        ac.holding = false;
        ac.holdStartTick = 0;
        return true;
    }
    // The start tick is set by the first held report and not by later ones, so it keeps the length
    // of the whole hold.
    if (!ac.holding) {
        ac.holding = true;
        ac.holdStartTick = gf_trafficTickNow();
    }
    ac.startDistance = d;
    return false;
}

bool lf_otherRules(LiveAircraft& ac, PositionRecord& p) {
    if (ac.approach || ac.landingRoll) return gf_checkNewPosDuringLanding(ac, p);
    if (!gf_filterStationary(ac, p)) return false;
    if (!lf_extending(ac)) return true;
    if (ac.stream.empty()) {
        gf_logError(fmt::format("{} empty sz?", "checkExtendingSituations"));
        return false;
    }
    // In the air, a report 100 degrees or more off the heading as seen from the newest stream
    // point lies behind it; joining it would turn the aircraft back, so the extension goes on.
    if (!ac.onGround &&
        gf_angleApartDeg(gf_bearingRad(lf_at(ac.stream.back()), lf_at(p)), ac.position.heading) >= 100.0)
        return false;
    lf_endExtension(ac);
    // The invented point the aircraft was flying to is given up where the aircraft is now: timed
    // from the invented point, the next segment would have the aircraft catch up with the reports
    // at several times its speed.
    PositionRecord& front = ac.stream.front();
    front.lat = ac.position.latitude;
    front.lon = ac.position.longitude;
    front.dueTick = gf_trafficTickNow() + 1;
    ac.holding = false;
    ac.holdStartTick = 0;
    return true;
}

// A stop within a moving stream is cut out again.
void lf_thinStationary(LiveAircraft& ac, const PositionRecord& p, const PositionRecord& b) {
    PointStream& stream = ac.stream;
    const std::size_t n = stream.size();
    if (!p.stationary) {
        if (n <= 2) return;
        // Looks back over at most five points, from the second newest, for the last one that
        // moved. If the stop lasted under 1500 ticks (15 seconds) or p is within 22 m of that
        // point, the stationary points after it go. With q due at 1000 and b at 2200 the stop is
        // 1200 ticks and is cut; a longer stop with real movement stays.
        for (std::size_t back = 2; back <= 6 && back <= n; ++back) {
            const std::size_t i = n - back;
            const PositionRecord& q = stream[i];
            if (q.stationary) continue;
            if (b.dueTick - q.dueTick < 1500 || gf_distanceNm(lf_at(q), lf_at(p)) * metresPerNm <= 22.0)
                stream.truncate(i + 1);
            return;
        }
        return;
    }
    // A stream of nothing but stationary points shrinks to its front, so with p appended it holds
    // two however long the aircraft stands.
    if (n > 1) {
        for (const PositionRecord& q : stream)
            if (!q.stationary) return;
        stream.truncate(1);
    }
}

void lf_detectTakeOff(LiveAircraft& ac, const PositionRecord& p, const PositionRecord& b) {
    if (ac.takeOffPhase || !ac.onGround || ac.simState != SimState::active) return;
    // During the roll-out two airborne points in a row are needed, so one wrong flag does not
    // start a go-around.
    if (ac.landingRoll) {
        if (!(b.airborne && p.airborne)) return;
        // Going around from the runway.
        ac.flightState = F::taxi;
        gf_enterTakeOffPhase(ac, 3, true);
        return;
    }
    // A speed must reach 43 knots in two successive points, while a single airborne point is
    // enough.
    if (ac.flightState == F::taxi && (p.airborne || (p.groundSpeed >= 43.0 && b.groundSpeed >= 43.0)))
        gf_setTakeOffConfiguration(ac);
}

}  // namespace

void gf_decodeExisting(LiveAircraft& ac, PositionRecord p) {
    try {
        PointStream& stream = ac.stream;
        // The point that would go past the limit removes the aircraft instead.
        if (stream.size() >= streamLimit) {
            gf_removeAircraftFromSim(ac);
            return;
        }
        // A held aircraft stands at its front point; a report farther from it than the setting
        // allows removes the aircraft rather than dragging it there.
        if (ac.holding && !stream.empty() &&
            gf_distanceNm(lf_at(p), lf_at(stream.front())) * metresPerNm >
                settings::HOLDING_THRESHOLD_METERS.value.load()) {
            ac.holding = false;
            ac.holdStartTick = 0;
            gf_removeAircraftFromSim(ac);
            return;
        }
        if (ac.flightState == F::birth) {
            if (!stream.empty() && gf_filterStationary(ac, p)) {
                // Due ticks must rise strictly along the stream: after a point due at 5000, one
                // due at 4990 is moved to 5001.
                p.dueTick = std::max(p.dueTick, stream.back().dueTick + 1);
                stream.push_back(p);
            }
            return;
        }
        if (!gf_checkExtendingSituations(ac, p)) return;
        if (stream.empty()) {
            stream.push_back(p);
            return;
        }
        // A copy, because lf_thinStationary may cut this point out of the stream while its due
        // tick and speed are still needed below.
        const PositionRecord b = stream.back();
        if (!p.airborne && b.stationary) lf_thinStationary(ac, p, b);
        p.dueTick = std::max(p.dueTick, b.dueTick + 1);
        lf_detectTakeOff(ac, p, b);
        stream.push_back(p);
        // Two stationary points need no waiting: the front falls due on the next tick, so the next
        // segment can be planned from it.
        if (stream.size() == 2 && stream[0].stationary && stream[1].stationary) {
            stream[0].dueTick = gf_trafficTickNow() + 1;
            stream[0].groundSpeed = stream[1].groundSpeed;
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("{} exception {}", "decodeExisting", e.what()));
        throw;
    }
}

bool gf_checkExtendingSituations(LiveAircraft& ac, PositionRecord& p) {
    switch (ac.flightState) {
        case F::parking:
        case F::parked:
            return lf_parkedRules(ac, p);
        case F::pushing_back:
            // Reports during the pushback tell just the side; none joins the stream.
            lf_pushbackSide(ac, p);
            return false;
        case F::pushed_back:
            return lf_pushedBackRules(ac, p);
        default:
            return lf_otherRules(ac, p);
    }
}

bool gf_checkNewPosDuringLanding(LiveAircraft& ac, PositionRecord& p) {
    PointStream& stream = ac.stream;
    const double heading = ac.position.heading;
    if (stream.empty()) {
        gf_logError(fmt::format("{} empty sz?", "checkNewPosDuringLanding"));
        return false;
    }
    if (lf_within(p, stream.back(), samePlaceDegrees)) return false;
    if (stream.size() < 2) {
        // With a single point left there is nothing to take back, so the direction from it to the
        // report decides: an approach drops what lies 90 degrees or more off the heading, a
        // roll-out accepts up to 150.
        const double apart = gf_angleApartDeg(gf_bearingRad(lf_at(stream.front()), lf_at(p)), heading);
        if (ac.approach) {
            if (apart >= 90.0) return false;
        } else if (apart >= 150.0) {
            if (lf_extending(ac)) return false;
            // Rolling out the other way: start again where the aircraft is.
            PositionRecord restart = stream.front();
            restart.lat = ac.position.latitude;
            restart.lon = ac.position.longitude;
            restart.dueTick = gf_trafficTickNow() + 1;
            stream.clear();
            stream.push_back(restart);
        }
    } else {
        const auto behind = [&] {
            return gf_angleApartDeg(gf_bearingRad(lf_at(stream.back()), lf_at(p)), heading) >= 90.0;
        };
        // The newest point gives way when the report lies behind it. The lambda reads the back
        // afresh, so the second call tests the point before; at most two are taken and one
        // remains.
        if (behind()) {
            stream.pop_back();
            if (stream.size() > 1 && behind()) stream.pop_back();
        }
    }
    if (lf_extending(ac)) lf_endExtension(ac);
    const PositionRecord& newest = stream.back();
    // Tested again because the points taken back above may have uncovered one at the very place of
    // the report.
    if (!lf_within(p, newest, samePlaceDegrees)) {
        p.stationary = false;
        // No acceleration during an approach or the roll-out.
        if (p.groundSpeed > newest.groundSpeed && p.groundSpeed > 40.0) p.groundSpeed = newest.groundSpeed;
    } else {
        p.stationary = true;
    }
    return true;
}

void gf_leaveStand(LiveAircraft& ac, PositionRecord& p) {
    p.stationary = false;
    ac.leavingStand = true;
    // With the state before already parked the departure has been handled, and the stand is not
    // recorded and freed a second time.
    if (ac.previousFlightState == F::parked) return;
    const std::int32_t tick = gf_trafficTickNow();
    if (lf_extending(ac) && ac.flightState == F::parked) {
        if (ac.arrivedByLanding) {
            // The front point is the invented one, due a week after the aircraft parked.
            const std::int64_t parkedFor = std::int64_t(tick) - ac.stream.front().dueTick + ticksPerWeek;
            // Must be worked out before the due tick is overwritten below. Parked at 1000000, the
            // front is due at 61480000; at tick 1100000 this gives 100000 ticks, which is towed
            // for Large but not for Buzjets.
            ac.towed = parkedFor < lf_towedBelowTicks(ac.category);
        }
        ac.arrivedByLanding = false;
        ac.stream.front().dueTick = tick + 1;
    }
    if (lf_extending(ac)) lf_endExtension(ac);
    gf_addRealStandOption(ac.standId, ac, StandUse::left);
    gf_setStandLiveOccupied(ac.standId, false);
    // Parked again, with the state before kept, so the next segment chooses pushback or pull-out.
    ac.previousFlightState = ac.flightState;
    ac.flightState = F::parked;
}

bool gf_filterStationary(LiveAircraft& ac, PositionRecord& p) {
    if (ac.stream.empty()) return true;
    const PositionRecord& b = ac.stream.back();
    if (lf_within(p, b, samePlaceDegrees)) p.stationary = true;
    if (ac.category == AircraftCategory::Rotorcraft) return true;
    // True when standing still is not believable: in the air, or in the take-off phase with a
    // predecessor at least this fast. Such a repeated position is dropped instead of stopping the
    // aircraft.
    const auto mustMove = [&](double fastKnots) {
        return p.airborne || (ac.simState == SimState::active && !ac.onGround) ||
               (ac.takeOffPhase && p.groundSpeed > 0.0 && b.groundSpeed >= fastKnots);
    };
    if (lf_within(p, b, samePlaceDegrees)) {
        if (mustMove(30.0)) return false;
        p.groundSpeed = 0.0;
        return true;
    }
    if (lf_within(p, b, nearPlaceDegrees)) {
        if (mustMove(50.0)) return false;
        // Takes over the whole record, due tick included, which gf_decodeExisting then raises past
        // b. As the place stays that of b, slow creeping is measured from one spot: steps of 7 m
        // northward are held at 7 and 14 m and count as movement at 21 m.
        p = b;
        p.groundSpeed = 0.0;
        p.stationary = true;
        return true;
    }
    // A speed of 0 straight after 50 knots or more is taken as a bad value here, and the point is
    // dropped.
    if (p.groundSpeed == 0.0 && (ac.takeOffPhase || p.airborne)) return b.groundSpeed < 50.0;
    return true;
}
