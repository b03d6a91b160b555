// Pressure altitudes read against the local QNH, checked against the standard atmosphere
// worked out in metres and kelvin.
#include "foundation/altimetry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row becomes one test: the pressure altitude and QNH go in, and the result is compared with
// the expected altitude. The name is used as the test's suffix, so it must be unique and hold no
// spaces or punctuation.
struct AltitudeCase {
    const char* name;
    double pressureAltitude;  // feet
    double qnh;               // hectopascals
    double expected;          // feet
};

class QnhCorrectedAltitudeTest : public ::testing::TestWithParam<AltitudeCase> {};

TEST_P(QnhCorrectedAltitudeTest, FollowsTheStandardAtmosphere) {
    const AltitudeCase& c = GetParam();
    // The expected values are rounded to a tenth of a foot, hence the tolerance of 0.1.
    EXPECT_NEAR(gf_qnhCorrectedAltitude(c.pressureAltitude, c.qnh), c.expected, 0.1);
}

// The correction is no fixed offset: at 1030 hPa it adds 453.0 feet at 0, 450.0 at 966 and only
// 344.0 at 35000. At 1013.25 the altitude comes back unchanged, and so it does for a QNH of zero
// or below.
INSTANTIATE_TEST_SUITE_P(Altitudes, QnhCorrectedAltitudeTest,
                         ::testing::Values(AltitudeCase{"StandardPressureAtSeaLevel", 0, 1013.25, 0},
                                           AltitudeCase{"StandardPressureAtAHighField", 1416, 1013.25, 1416},
                                           AltitudeCase{"StandardPressureAtCruise", 35000, 1013.25, 35000},
                                           AltitudeCase{"HighPressureAtSeaLevel", 0, 1030, 453.0},
                                           AltitudeCase{"HighPressureOnAHighField", 966, 1030, 1416.0},
                                           AltitudeCase{"HighPressureAtCruise", 35000, 1030, 35344.0},
                                           AltitudeCase{"LowPressureOnAHighField", 1913, 995, 1415.8},
                                           AltitudeCase{"LowPressureAtSeaLevel", 0, 995, -503.8},
                                           AltitudeCase{"WholeHectopascalsBelowStandard", 0, 1013, -6.8},
                                           AltitudeCase{"NoPressureLeavesTheAltitude", 1416, 0, 1416},
                                           AltitudeCase{"NegativePressureLeavesTheAltitude", 1416, -5, 1416}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
