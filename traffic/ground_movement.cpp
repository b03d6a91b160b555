// Ground movement. Until it is built an aircraft on the ground is held where it is: no curves,
// pushbacks or stand searches, and its points keep the times their reports gave. Only its
// take-off roll, which belongs to the flight in the air, follows its points.
#include "traffic/ground_movement.h"

#include "traffic/air_flight.h"

void gf_nextPosGround(LiveAircraft& /*ac*/) {}

void gf_groundStep(LiveAircraft& ac, double ticks) {
    gf_testTakeOffRoll(ac, ticks);
    if (ac.takeOffPhase || ac.flightState == FlightState::take_off) return;
    ac.latStep = 0.0;
    ac.lonStep = 0.0;
    ac.headingStep = 0.0;
}

void gf_planStationaryPoint(LiveAircraft& /*ac*/) {}

std::optional<CurvePoint> gf_curvePoint(const GroundCurve& /*curve*/, double /*parameter*/) { return std::nullopt; }
