// Flight in the air: airborne segments, configuration by height, take-off, approach, flare and
// touchdown.
#include "traffic/air_flight.h"

#include "foundation/log.h"
#include "foundation/tick_counter.h"
#include "realtraffic/qnh_reader.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/angles.h"
#include "traffic/live_update.h"
#include "traffic/park_airports.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

using C = AircraftCategory;

// Plans and carries out the vertical side of flight for one live aircraft. For each segment
// gf_airStep turns the first two stream points into changes per tick of altitude, pitch, bank and
// heading, and gf_moveVertically then applies the vertical ones, pitch and bank tick by tick. The
// flight state selects the take-off path or the path for flight, flare and derotation, while
// takeOffCounter and flareStage tell how far each has come. Configuration follows height and
// vertical speed, with flags that stop repeated commands. Touchdown hands over to derotation,
// which ends the flare.
constexpr double standardPressure = 1013.25;  // hectopascals
constexpr double shallowestGlide = -601.0;    // feet per minute
constexpr double takeOffSpeed = 43.0;         // knots: a roll begins here
// Pitch is negative with the nose up, so a lower value means a higher nose.
constexpr double flarePitch = -4.0 * radiansPerDegree;
constexpr double approachDistanceNm = 10.0;
constexpr std::int32_t lowestTakeOffCounter = -1000;

LatLon lf_at(const PositionRecord& p) { return {p.lat, p.lon}; }
LatLon lf_at(const LiveAircraft& ac) { return {ac.position.latitude, ac.position.longitude}; }

bool lf_bigJet(C category) { return category == C::Buzjets || category == C::Large || category == C::Heavy; }

void lf_glide(LiveAircraft& ac, PositionRecord& s) {
    const double v = gf_glideRate(ac);
    // The rate goes into the point as well, because gf_airStep reads it there afterwards to choose
    // the pitch.
    s.verticalSpeed = v;
    ac.segmentVerticalSpeed = v;
    // There are 100 ticks a second and so 6000 a minute: -900 ft/min is -0.15 ft a tick.
    ac.altitudeStep = v / 6000.0;
}

double lf_sumOfVerticalSpeeds(const LiveAircraft& ac) {
    double sum = 0.0;
    for (const PositionRecord& p : ac.stream) sum += p.verticalSpeed;
    return sum;
}

// Chooses the altitude step from whether the first and second points are airborne; x is the number
// of ticks in the segment. The stream must hold at least two points.
void lf_verticalPlan(LiveAircraft& ac, double x) {
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    const double climb = s.altitude - ac.position.altitude;
    if (f.airborne && s.airborne) {
        if (ac.approach) {
            // Two equal altitudes low on the approach describe no descent, so a computed glide
            // takes the place of the points.
            if (s.altitude == f.altitude && ac.heightAboveGround <= 1000.0 &&
                f.verticalSpeed + s.verticalSpeed <= 100.0)
                lf_glide(ac, s);
            else
                ac.altitudeStep = climb / x;
        } else if (ac.heightAboveGround <= 1000.0 && climb >= 0.0) {
            // Near the ground a climb keeps climbing; a descent follows its points.
            ac.altitudeStep = std::clamp(climb / x, 0.2, std::max(0.2, ac.maxClimbStep));
        } else {
            // Only the climb is capped; a descent of any rate passes through min unchanged.
            ac.altitudeStep = std::min(climb / x, ac.maxClimbStep);
        }
    } else if (f.airborne) {
        // The segment ends on the ground, so the aircraft has to come down during it.
        const std::int32_t qnh = currentQnh.load();
        const auto elevation = gf_parkAirportElevation();
        if (qnh <= 1013 && elevation) {
            // Aims straight at the airport's elevation: 1500 ft above it with 3000 ticks left
            // gives -0.5 ft a tick.
            ac.altitudeStep = (*elevation - ac.position.altitude) / x;
        } else {
            // Above 1013 hPa the rate is corrected for pressure; otherwise this is reached only
            // without a known elevation, and a fixed -601 ft/min has to do.
            const double v = qnh > 1013 ? gf_glideRate(ac) : shallowestGlide;
            s.verticalSpeed = v;
            ac.segmentVerticalSpeed = v;
            ac.altitudeStep = v / 6000.0;
        }
        gf_setGear(ac, true);
    } else if (s.airborne) {
        // Leaving the ground it may climb or stay level, but does not sink toward a point below.
        ac.altitudeStep = s.altitude > ac.position.altitude ? std::min(climb / x, ac.maxClimbStep) : 0.0;
    } else if (!ac.approach && lf_sumOfVerticalSpeeds(ac) > 100.0) {
        // Both points are on the ground although the stream as a whole climbs, so look further
        // ahead for a point in the air. gf_climbToward tests index n - 1, so the search begins at
        // index 2.
        const std::size_t last = std::min<std::size_t>(10, ac.stream.size() - 1);
        for (std::size_t n = 3; n <= last; ++n) {
            if (gf_climbToward(ac, n)) {
                gf_setGear(ac, true);
                // gf_climbToward has set the altitude step itself; going on would overwrite it.
                return;
            }
        }
        PositionRecord& second = ac.stream[1];
        // No airborne point was found: climb at 601 ft/min or more, about 0.1 ft a tick.
        second.verticalSpeed = std::max(second.verticalSpeed, 601.0);
        ac.segmentVerticalSpeed = second.verticalSpeed;
        ac.altitudeStep = second.verticalSpeed / 6000.0;
        gf_setGear(ac, true);
    } else {
        lf_glide(ac, s);
        gf_setGear(ac, true);
    }
}

