// Pressure altitudes (what ADS-B transponders report, referred to 1013.25 hPa) turned into
// the altitude an altimeter set to the local QNH shows: true altitude near the ground.
#pragma once

inline constexpr double standardPressureHpa = 1013.25;

// The standard-atmosphere altimeter: a QNH above 1013.25 hPa puts the aircraft higher than its
// pressure altitude (about 27 to 30 ft per hectopascal near the ground), a lower QNH puts it
// lower. Never fails; a QNH of 0 or less gives the pressure altitude unchanged.
double gf_qnhCorrectedAltitude(double pressureAltitudeFeet, double qnhHpa);
