// Flight in the air: the plan of each airborne segment (vertical speed, pitch, heading and bank
// within the category's limits, the configuration by height and phase), the take-off from the
// roll to the climb-out, and the approach with its staged flare down to the touchdown.
#pragma once

#include "traffic/live_aircraft.h"

#include <cstdint>

// Plans the airborne segment from the front point to the second one; `ticks` to the second
// point, at least 25.
void gf_airStep(LiveAircraft& ac, double ticks);
// The vertical part of one tick: the take-off's rotation and climb-out, or the flare and the
// attitude steps.
void gf_moveVertically(LiveAircraft& ac);
// The simulator reports the aircraft on the ground.
void gf_applyTouchdown(LiveAircraft& ac);

// The line-up for a take-off.
void gf_setTakeOffConfiguration(LiveAircraft& ac);
// The take-off phase with its lights, flaps 1 and the timing windows of the phase, the throttle
// step and spoilers as given; approach and landing marks cleared.
void gf_enterTakeOffPhase(LiveAircraft& ac, std::int32_t throttle, bool spoilers);
// At a ground segment during the take-off phase: starts the roll when the points ahead climb.
void gf_testTakeOffRoll(LiveAircraft& ac, double ticks);
void gf_startTakeOffRoll(LiveAircraft& ac);

// Below 10000 ft: lights, throttle, gear and flaps by height, and near the ground the approach
// or the go-around.
void gf_configureBelow10000(LiveAircraft& ac);
void gf_configureLow(LiveAircraft& ac);

// The pitch (radians, negative nose up) for a vertical speed in feet per minute.
double gf_pitchForVerticalSpeed(double feetPerMinute);
// Feet per minute of a glide over the front and second points, never shallower than -601.
double gf_glideRate(const LiveAircraft& ac);
// The bearing from the second to the third point minus the heading, in [-pi, pi]; 0 with
// fewer than three points.
double gf_bearingChange(const LiveAircraft& ac);
// Sets bankStep toward the bank that turns by `headingChange` (radians) within the category's
// limits.
void gf_bankStepFor(LiveAircraft& ac, double headingChange, double ticks);
// Every point after the front at least as fast as the category's minimum flying speed.
bool gf_allFastEnough(const LiveAircraft& ac);
// Climbs toward the n-th point (from 1 at the front) when it is airborne; false otherwise.
bool gf_climbToward(LiveAircraft& ac, std::size_t n);
