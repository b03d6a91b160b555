// Ground movement of a live aircraft.
#include "traffic/ground_movement.h"

#include "foundation/log.h"
#include "foundation/tick_counter.h"
#include "traffic/air_flight.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/angles.h"
#include "traffic/ground_curve.h"
#include "traffic/live_at_stands.h"
#include "traffic/live_update.h"
#include "traffic/pushback.h"
#include "traffic/stands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// Prepares a ground segment of a live aircraft, the stretch from the front point of its stream to
// the second. gf_nextPosGround first shapes the path by flight state, which may insert or remove
// points, then looks for a stand, and last sets the second point's due tick and the turn step.
// gf_groundStep runs once the steps are set and gives the segment its throttle, attitude and curve
// step. The functions hand results on through the aircraft itself: its stream, curve, target
// heading, time windows and turn step. Ticks are hundredths of a second, speeds are knots.
constexpr double metresPerNm = 1852.0;
constexpr double samePlaceDegrees = 1e-8;
constexpr double midPointApartNm = 100.0 / metresPerNm;
constexpr double midPointSpeedChange = 5.0;
constexpr double sharpTurnApartNm = 50.0 / metresPerNm;
constexpr double slowTaxiKnots = 43.0;
constexpr std::int32_t farAheadTicks = 600;
constexpr double stopSpeedKnots = 5.0;
constexpr double stopNearNm = 35.0 / metresPerNm;
constexpr double turnCurveDegrees = 90.0;
constexpr std::int32_t wideTurnWindow = 2000;
constexpr double leftRunwayDegrees = 15.0;
constexpr double slowRollKnots = 90.0;

LatLon lf_at(const PositionRecord& p) { return {p.lat, p.lon}; }
LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }

bool lf_samePlace(const PositionRecord& a, const PositionRecord& b) {
    return std::fabs(a.lat - b.lat) <= samePlaceDegrees && std::fabs(a.lon - b.lon) <= samePlaceDegrees;
}

bool lf_extending(const LiveAircraft& ac) { return ac.extensionBudget > 0; }

// Keeps the due tick near the reported one: with a report at 10000 and both windows 3000, a wish
// for 14000 becomes 13000. While the path is being extended the windows do not apply.
std::int64_t lf_withinWindows(const LiveAircraft& ac, const PositionRecord& s, std::int64_t due) {
    if (lf_extending(ac)) return due;
    return std::clamp<std::int64_t>(due, std::int64_t(s.dueTick) - ac.earlyWindow,
                                    std::int64_t(s.dueTick) + ac.lateWindow);
}

// A point is never due before the current tick; the sum is made in 64 bits and capped so that the
// narrowing cannot overflow.
void lf_setDue(PositionRecord& s, std::int64_t due, std::int64_t tick) {
    const std::int64_t at = std::max(due, tick);
    s.dueTick = static_cast<std::int32_t>(std::min<std::int64_t>(at, std::numeric_limits<std::int32_t>::max()));
}

// Counts pushbackPhase down by one a segment. Phase 2 sets up the turn and returns; any other
// phase ends the pushback, starts the engines and hands over to pushed_back.
void lf_pushingBack(LiveAircraft& ac) {
    // Tail first: the nose points against the path.
    if (!ac.stream[1].stationary) ac.targetHeading = gf_headingIn2Pi(ac.targetHeading + std::numbers::pi);
    const std::int32_t phase = ac.pushbackPhase;
    ac.pushbackPhase = phase - 1;
    if (phase == 2) {
        // The straight part is done: turn to the side the live data showed, or end straight.
        if (ac.pushbackSideKnown && ac.stream.size() >= 3) {
            // With three points the last one is the end of the curve, so it has to be exchanged
            // before gf_buildCurve reads it.
            if (ac.pushbackSideRight) ac.stream.back() = ac.altTurnPoint;
            gf_buildCurve(ac, turnCurveDegrees);
        } else if (ac.stream.size() >= 3) {
            // Without a known side the turn point goes, which leaves the straight segment to the
            // second point.
            ac.stream.pop_back();
        }
        return;
    }
    ac.targetHeading = ac.position.heading;
    gf_startEngines(ac);
    gf_setThrottle(ac, 0);
    gf_setFlaps(ac, 1);
    ac.setFlightState(FlightState::pushed_back);
    ac.pushbackPhase = 1;
    ac.startDistance = 900.0;
    ac.extensionBudget = 0;
    ac.leavingStand = false;
}

