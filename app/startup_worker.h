// The start-up worker's state that outlives a pass of its steps, and what it finds out for the
// whole run that the other subsystems read.
#pragma once

#include <atomic>

// RealTraffic is installed on this PC: the readers listen on loopback only and the program
// serves RealTraffic's TCP connection. True at program start; each run's start-up sets it.
inline std::atomic<bool> realTrafficOnThisPc{true};

// Forgets the stock airports path of the ended run.
void gf_clearStockAirportsPath();
