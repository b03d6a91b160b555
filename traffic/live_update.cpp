// The per-tick update of a live aircraft: segment planning at due points, invented points and
// holding when its reports stop, and the step of every tick.
#include "traffic/live_update.h"

#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/tick_counter.h"
#include "simlink/command_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/air_flight.h"
#include "traffic/angles.h"
#include "traffic/ground_movement.h"
#include "traffic/live_birth.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_driving.h"
#include "traffic/stands.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Moves each live aircraft once per tick and decides what it does when its reports stop. When the
// front point falls due, gf_nextPosMain makes sure a second point exists, if need be through
// gf_extendOrHold, and gf_planSegment turns the way to it into steps per tick. In between,
// gf_moveTick only adds those steps or follows the ground curve, and the position goes to the
// simulator queue. Planning removes the point just reached, so between two plannings the front of
// the stream is the point being flown to.
constexpr double samePlaceDegrees = 1e-8;
constexpr std::int32_t windowFloor = 1000;
constexpr std::int32_t holdPointTicks = 300;
constexpr std::int32_t ticksPerMinute = 6000;
constexpr std::int32_t ticksPerSecond = 100;
constexpr std::int32_t parkedExtensionSeconds = 604800;  // a week
constexpr double feetPerNm = 1852.0 / 0.3048;
// How much faster than its own speed an aircraft may fly to keep to its reports' times.
constexpr double catchUpLimit = 1.4;

bool lf_samePlace(const PositionRecord& a, const PositionRecord& b) {
    return std::fabs(a.lat - b.lat) <= samePlaceDegrees && std::fabs(a.lon - b.lon) <= samePlaceDegrees;
}

LatLon lf_at(const PositionRecord& p) { return {p.lat, p.lon}; }
LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }

