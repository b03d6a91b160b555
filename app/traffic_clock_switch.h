// Whether the program's clock follows RealTraffic's time stamps instead of the PC clock.
#pragma once

#include <atomic>

// On while RealTraffic is connected through the server; cleared between runs.
inline std::atomic<bool> useTrafficClock{false};