void lf_cruiseConfiguration(LiveAircraft& ac) {
    ac.cruiseConfigured = true;
    // Clearing this lets gf_configureBelow10000 switch the lights on again, once, after the
    // descent.
    ac.lightsOn = false;
    gf_setLights(ac, {1, 1, 0, 0, 0, 0, 1});
    gf_setThrottle(ac, gf_throttleFor(ac, 3));
    gf_setGear(ac, false);
    gf_setFlaps(ac, 0);
}

bool lf_nearParkAirport(const LiveAircraft& ac) {
    const auto place = gf_parkAirportPlace();
    // Without a known park airport nothing is near, and so no approach begins.
    return place && gf_distanceNm(lf_at(ac), place->position) <= approachDistanceNm;
}

void lf_takeOffTick(LiveAircraft& ac) {
    AircraftPosition& position = ac.position;
    // Falls by one a tick from rotationTicks through zero; the floor keeps a long climb from
    // counting on without end.
    ac.takeOffCounter = std::max(ac.takeOffCounter - 1, lowestTakeOffCounter);
    const std::int32_t counter = ac.takeOffCounter;
    if (counter > 0) {
        // Counts as off the ground from the first tick of the rotation, though the altitude does
        // not change while the counter is positive.
        ac.onGround = false;
        // Stops raising the nose at the rotation pitch; smaller is higher.
        if (position.pitch > ac.rotationPitch) position.pitch += ac.pitchStep;
        return;
    }
    position.bank = gf_wrapPi(position.bank + ac.bankStep);
    if (position.pitch > ac.climbPitch)
        position.pitch += (ac.climbPitch - ac.rotationPitch) / std::max(1, ac.pitchTicks);
    // The wheels leave the runway gently: a tenth, a fifth, a half, then the full climb step.
    if (counter == -300) {
        // The counter passes -300 once, so the gear is commanded once. With a steady step of 0.4
        // ft the aircraft has by then risen about 4 + 8 + 20 = 32 ft.
        gf_setGear(ac, false);
        position.altitude += ac.altitudeStep;
    } else if (counter >= -299 && counter <= -200) {
        position.altitude += ac.altitudeStep * 0.5;
    } else if (counter >= -199 && counter <= -100) {
        position.altitude += ac.altitudeStep / 5.0;
    } else if (counter >= -99 && counter <= -1) {
        position.altitude += ac.altitudeStep / 10.0;
    } else if (counter < -300) {
        position.altitude += ac.altitudeStep;
        if (position.pitch <= ac.climbPitch) {
            ac.pitchStep = 0.0;
            // The take-off ends only when both the climb pitch and 800 ft are reached; until then
            // gf_airStep leaves the pitch alone.
            if (ac.heightAboveGround >= 800.0) {
                gf_setThrottle(ac, gf_throttleFor(ac, 3));
                ac.setFlightState(FlightState::flying);
                ac.takeOffCounter = 1;
            }
        }
    }
}

