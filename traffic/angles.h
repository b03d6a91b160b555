// Angle helpers of the traffic engine: headings in [0, 2 pi), differences in [-pi, pi], and the
// size of a difference in degrees.
#pragma once

#include <cmath>
#include <numbers>

inline constexpr double twoPi = 2.0 * std::numbers::pi;
inline constexpr double radiansPerDegree = std::numbers::pi / 180.0;
inline constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

// a modulo 2 pi, in [0, 2 pi).
inline double gf_headingIn2Pi(double a) {
    double h = std::fmod(a, twoPi);
    if (h < 0.0) h += twoPi;
    return h >= twoPi ? 0.0 : h;
}

// a taken into [-pi, pi].
inline double gf_wrapPi(double a) {
    double w = std::remainder(a, twoPi);
    if (w < -std::numbers::pi) w += twoPi;
    return w;
}

// The size of the difference of two directions, degrees in [0, 180].
inline double gf_angleApartDeg(double a, double b) { return std::fabs(gf_wrapPi(a - b)) * degreesPerRadian; }
