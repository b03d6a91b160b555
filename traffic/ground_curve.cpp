// Ground curves.
#include "traffic/ground_curve.h"

#include <numbers>

namespace {

// Works out a quadratic Bezier curve on a flat local grid: latitude and longitude become metres
// north and east of the curve's origin, and the curve is evaluated there before its point goes
// back to degrees. Both conversions scale longitude by the origin's latitude, so a grid point has
// meaning only with the origin that made it.
constexpr double metresPerDegreeOfLatitude = 111132.95;

double lf_metresPerDegreeOfLongitude(double originLat) {
    // A latitude past 180 degrees counts from the other side.
    const double lat = originLat > 180.0 ? originLat - 360.0 : originLat;
    return metresPerDegreeOfLatitude * std::cos(lat * degreesToRadians);
}

}  // namespace

void gf_clearCurve(GroundCurve& curve) {
    curve.controlEast = curve.controlNorth = std::numeric_limits<double>::quiet_NaN();
    curve.paramStart = curve.paramEnd = std::numeric_limits<double>::quiet_NaN();
    curve.param = 0.0;
}

GridPoint gf_toGrid(const GroundCurve& curve, const LatLon& at) {
    return {(at.lat - curve.originLat) * metresPerDegreeOfLatitude,
            (at.lon - curve.originLon) * lf_metresPerDegreeOfLongitude(curve.originLat)};
}

LatLon gf_fromGrid(const GroundCurve& curve, const GridPoint& point) {
    return {curve.originLat + point.north / metresPerDegreeOfLatitude,
            curve.originLon + point.east / lf_metresPerDegreeOfLongitude(curve.originLat)};
}

std::optional<CurvePoint> gf_curvePoint(const GroundCurve& curve, double parameter) {
    // The negated comparison also turns away a not-a-number parameter or range.
    if (!curve.exists() || !(parameter >= curve.paramStart && parameter <= curve.paramEnd)) return std::nullopt;
    const double t = (parameter - curve.paramStart) / (curve.paramEnd - curve.paramStart);
    const double u = 1.0 - t;
    // The start is the grid origin, so its u * u term is zero and left out; at t = 0.5 the point
    // is half the control point plus a quarter of the end point.
    const GridPoint point{2.0 * u * t * curve.controlNorth + t * t * curve.endNorth,
                          2.0 * u * t * curve.controlEast + t * t * curve.endEast};
    const double tangentNorth = 2.0 * u * curve.controlNorth + 2.0 * t * (curve.endNorth - curve.controlNorth);
    const double tangentEast = 2.0 * u * curve.controlEast + 2.0 * t * (curve.endEast - curve.controlEast);
    // East comes first, so 0 is north and pi / 2 east.
    double heading = std::atan2(tangentEast, tangentNorth);
    if (heading < 0.0) heading += 2.0 * std::numbers::pi;
    return CurvePoint{gf_fromGrid(curve, point), heading};
}
