// A quadratic Bezier curve driven on the ground, in a local metre grid whose origin is the
// aircraft's position when the curve was built: its point and tangent at a parameter.
#pragma once

#include "foundation/geo.h"

#include <cmath>
#include <limits>
#include <optional>

struct GroundCurve {
    double originLat = 0.0;  // degrees
    double originLon = 0.0;  // degrees
    double paramStart = 0.0;
    double endNorth = 0.0;  // metres
    double endEast = 0.0;   // metres
    double paramEnd = 1.0;
    // A not-a-number control point means there is no curve.
    double controlEast = std::numeric_limits<double>::quiet_NaN();   // metres
    double controlNorth = std::numeric_limits<double>::quiet_NaN();  // metres
    double param = 0.0;
    double paramStep = 0.0;  // per tick
    double turnAngle = 0.0;  // degrees

    bool exists() const { return !std::isnan(controlEast) && !std::isnan(controlNorth); }
};

// No curve any more.
void gf_clearCurve(GroundCurve& curve);

struct CurvePoint {
    LatLon position;
    double heading = 0.0;  // radians in [0, 2 pi], the tangent
};
// The point of the curve at the parameter; nothing without a curve or outside its range.
std::optional<CurvePoint> gf_curvePoint(const GroundCurve& curve, double parameter);

// Metres north and east of the curve's origin, and back.
struct GridPoint {
    double north = 0.0;
    double east = 0.0;
};
GridPoint gf_toGrid(const GroundCurve& curve, const LatLon& at);
LatLon gf_fromGrid(const GroundCurve& curve, const GridPoint& point);
