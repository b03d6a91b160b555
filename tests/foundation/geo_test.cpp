// Great-circle distance, bearing and destination point on the nautical-mile sphere.
#include "foundation/geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double feetPerNm = 1852.0 / 0.3048;
constexpr double pi = std::numbers::pi;

TEST(Geo, OneDegreeOnTheEquatorIsSixtyNm) {
    EXPECT_NEAR(gf_distanceNm({0, 0}, {0, 1}), 60.0, 1e-9);
    EXPECT_NEAR(gf_bearingRad({0, 0}, {0, 1}), pi / 2, 1e-12);
    EXPECT_NEAR(gf_distanceNm({0, 0}, {1, 0}), 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(gf_bearingRad({0, 0}, {1, 0}), 0.0);
    EXPECT_NEAR(gf_bearingRad({0, 1}, {0, 0}), 3 * pi / 2, 1e-12);
    EXPECT_EQ(gf_distanceNm({52.3, 4.76}, {52.3, 4.76}), 0.0);
    EXPECT_EQ(gf_bearingRad({52.3, 4.76}, {52.3, 4.76}), 0.0);
}

TEST(Geo, DestinationMeasuredBackGivesTheDistanceAndBearing) {
    struct Case {
        LatLon start;
        double bearing, nm;
    };
    const Case cases[] = {
        {{52.3086, 4.7639}, 1.2, 25.0}, {{-33.94, 151.17}, 4.0, 400.0}, {{40.64, -73.78}, 0.0, 3.0},
        {{51.47, -0.4543}, 6.2, 0.5},   {{0.0, 179.9}, pi / 2, 30.0},   {{64.0, -22.6}, 3.0, 1200.0},
    };
    for (const auto& c : cases) {
        const LatLon end = gf_destinationPoint(c.start, c.bearing, c.nm * feetPerNm);
        EXPECT_NEAR(gf_distanceNm(c.start, end), c.nm, 1e-6 * c.nm + 1e-9) << c.start.lat;
        EXPECT_NEAR(gf_bearingRad(c.start, end), c.bearing, 1e-7) << c.start.lat;
        EXPECT_NEAR(gf_distanceNm(end, c.start), gf_distanceNm(c.start, end), 1e-9);
        EXPECT_GE(end.lon, -180.0);
        EXPECT_LE(end.lon, 180.0);
    }
}

TEST(Geo, CrossingTheAntimeridianWrapsTheLongitude) {
    const LatLon end = gf_destinationPoint({0, 179.95}, pi / 2, 6.0 * feetPerNm);
    EXPECT_NEAR(end.lon, -179.95, 1e-9);
    EXPECT_NEAR(end.lat, 0.0, 1e-12);
    EXPECT_NEAR(gf_distanceNm({0, 179.95}, {0, -179.95}), 6.0, 1e-9);
    EXPECT_NEAR(gf_bearingRad({0, 179.95}, {0, -179.95}), pi / 2, 1e-9);
    // Westwards from just east of the line lands just west of it, still 6 NM away.
    const LatLon west = gf_destinationPoint({10, -179.99}, 3 * pi / 2, 6.0 * feetPerNm);
    EXPECT_GT(west.lon, 179.8);
    EXPECT_NEAR(gf_distanceNm({10, -179.99}, west), 6.0, 1e-6);
}

// Half the circumference: 10,800 NM on the sphere where a minute of arc is a mile. For these
// pairs the haversine term rounds to just above 1.
TEST(Geo, AntipodalPointsAreHalfTheCircumferenceApart) {
    const std::pair<LatLon, LatLon> pairs[] = {
        {{30.3333, -146.9941}, {-30.3333, 33.0059}},
        {{-43.5577, 123.0281}, {43.5577, -56.9719}},
        {{86.8922, -28.4351}, {-86.8922, 151.5649}},
        {{0.0, 0.0}, {0.0, 180.0}},
    };
    for (const auto& [a, b] : pairs) {
        EXPECT_NEAR(gf_distanceNm(a, b), 10800.0, 1e-6) << a.lat << "," << a.lon;
        EXPECT_NEAR(gf_distanceNm(b, a), 10800.0, 1e-6) << b.lat << "," << b.lon;
    }
}

// Reaching a pole, the sine of the new latitude rounds to just above 1 for this start.
TEST(Geo, DestinationAtThePoleIsThePoleNotNaN) {
    const LatLon end = gf_destinationPoint({87.37403346376459, 10.0}, 0.0, 957340.5568224973);
    EXPECT_NEAR(end.lat, 90.0, 1e-9);
    EXPECT_TRUE(std::isfinite(end.lon)) << end.lon;
}

TEST(Geo, ZeroDistanceReturnsTheStart) {
    const LatLon end = gf_destinationPoint({47.4647, 8.5492}, 2.0, 0.0);
    EXPECT_DOUBLE_EQ(end.lat, 47.4647);
    EXPECT_DOUBLE_EQ(end.lon, 8.5492);
}

}  // namespace