// One stage of the flare when the aircraft has sunk far enough for it.
void lf_advanceFlare(LiveAircraft& ac) {
    double h = ac.heightAboveGround;
    if (const auto elevation = gf_parkAirportElevation()) {
        // The elevation is held from the first reading, so that a change of airport data cannot
        // shift the height in the middle of a stage.
        if (!ac.touchdownElevationValid) {
            ac.touchdownElevation = *elevation;
            ac.touchdownElevationValid = true;
        }
        h = ac.position.altitude - ac.touchdownElevation;
    }
    ac.heightAboveTouchdown = h;
    const double cg = ac.staticCgHeight;
    const double hag = ac.heightAboveGround;
    PositionRecord* front = ac.stream.empty() ? nullptr : &ac.stream.front();
    // Moves on by one stage and keeps the front point's rate in line with the step: -0.075 ft a
    // tick is -450 ft/min.
    const auto nextStage = [&](double altitudeStep, double verticalSpeed) {
        ++ac.flareStage;
        ac.altitudeStep = altitudeStep;
        if (front != nullptr) front->verticalSpeed = verticalSpeed;
        if (ac.flareStage > 1) ac.touchdownElevationValid = false;
    };
    switch (ac.flareStage) {
        case 0:
            // The lower of the two heights starts the flare, so it is not late where they
            // disagree. With a cg height of 10 ft the stages begin at 40, 30, 20 and 13 ft.
            if (std::min(h, hag) > cg + 30.0) return;
            ac.pitchStep = (flarePitch - ac.position.pitch) / std::max(1, ac.flareTicks);
            nextStage(-0.1, -601.0);
            // Stays set until gf_applyTouchdown clears it.
            fastPollFlag = true;
            break;
        case 1:
            if (hag <= cg + 20.0) nextStage(-0.075, -450.0);
            break;
        case 2:
            if (hag <= cg + 10.0) {
                gf_setThrottle(ac, gf_throttleFor(ac, 0));
                nextStage(-0.05, -300.0);
            }
            break;
        case 3:
            if (hag <= cg + 3.0) nextStage(-0.025, -150.0);
            break;
        default:
            break;
    }
}

void lf_flareTick(LiveAircraft& ac) {
    AircraftPosition& position = ac.position;
    if (ac.heightAboveGround <= 400.0 && ac.approach && !ac.onGround) lf_advanceFlare(ac);
    if (ac.derotating) {
        position.pitch += ac.pitchStep;
        // The static pitch may lie on either side, so the sign of the step decides what counts as
        // having passed it. Setting it exactly afterwards removes the overshoot.
        const bool passed = ac.pitchStep >= 0.0 ? position.pitch >= ac.staticPitch : position.pitch <= ac.staticPitch;
        if (passed) {
            position.pitch = ac.staticPitch;
            position.bank = 0.0;
            ac.pitchStep = 0.0;
            ac.bankStep = 0.0;
            ac.derotating = false;
            // Ends the flare, which gives the altitude step back to lf_verticalPlan.
            ac.flareStage = 0;
        }
        position.bank += ac.bankStep;
        return;
    }
    if (ac.flareStage == 0) {
        if (ac.onGround) {
            position.pitch = ac.staticPitch;
            position.bank = 0.0;
            return;
        }
        position.bank += ac.bankStep;
        position.pitch += ac.pitchStep;
        position.altitude += ac.altitudeStep;
        return;
    }
    position.bank = gf_wrapPi(position.bank + ac.bankStep);
    // The nose is not raised beyond the flare pitch, even if the flare lasts longer than
    // flareTicks.
    position.pitch = std::max(position.pitch + ac.pitchStep, flarePitch);
    position.altitude += ac.altitudeStep;
}

}  // namespace

