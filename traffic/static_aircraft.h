// Static aircraft at the park airport's stands: creation, adjustment and removal.
#pragma once

// Gives up the park airport: its static and parked aircraft go and its learned stand use is
// written back to the airport's file.
void gf_removeAllParking();
// Turns the best waiting candidate into a static aircraft and queues its creation.
void gf_prepareNextStatic();
// The adjustment's keep and remove lists emptied (run reset).
void gf_resetStaticAdjustment();

// The static-parking refresh: the static aircraft follow the new plan.
void gf_adjustParking();
// The user aircraft in the air, and on the ground, against the live and static aircraft.
void gf_checkUserAirCollisions();
void gf_checkUserGroundCollisions();
