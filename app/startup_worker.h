// What the start-up worker finds out for the whole run and the other subsystems read.
#pragma once

#include <atomic>

// RealTraffic is installed on this PC: the readers listen on loopback only and the program
// serves RealTraffic's TCP connection. True at program start; each run's start-up sets it.
inline std::atomic<bool> realTrafficOnThisPc{true};