// Due ticks are added up in 64 bits and limited here, so a far-off time stays at the end of the
// 32-bit range and does not wrap into the past.
std::int32_t lf_tickValue(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::string lf_failureText(const char* where, const std::exception& e, const LiveAircraft& ac) {
    return fmt::format("{}: {} {}, sz:{}, fs:{}, st:{}", where, e.what(), flightIdentityText(ac.identity),
                       ac.stream.size(), gf_flightStateName(ac.flightState), gf_simStateName(ac.simState));
}

bool lf_categoryOff(AircraftCategory category) {
    switch (category) {
        case AircraftCategory::Light:
            return !settings::LIGHT_AIRCRAFT.value.load();
        case AircraftCategory::HighPerf:
            return !settings::HIGH_PERF_AIRCRAFT.value.load();
        case AircraftCategory::Rotorcraft:
            return !settings::HELICOPTERS.value.load();
        default:
            return false;
    }
}

// The re-planned arrival at an airborne point: the aircraft's own speed decides, within the
// windows around the time the report gave.
void lf_airTiming(LiveAircraft& ac) {
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    if (s.stationary) {
        if (ac.category == AircraftCategory::Rotorcraft) gf_planStationaryPoint(ac);
        return;
    }
    const std::int64_t tick = gf_trafficTickNow();
    const double distance = gf_distanceNm(lf_at(f), lf_at(s));
    const double speed =
        ac.approach && !s.airborne ? (f.groundSpeed != 0.0 ? f.groundSpeed : 100.0) : gf_meanSegmentSpeed(f, s);
    // 360000 is the number of ticks in an hour, so 2 NM at 240 knots take 3000 ticks, or 30
    // seconds.
    const auto ticks = static_cast<std::int64_t>(std::llround(distance * 360000.0 / speed));
    std::int64_t due = std::max(tick + ticks, tick + minSegmentTicks);
    // The windows hold the arrival near the reported time. Invented points have no reported time
    // to keep to, so while the stream is being extended the aircraft's own speed decides alone.
    if (ac.extensionBudget <= 0)
        due = std::clamp<std::int64_t>(due, std::int64_t(s.dueTick) - ac.earlyWindow,
                                       std::int64_t(s.dueTick) + ac.lateWindow);
    // A point far off the track (a jump in the reports) is not chased at several times the
    // aircraft's speed to keep to the report's time: it arrives later instead.
    const auto fastest = static_cast<std::int64_t>(std::ceil(static_cast<double>(ticks) / catchUpLimit));
    // Applied after the windows, so it overrides them. If those 3000 ticks meet a report due in
    // 500 with a late window of 1000, the clamp gives 1500, but the fastest allowed flight takes
    // 3000 / 1.4, rounded up to 2143, and that is used.
    due = std::max(due, tick + std::max<std::int64_t>(fastest, minSegmentTicks));
    s.dueTick = lf_tickValue(std::max(due, tick));
}

// The aircraft's own rule for holding on the ground: true keeps it, false removes it.
bool lf_hold(LiveAircraft& ac) {
    const std::int32_t tick = gf_trafficTickNow();
    // An aircraft without new points must not stand in the way of others. If an active taxiing one
    // comes within 1.2 times the sum of both half spans, the holding one is given up.
    for (const LiveAircraft& other : liveAircraftList) {
        if (&other == &ac || other.simState != SimState::active || !other.onGround ||
            other.flightState != FlightState::taxi || other.objectId == ac.objectId)
            continue;
        if (gf_distanceNm(lf_at(ac), lf_at(other)) <= 1.2 * (ac.halfSpan + other.halfSpan)) {
            ac.holding = false;
            ac.holdStartTick = 0;
            return false;
        }
    }
    if (ac.holding) {
        if (settings::AIRBORNE_ONLY.value.load()) return false;
        // The division drops the started minute, so a limit of 10 is passed only when 11 full
        // minutes, 66000 ticks, have gone by since the hold began.
        if ((tick - ac.holdStartTick) / ticksPerMinute > settings::MAX_HOLDING_MINUTES.value.load()) return false;
    } else {
        ac.holdStartTick = tick;
    }
    ac.holding = true;
    // The wait point repeats the front point 3 seconds later with no speed. When it is used up
    // this method is asked again, so neighbours and waiting time are tested anew for each such
    // point.
    PositionRecord wait = ac.stream.front();
    wait.dueTick = lf_tickValue(std::int64_t(wait.dueTick) + holdPointTicks);
    wait.groundSpeed = 0.0;
    wait.stationary = true;
    ac.stream.push_back(wait);
    ac.extensionBudget = 1;
    return true;
}

// How many invented points an aircraft whose stream just ran dry may fly.
std::int32_t lf_firstBudget(const LiveAircraft& ac) {
    if (lf_categoryOff(ac.category)) return 0;
    // A parked aircraft needs just one point, because gf_extendStream makes that one last a week.
    if (ac.onGround) return ac.flightState == FlightState::parked ? 1 : 10;
    const LatLon user{userState.latitude, userState.longitude};
    // A user position at 0,0 counts as not yet known, and the range test is skipped; otherwise
    // distant traffic would be dropped for lying far from that spot.
    const bool userUnknown = std::fabs(user.lat) <= 1e-4 && std::fabs(user.lon) <= 1e-4;
    if (!userUnknown && gf_distanceNm(lf_at(ac), user) >= rangeNm.load() - 0.5) return 0;
    if (settings::AIRBORNE_ONLY.value.load() &&
        std::fabs(ac.position.altitude - gf_parkAirportElevation().value_or(0.0)) <= 1000.0)
        return 0;
    return 8;
}

// Invents the next speed of a take-off roll from the last one. From a standstill the points run
// 40, 80, 110, 150, 170, 180 knots, and from 150 on they also carry a climb rate.
double lf_takeOffRollSpeed(double g, PositionRecord& q) {
    if (g <= 30.0) return 40.0;
    if (g <= 60.0) return 80.0;
    if (g <= 100.0) return 110.0;
    if (g <= 140.0) {
        q.verticalSpeed = 600.0;
        return 150.0;
    }
    if (g <= 160.0) {
        q.verticalSpeed = 1200.0;
        return 170.0;
    }
    q.verticalSpeed = 2400.0;
    return 180.0;
}

// The first threshold reached decides, so the pairs must stay in falling order. From 150 knots the
// invented points run 100, 80, 60, 30 and then stay at 20.
double lf_landingRollSpeed(double g) {
    for (const auto& [threshold, next] : {std::pair{140.0, 100.0}, {100.0, 80.0}, {80.0, 60.0}, {60.0, 30.0}})
        if (g >= threshold) return next;
    return 20.0;
}

void lf_turnToward(LiveAircraft& ac, double wanted) {
    double& heading = ac.position.heading;
    // Within half a degree the heading is left alone, so that the fixed step does not swing it
    // back and forth around the wanted value.
    if (gf_angleApartDeg(heading, wanted) <= 0.5) return;
    const bool positive =
        gf_turnsPositive(gf_headingIn2Pi(heading) * degreesPerRadian, gf_headingIn2Pi(wanted) * degreesPerRadian);
    heading = gf_headingIn2Pi(heading + (positive ? ac.turnStep : -ac.turnStep));
}

// Crossing a pole mirrors the latitude and moves to the opposite meridian: 91, 10 becomes 89,
// -170. The longitude then ends in the range from -180 up to but not including 180, with the added
// 360 covering the negative remainder fmod can give.
void lf_keepOnEarth(AircraftPosition& position) {
    if (position.latitude > 90.0) {
        position.latitude = 180.0 - position.latitude;
        position.longitude += 180.0;
    } else if (position.latitude < -90.0) {
        position.latitude = -180.0 - position.latitude;
        position.longitude += 180.0;
    }
    position.longitude = std::fmod(position.longitude + 180.0, 360.0);
    if (position.longitude < 0.0) position.longitude += 360.0;
    position.longitude -= 180.0;
}

void lf_updateActive(LiveAircraft& ac) {
    const std::int32_t tick = gf_trafficTickNow();
    if (ac.stream.empty()) {
        gf_logError(fmt::format(
            "{} stream empty ? {}, hexid:{}, objectid:{}, alt:{:.0f} ft, lalo:{}, TAS:{:.0f}", "updateLiveAc",
            flightIdentityText(ac.identity), ac.id, std::to_string(ac.objectId), ac.position.altitude,
            fmt::format("{:.6f},{:.6f}", ac.position.latitude, ac.position.longitude), ac.position.trueAirspeed));
        gf_removeAircraftFromSim(ac);
        return;
    }
    // The front point has been reached, so the next segment is planned before anything moves. The
    // speeds sent to the simulator change only here, once per segment.
    if (ac.stream.front().dueTick <= tick) {
        gf_nextPosMain(ac);
        if (!ac.stream.empty()) {
            ac.position.verticalSpeed = ac.segmentVerticalSpeed / 60.0;
            ac.position.trueAirspeed = ac.stream.front().stationary ? 0.0 : ac.segmentSpeed;
        }
    }
    // Planning may have removed the aircraft, and then it must neither move nor be sent.
    if (ac.simState != SimState::active || ac.stream.empty()) return;
    if (!ac.stream.front().stationary) gf_moveTick(ac);
    if (ac.objectId == 0) {
        gf_logError(fmt::format("{} objectid=0? hexid: {},cs:{}, reg:{}, aimo:{} sz:{}", "updateLiveAc", ac.id,
                                ac.identity.callsign, ac.identity.registration, identityText(ac.identity.ids),
                                ac.stream.size()));
        gf_removeAircraftFromSim(ac);
        return;
    }
    simCommandQueues.trafficSide->push_back(PositionCommand{ac.position, ac.objectId});
}

// No report ever comes for a removal without an object: after a while the record goes.
void lf_dropWhenObjectless(LiveAircraft& ac) {
    // With an object id the record waits for the simulator's report. Without one, the first call
    // only notes the tick, and the wait is counted from there.
    if (ac.objectId != 0) return;
    const std::int32_t tick = gf_trafficTickNow();
    if (ac.objectlessSinceTick < 0) {
        ac.objectlessSinceTick = tick;
        return;
    }
    if (tick - ac.objectlessSinceTick < objectlessRemovalTicks) return;
    gf_logLine(fmt::format("{} has no simulator object, dropped while {}", flightIdentityText(ac.identity),
                           gf_simStateName(ac.simState)));
    ac.erase = true;
}

}  // namespace