void lf_parked(LiveAircraft& ac) {
    ac.lateWindow = ac.takeOffPhase ? 5000 : 3000;
    ac.earlyWindow = 3000;
    if (!ac.leavingStand) return;
    const double bearing = gf_bearingRad({ac.standPlace.lat, ac.standPlace.lon}, lf_at(ac.stream.back()));
    // Rounded to whole degrees before the test: a path 80 degrees off the stand's heading is a
    // pull-out, one 110 degrees off a pushback, and 89.6 counts as 90 and is pushed back.
    const double offStand = std::round(gf_wrapPi(bearing - ac.standPlace.heading) * degreesPerRadian);
    if (std::fabs(offStand) < 90.0)
        gf_startPullOut(ac);
    else
        gf_startPushback(ac);
}

bool lf_speedChanges(const PositionRecord& f, const PositionRecord& s) {
    return (f.groundSpeed > 0.0 || s.groundSpeed > 0.0) &&
           std::fabs(f.groundSpeed - s.groundSpeed) > midPointSpeedChange &&
           gf_distanceNm(lf_at(f), lf_at(s)) >= midPointApartNm;
}

// Curves where the path turns, mid-points where the speed changes.
void lf_shapeSegment(LiveAircraft& ac) {
    PointStream& stream = ac.stream;
    if (stream[1].stationary) return;
    if (stream.size() > 2) {
        // Not to be read after a mid-point is inserted or a curve built below: both change the
        // stream, so these places then hold other points.
        const PositionRecord& f = stream[0];
        const PositionRecord& s = stream[1];
        const PositionRecord& t = stream[2];
        const double d = std::fabs(gf_bearingChange(ac)) * degreesPerRadian;
        // The order of the cases matters. A 60 degree turn 80 m and 8 s ahead at 20 kt gets a
        // mid-point first; from there 40 m and 4 s remain, too little for the second case, so the
        // curve is built. Turns above 160 degrees, or back to the front point, get no curve.
        if (t.stationary || d <= 3.0) {
            gf_midPointRule(ac);
        } else if (d > 45.0 && gf_distanceNm(lf_at(f), lf_at(s)) > sharpTurnApartNm && f.groundSpeed <= slowTaxiKnots &&
                   s.dueTick - f.dueTick >= farAheadTicks) {
            // A sharp turn far ahead is approached in two steps.
            gf_insertMidPoint(ac);
        } else if (d > 160.0 || lf_samePlace(t, f)) {
            gf_midPointRule(ac);
        } else {
            gf_buildCurve(ac, d);
        }
    } else if (!lf_extending(ac)) {
        gf_midPointRule(ac);
    }
    // Comes after the shaping and is skipped for a stationary second point; gf_groundTiming uses
    // the angle found here for the turn step.
    gf_aimAtTarget(ac);
}

// A taxiing aircraft that stops near a stand looks for one; after a landing it keeps looking while
// its reports are silent.
void lf_standSearch(LiveAircraft& ac) {
    const PointStream& stream = ac.stream;
    if (!stream.back().stationary || ac.flightState != FlightState::taxi || !gf_parkStandsLoaded()) return;
    const FlightState before = ac.previousFlightState;
    // A departing aircraft that halts is not looking for a stand, unless it is being towed.
    const bool departing =
        before == FlightState::parked || before == FlightState::pushing_back || before == FlightState::pushed_back;
    if (departing && !ac.towed) return;
    if (!lf_extending(ac)) {
        // While reports still come, both must hold: the second point is at 5 kt or less and the
        // final one lies within 35 m of the aircraft.
        if (stream[1].groundSpeed <= stopSpeedKnots && gf_distanceNm(lf_at(stream.back()), lf_at(ac)) <= stopNearNm)
            gf_try2Park(ac, false);
    } else if (ac.arrivedByLanding) {
        gf_try2Park(ac, true);
    }
}

