// The per-tick update of a live aircraft: at each due point the next segment of its stream is
// planned (inventing points or holding when its reports stop), between them it moves one step
// a tick and its position goes to the simulator link.
#pragma once

#include "traffic/live_aircraft.h"

#include <cstdint>

// Ticks of the shortest segment.
inline constexpr std::int32_t minSegmentTicks = 25;

// One tick of the aircraft; true when it is marked erase or cancelled afterwards. Never throws:
// a failure is logged once per aircraft and counted after that.
bool gf_updateLiveAc(LiveAircraft& ac);

// Starts the next segment at a due front point; removes the aircraft when it cannot go on.
void gf_nextPosMain(LiveAircraft& ac);
// Plans the segment from the front point to the second one and pops the front.
void gf_planSegment(LiveAircraft& ac);
// The stream holds fewer than two points: holds on the ground or invents a point. False when
// the aircraft is to be removed.
bool gf_extendOrHold(LiveAircraft& ac);
// Invents one point after the front point; `budget` points in all are still allowed.
void gf_extendStream(LiveAircraft& ac, std::int32_t budget);
// One tick of movement.
void gf_moveTick(LiveAircraft& ac);

// Ticks to the second point's due tick, at least the shortest segment.
double gf_segmentTicks(const LiveAircraft& ac);
// Each timing window above 1000 ticks is lowered by 100, not below 1000.
void gf_narrowWindows(LiveAircraft& ac);
// 3000 and 5000 ticks during the take-off phase, else 3000 and 3000.
void gf_setPhaseWindows(LiveAircraft& ac);
// Whether a turn from heading h to w (degrees, 0 to 360) goes the positive way (the shorter one).
bool gf_turnsPositive(double headingDeg, double wantedDeg);
