// Ground movement of a live aircraft: the shape and timing of each ground segment (curves,
// mid-points, pushback and pull-out, the stand search) and the values it sets for the segment.
#pragma once

#include "foundation/geo.h"
#include "traffic/ground_curve.h"
#include "traffic/live_aircraft.h"

#include <optional>

// At the start of a ground segment, before its steps are set.
void gf_nextPosGround(LiveAircraft& ac);
// After the steps are set: the segment's ground values; tests the start of a take-off roll.
// `ticks` is the number of ticks to the second point, at least 25.
void gf_groundStep(LiveAircraft& ac, double ticks);
// The stationary timing of a point a rotorcraft hovers at.
void gf_planStationaryPoint(LiveAircraft& ac);

struct CurvePoint {
    LatLon position;
    double heading = 0.0;  // radians, the tangent
};
// The point of the curve at the parameter; nothing without a curve or outside its range.
std::optional<CurvePoint> gf_curvePoint(const GroundCurve& curve, double parameter);