void gf_airStep(LiveAircraft& ac, double x) {
    {
        // This reference lives only in its own block: lf_verticalPlan may erase stream points, so
        // the second point has to be fetched again after it.
        const PositionRecord& s = ac.stream[1];
        if (ac.flightState != FlightState::take_off && ac.flightState != FlightState::flying)
            ac.setFlightState(FlightState::flying);
        ac.segmentSpeed = s.trueAirspeed;
        ac.segmentVerticalSpeed = s.verticalSpeed;
    }
    // During the flare the stages own the altitude step, and a new plan would undo them.
    if (ac.flareStage == 0) lf_verticalPlan(ac, x);
    const PositionRecord& s = ac.stream[1];
    AircraftPosition& position = ac.position;
    // In a take-off lf_takeOffTick steers the pitch.
    if (ac.flightState != FlightState::take_off) {
        const double limit = gf_maxPitchChange(ac.category);
        const double wanted = gf_pitchForVerticalSpeed(s.verticalSpeed);
        ac.pitchStep = std::clamp((wanted - position.pitch) / x, -limit, limit);
    }
    const double trueHeadingBelow = ac.approach ? 2000.0 : 1000.0;
    // A reported true heading is used only low down and only from ADS-B points with valid roll and
    // heading; otherwise the aircraft turns toward its track.
    const double change = s.adsb && s.rollValid && s.headingValid && ac.heightAboveGround < trueHeadingBelow
                              ? gf_wrapPi(s.trueHeading - position.heading)
                              : gf_bearingChange(ac);
    ac.headingStep = change / x;
    if (s.rollValid)
        ac.bankStep = (s.roll - position.bank) / x;
    else
        gf_bankStepFor(ac, change, x);
    if (ac.stream[0].altitude >= 10000.0) {
        if (!ac.cruiseConfigured) lf_cruiseConfiguration(ac);
    } else {
        gf_configureBelow10000(ac);
    }
}

void gf_configureBelow10000(LiveAircraft& ac) {
    // lightsOn works as a latch, so the light command goes out once on each way down through 10000
    // ft.
    if (!ac.lightsOn) {
        ac.cruiseConfigured = false;
        ac.lightsOn = true;
        gf_setLights(ac, {1, 1, 1, 1, 1, 1, 1});
    }
    const double hag = ac.heightAboveGround;
    // The larger jets are handed to the low configuration at 2050 ft, the others only at 625 ft.
    if (hag <= (lf_bigJet(ac.category) ? 2050.0 : 625.0)) {
        gf_configureLow(ac);
        return;
    }
    const double vs = ac.stream[0].verticalSpeed;
    gf_narrowWindows(ac);
    gf_queueCabinLights(ac.objectId, 1);
    ac.takeOffPhase = false;
    ac.approach = false;
    if (vs <= -250.0 && ac.throttleIndex == 3)
        gf_setThrottle(ac, gf_throttleFor(ac, 2));
    else if (vs > 400.0 && ac.throttleIndex == 4)
        gf_setThrottle(ac, gf_throttleFor(ac, 3));
    if (hag >= 2400.0) {
        gf_setGear(ac, false);
        gf_setFlaps(ac, 0);
    } else if (vs <= 100.0) {
        // The larger jets get here only above 2050 ft and so take just the first flap step; the
        // others reach the second below 2000 ft, one step a call.
        if (hag >= 2000.0) {
            if (ac.flapsIndex == 0) gf_setFlaps(ac, 1);
        } else if (ac.flapsIndex == 0) {
            gf_setFlaps(ac, 1);
        } else if (ac.flapsIndex == 1) {
            gf_setFlaps(ac, 2);
        }
    }
}

void gf_configureLow(LiveAircraft& ac) {
    gf_queueCabinLights(ac.objectId, 0);
    const bool near = lf_nearParkAirport(ac);
    const double vs = ac.stream[0].verticalSpeed;
    // Sinking near the airport starts the approach. The approach flag keeps this from being
    // repeated, since the throttle, flaps and queue entry are meant for its start.
    if (vs <= -250.0 && !ac.approach && near) {
        gf_setThrottle(ac, gf_throttleFor(ac, 1));
        gf_setFlaps(ac, 3);
        gf_setGear(ac, true);
        twinCheckQueue.push_back(static_cast<std::uint32_t>(ac.id));
        ac.approach = true;
        ac.climbConfigured = false;
        // Clears the stand data of an earlier stay from the record.
        ac.standPlace = {};
        ac.standId = 0;
        ac.standCargo = false;
        ac.takeOffCounter = 1;
        gf_setPhaseWindows(ac);
    } else if ((vs > 600.0 || (ac.approach && !near)) && !ac.climbConfigured) {
        // A climb of more than 600 ft/min, or an approach no longer near the airport, is a
        // go-around or departure. climbConfigured lets it be set up once, until the next approach
        // or take-off phase clears it.
        gf_narrowWindows(ac);
        gf_setThrottle(ac, gf_throttleFor(ac, 4));
        gf_setGear(ac, false);
        gf_setFlaps(ac, 0);
        ac.climbConfigured = true;
        // Without this a broken-off flare would go on blocking lf_verticalPlan and the aircraft
        // would keep sinking.
        ac.flareStage = 0;
        ac.approach = false;
    }
}