// True tells the caller to drop the record. States other than those handled here, such as
// adding2sim, wait for the simulator and change nothing.
bool gf_updateLiveAc(LiveAircraft& ac) {
    try {
        switch (ac.simState) {
            case SimState::buffer:
                gf_tryAddToSim(ac);
                break;
            case SimState::active:
                lf_updateActive(ac);
                break;
            case SimState::removingfromsim:
            case SimState::liveryrespawn:
                lf_dropWhenObjectless(ac);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        // An aircraft that fails once usually fails every tick: one line, and a count at its end.
        if (++ac.updateFailures == 1) gf_logError(lf_failureText("updateLiveAc", e, ac));
    }
    return ac.erase || ac.cancelled;
}

void gf_nextPosMain(LiveAircraft& ac) {
    try {
        while (true) {
            // Each round adds one point or gives the aircraft up, so the loop ends. On removal no
            // segment is planned, and lf_updateActive notices the changed state.
            while (ac.stream.size() < 2) {
                if (!gf_extendOrHold(ac)) {
                    gf_removeAircraftFromSim(ac);
                    return;
                }
            }
            if (ac.onGround || !ac.stream[1].stationary || ac.category == AircraftCategory::Rotorcraft) {
                gf_planSegment(ac);
                return;
            }
            // An airborne aircraft other than a rotorcraft cannot fly to a standing point, so that
            // point is dropped and the next one tried. If the front point is itself stationary,
            // the invented ones are too and end up here until the budget is used up.
            ac.stream.erase(1, 2);
        }
    } catch (const std::exception& e) {
        if (ac.updateFailures == 0) gf_logError(lf_failureText("nextPosMain", e, ac));
        // Passed on so that gf_updateLiveAc counts the failure. On the first one the count is
        // still 0 here, which lets the line above name the inner step once.
        throw;
    }
}

void gf_planSegment(LiveAircraft& ac) {
    gf_clearCurve(ac.curve);
    {
        const PositionRecord& f = ac.stream[0];
        PositionRecord& s = ac.stream[1];
        // Two points at the same place give no direction, so the second is marked stationary and
        // the old target heading stays.
        if (!s.stationary && lf_samePlace(f, s)) s.stationary = true;
        if (!s.stationary) ac.targetHeading = gf_bearingRad(lf_at(f), lf_at(s));
    }
    if (ac.onGround)
        gf_nextPosGround(ac);
    else
        lf_airTiming(ac);
    // Read only now, because the ground or air planning above may have changed the due tick or the
    // stationary mark.
    const PositionRecord& s = ac.stream[1];
    if (s.stationary) {
        ac.latStep = 0.0;
        ac.lonStep = 0.0;
        if (!ac.takeOffPhase && !ac.landingRoll) gf_narrowWindows(ac);
    } else {
        const double ticks = gf_segmentTicks(ac);
        ac.latStep = (s.lat - ac.position.latitude) / ticks;
        // The short way across the date line, not once around the earth.
        ac.lonStep = std::remainder(s.lon - ac.position.longitude, 360.0) / ticks;
        if (ac.onGround)
            gf_groundStep(ac, ticks);
        else
            gf_airStep(ac, ticks);
    }
    // Done last, since the steps above still need both points. The target becomes the front, and
    // its due tick starts the next planning.
    ac.stream.pop_front();
}

bool gf_extendOrHold(LiveAircraft& ac) {
    if (ac.flightState == FlightState::parking) {
        // Comes before the budget is chosen: should the aircraft be parked by this check,
        // lf_firstBudget gives it the single long point and not the 10 short ones.
        gf_checkArrivalAtStand(ac);
    } else if (ac.flightState == FlightState::pushed_back ||
               (ac.flightState == FlightState::taxi && !ac.takeOffPhase && !ac.landingRoll)) {
        return lf_hold(ac);
    }
    if (ac.extensionBudget < 0) return false;
    // Budget 1 was the last invented point. The -1 set here refuses each later request until
    // something resets it.
    if (ac.extensionBudget == 1) {
        ac.extensionBudget = -1;
        return false;
    }
    // A running extension counts down, a new one starts with lf_firstBudget. A budget of 8 yields
    // 8 points, numbered 8 down to 1, which in the air make 64 seconds.
    const std::int32_t budget = ac.extensionBudget > 1 ? ac.extensionBudget - 1 : lf_firstBudget(ac);
    if (budget <= 0) return false;
    gf_extendStream(ac, budget);
    return true;
}

void gf_extendStream(LiveAircraft& ac, std::int32_t budget) {
    ac.extensionBudget = budget;
    const PositionRecord p = ac.stream.front();
    PositionRecord q = p;
    const bool parked = ac.flightState == FlightState::parked;
    if (p.stationary || parked) {
        q.stationary = true;
        q.groundSpeed = 0.0;
    } else {
        double g = p.groundSpeed;
        bool moves = true;
        if (!ac.onGround) {
            // Without reports a flight slows by 5 percent per point. On approach it loses 10
            // percent while the budget is 4 or more and then keeps its speed for the last three
            // points.
            if (!ac.approach)
                g *= 0.95;
            else if (budget >= 4)
                g *= 0.9;
            g = std::max(g, 1.0);
        } else if (ac.takeOffPhase && !ac.landingRoll) {
            g = lf_takeOffRollSpeed(g, q);
        } else if (ac.landingRoll) {
            g = lf_landingRollSpeed(g);
            q.verticalSpeed = 0.0;
        } else {
            // A taxiing aircraft without reports stops.
            q.stationary = true;
            g = 0.0;
            moves = false;
        }
        q.groundSpeed = g;
        if (moves && g > 0.0) {
            const double seconds = ac.onGround ? 3.0 : 8.0;
            // Knots become the distance flown in the given seconds, then feet: 120 knots over 8
            // seconds are about 0.267 NM, or 1620 ft. The direction is the present heading, so an
            // invented path is straight on.
            const LatLon next = gf_destinationPoint(lf_at(p), ac.position.heading, g / 3600.0 * seconds * feetPerNm);
            q.lat = next.lat;
            q.lon = next.lon;
            q.stationary = lf_samePlace(p, q);
            if (ac.approach && ac.flareStage == 0) {
                q.verticalSpeed = -667.0;
                q.altitude = p.altitude - seconds * 10.005;
            } else if (ac.flightState == FlightState::take_off) {
                q.verticalSpeed = 1500.0;
                q.altitude = p.altitude + seconds * 25.0;
            }
            q.airborne = q.altitude > 0.0;
            q.altitude = std::max(q.altitude, 0.0);
        }
    }
    const std::int32_t seconds = parked ? parkedExtensionSeconds : (ac.onGround ? 3 : 8);
    q.dueTick = lf_tickValue(std::int64_t(p.dueTick) + std::int64_t(ticksPerSecond) * seconds);
    // Not seen at its stand since; it still stands there, so the stand stays taken.
    if (parked) ac.atStand = false;
    ac.stream.push_back(q);
}

void gf_moveTick(LiveAircraft& ac) {
    AircraftPosition& position = ac.position;
    if (!ac.curve.exists()) {
        const FlightState state = ac.flightState;
        // In these states the aircraft turns toward targetHeading at its own turn rate; in the
        // others the heading step planned for the segment is added. A pushed_back aircraft turns
        // on the spot, because its position is left out below.
        if (state == FlightState::pushing_back || state == FlightState::pushed_back ||
            (state == FlightState::taxi && ac.turnToTarget) || state == FlightState::parking)
            lf_turnToward(ac, ac.targetHeading);
        else
            position.heading = gf_headingIn2Pi(position.heading + ac.headingStep);
        if (state != FlightState::pushed_back) {
            position.latitude += ac.latStep;
            position.longitude += ac.lonStep;
        }
    } else {
        GroundCurve& curve = ac.curve;
        // Kept just below 1 so the parameter stays inside the curve even when the last step would
        // overshoot its end. Should no point be found, position and heading stay as they were for
        // this tick.
        curve.param = std::clamp(curve.param + curve.paramStep, 0.0, 0.999999);
        const auto point = gf_curvePoint(curve, curve.param);
        if (!point) {
            gf_logLine(fmt::format("{} error in curve at index: {:.2F}", ac.identity.callsign, curve.param));
        } else {
            position.latitude = point->position.lat;
            position.longitude = point->position.lon;
            double wanted = point->heading;
            // The curve's heading is the direction of travel, and in a pushback the nose points
            // the other way.
            if (ac.flightState == FlightState::pushing_back) wanted = gf_headingIn2Pi(wanted + std::numbers::pi);
            lf_turnToward(ac, wanted);
        }
    }
    lf_keepOnEarth(position);
    gf_moveVertically(ac);
}

// A point due now or already past would give zero or fewer ticks to divide by, so at least
// minSegmentTicks are counted.
double gf_segmentTicks(const LiveAircraft& ac) {
    const std::int64_t ahead = std::int64_t(ac.stream[1].dueTick) - gf_trafficTickNow();
    return static_cast<double>(std::max<std::int64_t>(ahead, minSegmentTicks));
}

// Takes 100 ticks off each window per call, down to the floor: a window of 3000 needs 20 calls to
// reach 1000, and 1050 goes straight to 1000.
void gf_narrowWindows(LiveAircraft& ac) {
    for (std::int32_t* window : {&ac.earlyWindow, &ac.lateWindow})
        if (*window > windowFloor) *window = std::max<std::int32_t>(*window - 100, windowFloor);
}

void gf_setPhaseWindows(LiveAircraft& ac) {
    ac.earlyWindow = 3000;
    // A take-off may run up to 50 seconds late, other phases 30; 100 ticks make a second.
    ac.lateWindow = ac.takeOffPhase ? 5000 : 3000;
}

// Both angles are in degrees from 0 to 360. The two cases handle the wrap at north: from 350 to 10
// is positive because 10 is at most 170, while from 10 to 350 is not, since 350 lies beyond 190.
bool gf_turnsPositive(double h, double w) {
    if (h > 180.0) return w >= h || w <= h - 180.0;
    return h < w && w < h + 180.0;
}
