// The system timer resolution around loops that wait in 1 ms steps. Linux timers are fine
// already, so raising and lowering it always succeeds and changes nothing but a count of the
// periods still begun, which shows a begin left without its end.
#pragma once

#include <atomic>
#include <cstdint>

namespace timer {

inline std::atomic<int> periodsBegun{0};

// True when the period was set; every successful begin is matched by an end.
inline bool gf_timeBeginPeriod(std::uint32_t /*milliseconds*/) {
    periodsBegun.fetch_add(1);
    return true;
}
inline void gf_timeEndPeriod(std::uint32_t /*milliseconds*/) { periodsBegun.fetch_sub(1); }

// Periods begun and not yet ended.
inline int gf_periodsBegun() { return periodsBegun.load(); }
inline void gf_resetPeriods() { periodsBegun.store(0); }

}  // namespace timer
