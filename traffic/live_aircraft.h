// An AI aircraft that mirrors one live traffic target: the position block sent each tick, the
// stream of points still to fly and the state of its movement.
#pragma once

#include "foundation/geo.h"
#include "realtraffic/position_record.h"
#include "simlink/position_command.h"
#include "traffic/ai_aircraft.h"
#include "traffic/ground_curve.h"
#include "traffic/point_stream.h"

#include <cstdint>
#include <utility>

struct LiveAircraft : AiAircraft {
    AircraftPosition position;  // sent to the simulator each tick
    // Oldest first: the front point is flown from, the second one flown to.
    PointStream stream;
    double lastRecordTime = 0.0;  // seconds, newest traffic record taken
    LatLon clearCheckPosition;    // where static aircraft around it were last cleared
    std::int64_t standTime = 0;   // steady-clock count in 100 ns units
    // Invented points still allowed while the live stream is silent; 0 = not extending,
    // -1 = used up.
    std::int32_t extensionBudget = 0;
    std::int32_t holdStartTick = 0;
    FlightState flightState = FlightState::birth;
    FlightState previousFlightState = FlightState::birth;
    bool atStand = false;  // received live points since its stream was last extended
    bool onGround = false;
    bool flightPlanSet = false;
    bool nearUserHeld = false;          // creation held back near the user aircraft
    bool holding = false;               // waits on the ground with no new points
    double latStep = 0.0;               // degrees per tick
    double lonStep = 0.0;               // degrees per tick
    double pitchStep = 0.0;             // radians per tick
    double bankStep = 0.0;              // radians per tick
    double headingStep = 0.0;           // radians per tick
    double altitudeStep = 0.0;          // feet per tick
    double segmentVerticalSpeed = 0.0;  // feet per minute
    double segmentSpeed = 0.0;          // knots, negative while pushing back
    GroundCurve curve;
    PositionRecord altTurnPoint;  // turn point on the other side of a pushback
    LatLon parkSearchPosition;    // where the last stand search was made
    // Ticks by which the arrival at the next point may be earlier or later than its due tick.
    std::int32_t earlyWindow = 1000;
    std::int32_t lateWindow = 1000;
    std::int32_t takeOffCounter = 1;    // rotation count-down
    std::int32_t pushbackPhase = 0;     // 2, 1, 0 during a pushback
    std::int32_t standGrowth = 0;       // how often the distance from its stand grew by 3 m
    double targetHeading = 0.0;         // radians
    double heightAboveGround = 2500.0;  // feet
    double heightAboveTouchdown = 0.0;  // feet, during the flare
    double touchdownHeading = 0.0;      // radians
    double startDistance = 0.0;         // nautical miles
    double firstStandDistance = 0.0;    // nautical miles
    double maxStandDistance = 0.0;      // nautical miles
    double headingToTarget = 0.0;       // degrees still to turn
    double savedHeading = 0.0;          // kept over a livery respawn
    bool savedHeadingValid = false;
    bool pushbackSideRight = false;  // the tail swings to the positive side
    bool pushbackSideKnown = false;
    double touchdownElevation = 0.0;  // feet
    bool touchdownElevationValid = false;
    std::int32_t flareStage = 0;  // 0 to 4
    bool approach = false;        // on approach to the park airport
    bool arrivedByLanding = false;
    bool towed = false;  // left its stand so soon after landing that it is taken to be towed
    bool climbConfigured = false;
    bool takeOffPhase = false;
    bool cruiseConfigured = false;
    bool lightsOn = false;
    bool derotating = false;
    bool landingRoll = false;
    bool leavingStand = false;
    bool turnToTarget = false;
    // Tick since which it waits in its removal or respawn without an object, -1 while it does
    // not: no report will come for it, so it is dropped after a while.
    std::int32_t objectlessSinceTick = -1;
    // Updates that failed; only the first is logged.
    std::int32_t updateFailures = 0;

    LiveAircraft(AircraftPerformance performance, const PositionRecord& first, double firstRecordTime)
        : AiAircraft(std::move(performance)), stream{first}, lastRecordTime(firstRecordTime) {}

    LiveAircraft(LiveAircraft&&) = default;
    LiveAircraft& operator=(LiveAircraft&&) = default;
    // Moved, never copied, when the list grows.
    LiveAircraft(const LiveAircraft&) = delete;
    LiveAircraft& operator=(const LiveAircraft&) = delete;

    // The previous state keeps what the aircraft did before the last real change.
    void setFlightState(FlightState next) {
        if (flightState == next) return;
        previousFlightState = flightState;
        flightState = next;
    }
};
