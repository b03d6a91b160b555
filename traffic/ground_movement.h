// Ground movement of a live aircraft: the shape and timing of each ground segment (curves,
// mid-points, the stand search of a taxiing aircraft that stops, the choice between pushback and
// pull-out) and the throttle, flaps, lights and attitude it sets for the segment.
#pragma once

#include "traffic/live_aircraft.h"

// At the start of a ground segment, before its steps are set.
void gf_nextPosGround(LiveAircraft& ac);
// After the steps are set: the segment's ground values; tests the start of a take-off roll.
// `ticks` is the number of ticks to the second point, at least 25.
void gf_groundStep(LiveAircraft& ac, double ticks);
// The arrival at the second point and the turn step for the segment's turn.
void gf_groundTiming(LiveAircraft& ac);
// The timing of a stationary second point (also for a hovering rotorcraft).
void gf_planStationaryPoint(LiveAircraft& ac);

// The curve from the aircraft through the second point (its control point, which leaves the
// stream) to the third; `turnAngle` in degrees.
void gf_buildCurve(LiveAircraft& ac, double turnAngle);
// A point half way between the front and second points, after the front.
void gf_insertMidPoint(LiveAircraft& ac);
// Inserts the mid-point where the speed changes by more than 5 kt over 100 m or more.
void gf_midPointRule(LiveAircraft& ac);

// How far the heading is off the target heading; the aircraft turns toward it when that is more
// than 3 degrees.
void gf_aimAtTarget(LiveAircraft& ac);

// The speed of a segment: the mean of its points' speeds, else the speed that covers it in the
// time between its reports; at least 1 kt.
double gf_meanSegmentSpeed(const PositionRecord& f, const PositionRecord& s);
