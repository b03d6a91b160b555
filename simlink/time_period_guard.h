// A timer period held for a scope: the loop that raised the timer resolution lowers it again
// however it is left.
#pragma once

#include "platform/timer/timer_resolution.h"

#include <cstdint>

struct TimePeriodGuard {
    std::uint32_t period = 0;
    bool active = false;

    explicit TimePeriodGuard(std::uint32_t milliseconds)
        : period(milliseconds), active(timer::gf_timeBeginPeriod(milliseconds)) {}
    TimePeriodGuard(const TimePeriodGuard&) = delete;
    TimePeriodGuard& operator=(const TimePeriodGuard&) = delete;
    ~TimePeriodGuard() {
        if (active) timer::gf_timeEndPeriod(period);
    }
};
