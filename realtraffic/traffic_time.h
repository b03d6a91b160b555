// The time stamp of the latest traffic line, which the program's clock follows.
#pragma once

#include <atomic>

// Seconds since 1970 UTC as RealTraffic sent it; 0 until a line with a time stamp arrives.
// It comes from the network: readers must not assume it is finite or in range.
inline std::atomic<double> trafficTime{0.0};