void gf_moveVertically(LiveAircraft& ac) {
    if (ac.flightState == FlightState::take_off)
        lf_takeOffTick(ac);
    else
        lf_flareTick(ac);
}

void gf_applyTouchdown(LiveAircraft& ac) {
    // Only an aircraft that was approaching or flaring gets the landing roll; any other is merely
    // put on the ground.
    if (ac.flareStage > 0 || ac.approach) {
        ac.derotating = true;
        ac.landingRoll = true;
        fastPollFlag = false;
        ac.touchdownHeading = ac.position.heading;
        ac.approach = false;
        ac.arrivedByLanding = true;
        gf_setSpoilers(ac, true);
        if (ac.category != C::Light) gf_setSpoilersAndLevers(ac, 100.0, ac.liveryFlag != 0 ? -100.0 : 100.0);
        // Pitch and bank return to rest over this many ticks, at least one so that the division
        // holds. lf_flareTick applies them while derotating is set.
        const double settle = std::max(1, ac.settleTicks);
        ac.bankStep = -ac.position.bank / settle;
        ac.pitchStep = (ac.staticPitch - ac.position.pitch) / settle;
        twinCheckQueue.push_back(static_cast<std::uint32_t>(ac.id));
    }
    ac.onGround = true;
    ac.altitudeStep = 0.0;
    ac.takeOffCounter = 1;
}

void gf_setTakeOffConfiguration(LiveAircraft& ac) {
    // Only logged; the take-off is configured all the same.
    if (ac.towed) gf_logError(fmt::format("towed aircraft takes-off? {}", flightIdentityText(ac.identity)));
    gf_enterTakeOffPhase(ac, 0, false);
}

void gf_enterTakeOffPhase(LiveAircraft& ac, std::int32_t throttle, bool spoilers) {
    ac.takeOffPhase = true;
    gf_setThrottle(ac, gf_throttleFor(ac, throttle));
    gf_setSpoilers(ac, spoilers);
    gf_setFlaps(ac, 1);
    ac.approach = false;
    ac.arrivedByLanding = false;
    ac.climbConfigured = false;
    gf_setLights(ac, {1, 1, 1, 1, 1, 1, 0});
    gf_setPhaseWindows(ac);
}

void gf_testTakeOffRoll(LiveAircraft& ac, double x) {
    // Needs an aircraft set up for take-off, not already rolling, with a next point and at least
    // 43 kt.
    if (!ac.takeOffPhase || ac.flightState == FlightState::take_off || ac.stream.size() < 2 ||
        ac.stream[0].groundSpeed < takeOffSpeed)
        return;
    bool slowClimb = false;
    bool allAirborne = true;
    for (std::size_t i = 1; i < ac.stream.size(); ++i) {
        // One later point at 256 ft/min or less is enough to call the climb slow.
        slowClimb = slowClimb || ac.stream[i].verticalSpeed <= 256.0;
        allAirborne = allAirborne && ac.stream[i].airborne;
    }
    if (slowClimb) {
        // A slow climb is weak evidence, so each later point must also be airborne and at flying
        // speed.
        if (!gf_allFastEnough(ac) || !allAirborne) return;
        ac.altitudeStep = ac.maxClimbStep;
    } else if (!allAirborne) {
        ac.altitudeStep = ac.maxClimbStep;
    } else {
        // At least 0.1 ft over the segment keeps the step above zero, even when the next point is
        // not higher.
        ac.altitudeStep = std::max(ac.stream[1].altitude - ac.position.altitude, 0.1) / x;
    }
    gf_startTakeOffRoll(ac);
}

void gf_startTakeOffRoll(LiveAircraft& ac) {
    ac.position.bank = 0.0;
    // At least 1, because it divides the pitch change on the way to rotation.
    ac.takeOffCounter = std::max(1, ac.rotationTicks);
    ac.bankStep = 0.0;
    ac.pitchStep = (ac.rotationPitch - ac.position.pitch) / ac.takeOffCounter;
    if (!ac.takeOffPhase) gf_setTakeOffConfiguration(ac);
    ac.setFlightState(FlightState::take_off);
    ac.headingStep = 0.0;
    gf_clearCurve(ac.curve);
    // The aircraft is still rolling out from a landing, so this is a touch-and-go: landing flags
    // are dropped and the throttle set above is replaced by step 4.
    if (ac.landingRoll) {
        ac.landingRoll = false;
        ac.approach = false;
        ac.arrivedByLanding = false;
        gf_setThrottle(ac, gf_throttleFor(ac, 4));
        gf_setSpoilers(ac, true);
        gf_setFlaps(ac, 1);
    }
}

