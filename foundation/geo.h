// Positions on the earth and great-circle math on a sphere where one minute of arc is one nautical mile.
#pragma once

struct LatLon {
    double lat = 0.0;  // degrees, north positive
    double lon = 0.0;  // degrees, east positive
};

inline constexpr double degreesToRadians = 0.017453292519943295;
inline constexpr double radiansToDegrees = 57.29577951308232;
inline constexpr double twiceEarthRadiusNm = 6875.493541569878;
inline constexpr double radiansPerFoot = 4.787404208238998e-8;
inline constexpr double fullTurnRadians = 6.283185307179586;

// Haversine distance in nautical miles; symmetric.
double gf_distanceNm(const LatLon& a, const LatLon& b);

// Initial bearing from `from` towards `to`, radians clockwise from north, in [0, 2π).
double gf_bearingRad(const LatLon& from, const LatLon& to);

// The point reached along the great circle; longitude in [-180, 180].
LatLon gf_destinationPoint(const LatLon& start, double bearingRad, double distanceFeet);
