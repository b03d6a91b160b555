// A quadratic Bezier curve driven on the ground, in a local metre grid whose origin is the
// aircraft's position when the curve was built.
#pragma once

#include <cmath>
#include <limits>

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