double gf_pitchForVerticalSpeed(double feetPerMinute) {
    double w = std::clamp(feetPerMinute, -3000.0, 2400.0);
    // Descents count half. 1200 ft/min up gives -7.4 degrees and 1200 down gives -0.8; level
    // flight is -3.
    if (w < 0.0) w /= 2.0;
    return (-3.0 - w / 600.0 * 2.2) * radiansPerDegree;
}

double gf_glideRate(const LiveAircraft& ac) {
    if (ac.heightAboveGround <= 100.0) return -600.0;
    double v = (ac.stream[0].verticalSpeed + ac.stream[1].verticalSpeed) / 2.0;
    const double qnh = currentQnh.load();
    // Each hectopascal above standard steepens the glide by 6 ft/min: an average of -750 at 1023
    // hPa becomes -808.5.
    if (qnh > standardPressure) v -= 6.0 * (qnh - standardPressure);
    // Never shallower than -601 ft/min here, even if the points are level or climbing.
    return std::min(v, shallowestGlide);
}

double gf_bearingChange(const LiveAircraft& ac) {
    if (ac.stream.size() < 3) return 0.0;
    // Uses the leg after the second point, so the aircraft arrives there already heading along
    // that next leg.
    return gf_wrapPi(gf_bearingRad(lf_at(ac.stream[1]), lf_at(ac.stream[2])) - ac.position.heading);
}

void gf_bankStepFor(LiveAircraft& ac, double headingChange, double x) {
    const double maxBank = gf_maxBank(ac.category);
    const double maxChange = gf_maxBankChange(ac.category);
    // Bank has the opposite sign to the turn and equals the heading change in size, up to the
    // category's limit.
    const double wanted = std::clamp(-headingChange, -maxBank, maxBank);
    ac.bankStep = std::clamp((wanted - ac.position.bank) / x, -maxChange, maxChange);
}

bool gf_allFastEnough(const LiveAircraft& ac) {
    const double minimum = gf_minFlyingSpeed(ac.category);
    // The front point is not tested, and a stream with no later point passes.
    for (std::size_t i = 1; i < ac.stream.size(); ++i)
        if (ac.stream[i].groundSpeed < minimum) return false;
    return true;
}

bool gf_climbToward(LiveAircraft& ac, std::size_t n) {
    if (n < 2 || ac.stream.size() < n || !ac.stream[n - 1].airborne) return false;
    // Erasing moves later points up, so references into the stream are taken only after it.
    ac.stream.erase(1, n - 1);
    const PositionRecord& f = ac.stream[0];
    PositionRecord& s = ac.stream[1];
    const std::int64_t tick = gf_trafficTickNow();
    // At least 1 kt, so that two standing points cannot divide by zero.
    const double speed = std::max((f.groundSpeed + s.groundSpeed) / 2.0, 1.0);
    const double distance = gf_distanceNm(lf_at(f), lf_at(s));
    // An hour has 360000 ticks: 1 NM at 120 kt takes 3000 ticks, or 30 s.
    std::int64_t due = tick + std::max<std::int64_t>(std::llround(distance * 360000.0 / speed), minSegmentTicks);
    // With no extension budget left the new time must stay within the windows around the point's
    // old due tick.
    if (ac.extensionBudget <= 0)
        due = std::clamp<std::int64_t>(due, std::int64_t(s.dueTick) - ac.earlyWindow,
                                       std::int64_t(s.dueTick) + ac.lateWindow);
    // A due time in the past is moved up to the present tick.
    s.dueTick = static_cast<std::int32_t>(std::max(due, tick));
    // The steps were set toward a point that is gone: aim at the new second point.
    const double x = gf_segmentTicks(ac);
    ac.latStep = (s.lat - ac.position.latitude) / x;
    // The remainder takes the short way across the date line: from 179.9 to -179.9 is 0.2 degrees,
    // not -359.8.
    ac.lonStep = std::remainder(s.lon - ac.position.longitude, 360.0) / x;
    ac.altitudeStep =
        s.altitude > ac.position.altitude ? std::min((s.altitude - ac.position.altitude) / x, ac.maxClimbStep) : 0.0;
    return true;
}