// Left the runway: landing configuration off, taxi lights on.
void lf_leaveRunway(LiveAircraft& ac) {
    gf_setFlaps(ac, 0);
    // Ends the roll-out at once: gf_groundStep tests this flag again after lf_rollOut, so the
    // windows are already narrowed in the same step.
    ac.landingRoll = false;
    ac.touchdownHeading = 0.0;
    gf_setThrottle(ac, gf_throttleFor(ac, 0));
    gf_setSpoilers(ac, false);
    if (ac.category != AircraftCategory::Light) gf_setSpoilersAndLevers(ac, 0.0, 0.0);
    gf_setLights(ac, {1, 1, 0, 1, 0, 1, 1});
}

void lf_rollOut(LiveAircraft& ac, const PositionRecord& f) {
    // The heading decides before the speed does: after a touchdown on 270, a heading of 285 counts
    // as off the runway at any speed. Still on it, the aircraft only cleans up once at 90 kt or
    // less.
    if (gf_angleApartDeg(ac.position.heading, ac.touchdownHeading) >= leftRunwayDegrees) {
        lf_leaveRunway(ac);
    } else if (f.groundSpeed <= slowRollKnots) {
        gf_setSpoilers(ac, false);
        if (ac.category != AircraftCategory::Light) gf_setSpoilersAndLevers(ac, 0.0, 0.0);
        gf_setFlaps(ac, 1);
    }
}

// Opens the throttle in stages as the take-off roll gathers speed; either point can reach a stage.
// With 16 kt at the first and 18 at the second the result is 1, with 16 and 25 it is 2.
std::int32_t lf_takeOffThrottle(const LiveAircraft& ac, const PositionRecord& f, const PositionRecord& s) {
    if (ac.category == AircraftCategory::Rotorcraft || f.groundSpeed >= 25.0 || s.groundSpeed >= 30.0) return 4;
    if (f.groundSpeed >= 20.0 || s.groundSpeed >= 25.0) return 2;
    if (f.groundSpeed >= 15.0 || s.groundSpeed >= 20.0) return 1;
    return 0;
}

// The turn step that fits the segment's turn into its time. Both times are counted in ticks: the
// turn's (its angle in radians over the turn step in radians per tick) and the segment's.
void lf_fitTurnStep(LiveAircraft& ac, double turnDegrees, double apartNm, std::int64_t segmentTicks) {
    // Written as negated tests so that not-a-number values leave the turn step alone as well.
    if (!(turnDegrees > 0.0) || !(apartNm > 0.0) || !(ac.turnStep > 0.0)) return;
    const double turnTicks = std::round(turnDegrees * radiansPerDegree / ac.turnStep);
    const double r = static_cast<double>(segmentTicks) / std::max(1.0, turnTicks);
    if (turnDegrees > 45.0) {
        // A sharp turn is followed quicker, the sharper the quicker; one the segment leaves too
        // little time for is hurried, not slowed further.
        const double hurry = r >= 1.0 ? r : 1.0 / r;
        // The factor is capped at a thirtieth of the angle, at most 3. For 60 degrees, r = 1.5
        // gives 1.5, while r = 0.25 asks for 4 and gets 2.
        ac.turnStep *= std::min(hurry, std::min(turnDegrees, 90.0) / 30.0);
        if (turnDegrees >= 90.0) {
            // Only ever widened here, to at least 20 seconds each way. gf_groundTiming applies the
            // windows after this call, so the wider ones already count for this segment.
            ac.earlyWindow = std::max(ac.earlyWindow, wideTurnWindow);
            ac.lateWindow = std::max(ac.lateWindow, wideTurnWindow);
        }
    } else if (r >= 1.2) {
        // Long segments and larger angles slow the turn less, so that it is done before the
        // segment ends. With r = 2, 20 degrees and 120 m the candidates are 2, 1 and 0.5; dividing
        // by 0.5 even doubles the step.
        const double slower = std::min({r, 10.0 * r / turnDegrees, 30.0 * r / metresPerNm / apartNm});
        if (slower > 0.0) ac.turnStep /= slower;
    } else if (r > 0.0) {
        // Fits the turn to the time exactly: r = 0.8 makes the step 1.25 times as large.
        ac.turnStep /= r;
    }
}

}  // namespace

