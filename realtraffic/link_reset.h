// The whole RealTraffic link back to the state of a fresh process, in one call for tests.
#pragma once

// Readers (stop flags, counts, latches, lamps, bound ports, accepted senders, the QNH), the
// traffic reader's shared values (reference position, park elevation, callsign collection,
// the time stamp), the queue of incoming records with the intake off, and the TCP server
// closed without its hook. Call it only while no reader thread runs.
void gf_resetRealTrafficLink();
