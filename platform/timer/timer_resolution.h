// The system timer resolution around loops that wait in 1 ms steps. Linux timers are fine
// already, so raising and lowering it always succeeds and changes nothing.
#pragma once

#include <cstdint>

namespace timer {

// True when the period was set; every successful begin is matched by an end.
inline bool gf_timeBeginPeriod(std::uint32_t /*milliseconds*/) { return true; }
inline void gf_timeEndPeriod(std::uint32_t /*milliseconds*/) {}

}  // namespace timer
