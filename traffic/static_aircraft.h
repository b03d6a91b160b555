// Static aircraft at the park airport's stands: creation, adjustment and removal.
#pragma once

// Gives up the park airport: its static and parked aircraft go and its learned stand use is
// written back to the airport's file.
void gf_removeAllParking();
// Turns the best waiting candidate into a static aircraft and queues its creation.
void gf_prepareNextStatic();
// The adjustment's keep and remove lists emptied (run reset).
void gf_resetStaticAdjustment();
