// The time stamp of the latest traffic line, which the program's clock follows.
#pragma once

#include <atomic>

// Seconds since 1970 UTC as RealTraffic sent it; 0 until a line with a time stamp arrives.
// Written by the Traffic Reader, read by the traffic clock; the run reset sets it to 0.
// It comes from the network: readers must not assume it is finite or in range.
inline std::atomic<double> trafficTime{0.0};