void gf_nextPosGround(LiveAircraft& ac) {
    try {
        switch (ac.flightState) {
            case FlightState::pushing_back:
                lf_pushingBack(ac);
                break;
            case FlightState::parked:
                lf_parked(ac);
                break;
            default:
                lf_shapeSegment(ac);
                break;
        }
        // Shaping has to come first, since it can change which point is second or last; the timing
        // comes last, so that it plans for the point that is finally second.
        lf_standSearch(ac);
        gf_groundTiming(ac);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}, {}, sz:{}", "nextPosGround", e.what(), flightIdentityText(ac.identity),
                               ac.stream.size()));
        // Logged here only for the aircraft's identity; the caller still has to deal with the
        // exception.
        throw;
    }
}

void gf_groundTiming(LiveAircraft& ac) {
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    if (s.stationary) {
        gf_planStationaryPoint(ac);
        return;
    }
    const std::int64_t tick = gf_trafficTickNow();
    // Starts again from the base value each time, otherwise the fitting would pile up from segment
    // to segment.
    ac.turnStep = ac.baseTurnStep;
    const double apart = gf_distanceNm(lf_at(f), lf_at(s));
    // An hour has 360000 ticks: 0.1 nm at a mean of 20 kt takes 1800 ticks. The result counts from
    // now, not from the front point's due tick.
    const auto ticks =
        std::max<std::int64_t>(std::llround(apart * 360000.0 / gf_meanSegmentSpeed(f, s)), minSegmentTicks);
    if (ac.curve.exists() || ac.turnToTarget)
        lf_fitTurnStep(ac, ac.turnToTarget ? ac.headingToTarget : ac.curve.turnAngle, apart, ticks);
    lf_setDue(s, lf_withinWindows(ac, s, tick + ticks), tick);
}

void gf_planStationaryPoint(LiveAircraft& ac) {
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    const std::int64_t tick = gf_trafficTickNow();
    // Distance says nothing about a wait, so the time between the two reports is kept, with
    // minSegmentTicks as the least, both from the front point and from now.
    const std::int64_t span = std::max<std::int64_t>(std::int64_t(s.dueTick) - f.dueTick, minSegmentTicks);
    const std::int64_t due = std::max<std::int64_t>(f.dueTick + span, tick + minSegmentTicks);
    lf_setDue(s, lf_withinWindows(ac, s, due), tick);
}

void gf_groundStep(LiveAircraft& ac, double ticks) {
    const PositionRecord& f = ac.stream[0];
    const PositionRecord& s = ac.stream[1];
    // An aircraft that comes in as flying or parked only changes state in this step; its throttle
    // is left as it is.
    if (ac.flightState == FlightState::flying || ac.flightState == FlightState::parked)
        ac.setFlightState(FlightState::taxi);
    else if (ac.takeOffPhase)
        gf_setThrottle(ac, lf_takeOffThrottle(ac, f, s));
    else if (ac.landingRoll)
        lf_rollOut(ac, f);
    else
        gf_setThrottle(ac, gf_throttleFor(ac, 0));
    if (!ac.landingRoll && !ac.takeOffPhase) gf_narrowWindows(ac);
    // On the ground the aircraft sits level at its static pitch. A flare or take-off is left out
    // because this would wipe out its pitch.
    if (ac.flareStage <= 0 && ac.flightState != FlightState::take_off) {
        ac.position.pitch = ac.staticPitch;
        ac.position.bank = 0.0;
        ac.pitchStep = 0.0;
        ac.bankStep = 0.0;
    }
    // The curve's range is 0 to 1, so 200 ticks give steps of 0.005 and the end is reached when
    // the segment's time is up.
    if (ac.curve.exists()) ac.curve.paramStep = 1.0 / ticks;
    // Negative because the aircraft moves tail first.
    ac.segmentSpeed = ac.flightState == FlightState::pushing_back ? -s.groundSpeed : s.groundSpeed;
    gf_testTakeOffRoll(ac, ticks);
}

