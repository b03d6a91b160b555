// The traffic clock and week slots.
#include "foundation/traffic_clock.h"

#include "foundation/shell_state/run_flags.h"
#include "foundation/traffic_time.h"

#include <cmath>

// Picks the clock to follow and maps its seconds to a weekday and half-hour slot, which the bit
// functions pack into one word and unpack again. The casts through 32 unsigned bits keep a weekday
// of -1 from spreading its sign over the slot.
std::uint64_t gf_weekSlotBits(WeekSlot weekSlot) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(weekSlot.slot)) << 32) |
           static_cast<std::uint32_t>(weekSlot.weekday);
}

WeekSlot gf_weekSlotFromBits(std::uint64_t bits) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32))};
}

WeekSlot gf_weekSlotOf(UnixSeconds t) {
    const auto calendar = gf_utcCalendar(t);
    if (!calendar) return {};
    int slot = 2 * calendar->hour;
    // 14:29:29 stays in slot 28, while 14:29:30 already gives 29.
    if (calendar->minute >= 30 || (calendar->minute == 29 && calendar->second >= 30)) ++slot;
    return {calendar->weekday, slot % 48};
}

std::optional<UnixSeconds> gf_trafficClockSeconds() {
    if (useTrafficClock.load()) {
        const double stamp = trafficTime.load();
        // The stamp comes from the network: converting a NaN or huge value to an integer is undefined.
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // The bounds differ because -2^63 fits the integer type and 2^63 does not.
        if (!std::isfinite(stamp) || stamp >= limit || stamp < -limit) return std::nullopt;
        const auto seconds = static_cast<UnixSeconds>(stamp);
        // The fraction is cut off first, so a stamp of 0.5 also falls through to the system clock.
        if (seconds != 0) return seconds;
    }
    return gf_systemClockSeconds();
}

std::string gf_trafficTimeOfDayText() {
    const auto seconds = gf_trafficClockSeconds();
    return seconds ? gf_timeOfDayTextOf(*seconds) : std::string(invalidTimeText);
}

WeekSlot gf_halfHourSlotNow() {
    const auto seconds = gf_trafficClockSeconds();
    return seconds ? gf_weekSlotOf(*seconds) : WeekSlot{};
}
