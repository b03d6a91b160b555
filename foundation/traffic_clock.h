// The program's clock, which follows RealTraffic's time stamps when asked to, and the week slot of it.
#pragma once

#include "foundation/time_texts.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// Weekday 1 Monday ... 7 Sunday and half-hour slot 0 to 47; -1 in a member when the time
// cannot be converted.
struct WeekSlot {
    std::int32_t weekday = -1;
    std::int32_t slot = -1;
    friend bool operator==(const WeekSlot&, const WeekSlot&) = default;
};

// One 64-bit value (slot in the upper, weekday in the lower 32 bits), to be kept atomically.
std::uint64_t gf_weekSlotBits(WeekSlot weekSlot);
WeekSlot gf_weekSlotFromBits(std::uint64_t bits);

// The week slot of a time; the second half of an hour begins at hh:29:30.
WeekSlot gf_weekSlotOf(UnixSeconds t);

// The traffic time stamp in whole seconds while `useTrafficClock` is on and the stamp is not 0,
// else the system clock. Nothing when the stamp is not finite or beyond 64-bit seconds.
std::optional<UnixSeconds> gf_trafficClockSeconds();

// "hh:mm:ss" of the traffic clock, or "Invalid time".
std::string gf_trafficTimeOfDayText();

// The week slot of the traffic clock.
WeekSlot gf_halfHourSlotNow();

// The week slot of the current second: the main loop stores it once a second, the traffic engine
// stamps parked aircraft with it; the traffic reset sets it to 0.
inline std::atomic<std::uint64_t> currentWeekSlot{0};
inline void gf_storeCurrentWeekSlot() { currentWeekSlot.store(gf_weekSlotBits(gf_halfHourSlotNow())); }
inline WeekSlot gf_currentWeekSlot() { return gf_weekSlotFromBits(currentWeekSlot.load()); }