void gf_buildCurve(LiveAircraft& ac, double turnAngle) {
    PointStream& stream = ac.stream;
    if (stream.size() < 3) return;
    // Both points are read in full before the erase at the end, which moves the third point into
    // second place.
    const PositionRecord& control = stream[1];
    PositionRecord& end = stream[2];
    // A third point without a speed gets the mean of the two before it, as it becomes the target
    // of the segment.
    if (end.groundSpeed == 0.0) end.groundSpeed = (stream[0].groundSpeed + control.groundSpeed) / 2.0;
    GroundCurve& curve = ac.curve;
    // The origin must be set before gf_toGrid is called, which measures from it. It is where the
    // aircraft really is, not the front point, so the curve starts without a jump.
    curve.originLat = ac.position.latitude;
    curve.originLon = ac.position.longitude;
    curve.paramStart = 0.0;
    curve.paramEnd = 1.0;
    const GridPoint endAt = gf_toGrid(curve, lf_at(end));
    const GridPoint controlAt = gf_toGrid(curve, lf_at(control));
    curve.endNorth = endAt.north;
    curve.endEast = endAt.east;
    curve.controlNorth = controlAt.north;
    curve.controlEast = controlAt.east;
    curve.param = 0.0;
    curve.turnAngle = turnAngle;
    // The curve replaces its control point.
    stream.erase(1, 2);
}

void gf_insertMidPoint(LiveAircraft& ac) {
    const PositionRecord& f = ac.stream[0];
    const PositionRecord& s = ac.stream[1];
    PositionRecord mid = f;
    mid.lat = (f.lat + s.lat) / 2.0;
    // The remainder takes the short way over the date line: from 179 to -179 the difference of
    // -358 becomes 2, and the middle is 180.
    mid.lon = f.lon + std::remainder(s.lon - f.lon, 360.0) / 2.0;
    mid.altitude = (f.altitude + s.altitude) / 2.0;
    mid.groundSpeed = (f.groundSpeed + s.groundSpeed) / 2.0;
    // Added as doubles, since the sum of two large ticks could overflow 32 bits.
    mid.dueTick = static_cast<std::int32_t>(std::llround((double(f.dueTick) + double(s.dueTick)) / 2.0));
    mid.airborne = mid.altitude > 0.0;
    // Half way to another place is on the move, even from a point where the aircraft stood.
    mid.stationary = lf_samePlace(mid, f);
    ac.stream.insert(1, mid);
}

void gf_midPointRule(LiveAircraft& ac) {
    if (lf_speedChanges(ac.stream[0], ac.stream[1])) gf_insertMidPoint(ac);
}

void gf_aimAtTarget(LiveAircraft& ac) {
    // Without a curve too: a segment that leaves the aircraft pointing off its path turns it.
    ac.headingToTarget = std::fabs(gf_wrapPi(ac.targetHeading - ac.position.heading)) * degreesPerRadian;
    ac.turnToTarget = ac.headingToTarget > 3.0;
}

double gf_meanSegmentSpeed(const PositionRecord& f, const PositionRecord& s) {
    double speed = 0.0;
    if (f.groundSpeed != 0.0 || s.groundSpeed != 0.0) {
        speed = (f.groundSpeed + s.groundSpeed) / 2.0;
    } else {
        const double span = std::max<double>(minSegmentTicks, double(s.dueTick) - double(f.dueTick));
        // For two points without speeds: 0.05 nm in 900 ticks gives 20 kt.
        speed = gf_distanceNm(lf_at(f), lf_at(s)) * 360000.0 / span;
    }
    // The floor also keeps gf_groundTiming from dividing by zero when both points lie in one
    // place.
    return std::max(speed, 1.0);
}
