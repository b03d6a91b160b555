// The traffic tick, run every 10 ms by the main loop while a flight runs: the simulator's
// messages, one step of every live aircraft, the hand-over of their positions, the pacing of
// creations and removals, the intake of traffic records and the polling of the simulator. And
// the engine's one-time reservation, its reset between runs, and the removals the window and the
// RealTraffic server ask for.
#pragma once

// One tick. Throws what a table look-up or the livery matching throws; the caller ends the run.
void gf_runTrafficTick();

// Reserves the containers' room and installs the engine's hooks, once per process.
void gf_reserveTrafficCapacity();
// The engine's answers to the simulator link (its message poster) and to the RealTraffic server
// (withdrawing the live traffic when RealTraffic is lost).
void gf_installTrafficHooks();

// Empties every list and queue of the run, the tick counter and the published park airport.
void gf_resetTraffic();

// Removes the active live aircraft farthest from the user: with a distance of 0 or more, only one
// more than 0.1 NM farther than it. True when none was removed.
bool gf_removeFarthestLiveAc(double distanceNm);
// RealTraffic is gone: every live aircraft in the simulator or on its way there leaves.
void gf_withdrawLiveTraffic();
