// The standard-atmosphere altimeter formula.
#include "foundation/altimetry.h"

#include <cmath>

namespace {

// Troposphere of the standard atmosphere: h = scaleFeet * (1 - (p / p0)^exponent).
constexpr double scaleFeet = 145442.16;
constexpr double exponent = 0.190263;

}  // namespace

double gf_qnhCorrectedAltitude(double pressureAltitudeFeet, double qnhHpa) {
    if (!(qnhHpa > 0.0)) return pressureAltitudeFeet;
    // The static pressure at the aircraft, as a fraction of the standard sea-level pressure
    // raised to the exponent, read again against the QNH instead of 1013.25 hPa.
    const double pressureTerm = 1.0 - pressureAltitudeFeet / scaleFeet;
    const double qnhTerm = std::pow(standardPressureHpa / qnhHpa, exponent);
    return scaleFeet * (1.0 - pressureTerm * qnhTerm);
}
