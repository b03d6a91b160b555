// Times in UTC: the calendar of a time value and the program's one text form of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text of a time that cannot be converted; it has no time-of-day or date part.
inline constexpr std::string_view invalidTimeText = "Invalid time";

// Seconds since 1970-01-01 00:00 UTC.
using UnixSeconds = std::int64_t;

struct UtcCalendar {
    std::int64_t year = 1970;
    int month = 1;    // 1 January ... 12 December
    int day = 1;      // of the month
    int weekday = 4;  // 1 Monday ... 7 Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Nothing for a time outside the years 1 to 9999, which the four-digit text form cannot hold.
std::optional<UtcCalendar> gf_utcCalendar(UnixSeconds t);

// "Mon Jan 05 14:03:09 2026" (24 characters, October is "Okt"), or "Invalid time".
std::string gf_utcTimeText(UnixSeconds t);

// "hh:mm:ss" and "Jan 05, 2026" of a time; "Invalid time" when it cannot be converted.
std::string gf_timeOfDayTextOf(UnixSeconds t);
std::string gf_dateTextOf(UnixSeconds t);

// The system clock in whole seconds, and the texts above of it.
UnixSeconds gf_systemClockSeconds();
std::string gf_timeOfDayText();
std::string gf_dateText();
