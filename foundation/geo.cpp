// Great-circle distance, bearing and destination point.
#include "foundation/geo.h"

#include <algorithm>
#include <cmath>

// Computes distances, bearings and end points of great circles on a sphere, taking positions in
// degrees and working in radians. A bearing from one function can go straight into the destination
// function, but distances cannot: they are returned in nautical miles and expected in feet. The
// functions keep no state.
double gf_distanceNm(const LatLon& a, const LatLon& b) {
    const double phi1 = a.lat * degreesToRadians;
    const double phi2 = b.lat * degreesToRadians;
    const double halfDeltaPhi = (phi2 - phi1) / 2.0;
    const double halfDeltaLambda = (b.lon - a.lon) * degreesToRadians / 2.0;
    // Near antipodal points the sum rounds just above 1, and sqrt(1 - h) would be NaN.
    const double h =
        std::clamp(std::sin(halfDeltaPhi) * std::sin(halfDeltaPhi) +
                       std::cos(phi1) * std::cos(phi2) * std::sin(halfDeltaLambda) * std::sin(halfDeltaLambda),
                   0.0, 1.0);
    // atan2 gives half the central angle, hence the doubled radius. For points one degree of
    // latitude apart it is about 0.0087266, and times 6875.49 that makes 60 nautical miles.
    return twiceEarthRadiusNm * std::atan2(std::sqrt(h), std::sqrt(1.0 - h));
}

double gf_bearingRad(const LatLon& from, const LatLon& to) {
    const double phi1 = from.lat * degreesToRadians;
    const double phi2 = to.lat * degreesToRadians;
    const double deltaLambda = (to.lon - from.lon) * degreesToRadians;
    double theta =
        std::atan2(std::sin(deltaLambda) * std::cos(phi2),
                   std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(deltaLambda));
    // atan2 returns negative angles for westerly courses: due west along the equator is -π/2 and
    // becomes 3π/2.
    if (theta < 0.0) theta += fullTurnRadians;
    return theta;
}

LatLon gf_destinationPoint(const LatLon& start, double bearingRad, double distanceFeet) {
    const double delta = distanceFeet * radiansPerFoot;
    const double phi1 = start.lat * degreesToRadians;
    const double lambda1 = start.lon * degreesToRadians;
    // At a pole the sine rounds just beyond 1, and asin would give NaN.
    const double phi2 = std::asin(std::clamp(
        std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(bearingRad), -1.0, 1.0));
    double lambda2 = lambda1 + std::atan2(std::sin(bearingRad) * std::sin(delta) * std::cos(phi1),
                                          std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    // Brings a path across the 180th meridian back into range: 181 degrees becomes -179.
    lambda2 = std::remainder(lambda2, fullTurnRadians);
    return {phi2 * radiansToDegrees, lambda2 * radiansToDegrees};
}
