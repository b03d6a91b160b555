// Calendar conversion in UTC and the time texts.
#include "foundation/time_texts.h"

#include <fmt/format.h>

#include <array>
#include <chrono>

namespace {

// Splits a UTC second count into calendar fields and prints them as one text of 24 characters,
// from which the time-of-day and date texts are cut by position. The format string, the
// three-letter names and the cut offsets therefore have to change together. A time without a
// calendar gives a shorter text, which the cuts pass on whole.
constexpr std::int64_t secondsPerDay = 86400;
// Days from 1970-01-01 to 0001-01-01 and to 9999-12-31.
constexpr std::int64_t firstDay = -719162;
constexpr std::int64_t lastDay = 2932896;

std::string_view lf_monthName(int month) {
    static constexpr std::array<std::string_view, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? names[static_cast<std::size_t>(month - 1)] : "???";
}

std::string_view lf_weekdayName(int weekday) {
    static constexpr std::array<std::string_view, 7> names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return weekday >= 1 && weekday <= 7 ? names[static_cast<std::size_t>(weekday - 1)] : "???";
}

// A piece of the 24-character time text by position; any other text ("Invalid time") stays whole.
std::string lf_cut(const std::string& timeText, std::size_t from, std::size_t count) {
    // The length alone tells a converted time from "Invalid time", which has 12 characters.
    if (timeText.size() != 24) return timeText;
    return timeText.substr(from, count);
}

}  // namespace

std::optional<UtcCalendar> gf_utcCalendar(UnixSeconds t) {
    // Split without overflow even at the ends of the 64-bit range.
    std::int64_t days = t / secondsPerDay;
    std::int64_t secondOfDay = t % secondsPerDay;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1 splits
    // into day 0 and second -1, which becomes day -1 and second 86399.
    if (secondOfDay < 0) {
        secondOfDay += secondsPerDay;
        --days;
    }
    if (days < firstDay || days > lastDay) return std::nullopt;

    // Civil date from a day count (proleptic Gregorian, eras of 400 years).
    const std::int64_t z = days + 719468;
    // Years are counted from 1 March here, which puts the leap day at the end of a year. For
    // 1970-01-01, z is 719468, era 4 and dayOfEra 135080.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // The leap days are taken out before dividing: 135080 - 92 + 3 - 0 is 134991, which gives year
    // 369 of the era.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Day 306 gives month index 1532 / 153 = 10, which is January, and below it day 306 - 306 + 1
    // = 1.
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // March is 0
    UtcCalendar calendar;
    calendar.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    calendar.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February still belong to the March-based year before, hence the extra one: 369 +
    // 1600 + 1 = 1970.
    calendar.year = yearOfEra + era * 400 + (calendar.month <= 2 ? 1 : 0);
    // 1970-01-01 was a Thursday.
    calendar.weekday = static_cast<int>(((days % 7 + 7) % 7 + 3) % 7 + 1);
    calendar.hour = static_cast<int>(secondOfDay / 3600);
    calendar.minute = static_cast<int>(secondOfDay / 60 % 60);
    calendar.second = static_cast<int>(secondOfDay % 60);
    return calendar;
}

std::string gf_utcTimeText(UnixSeconds t) {
    const auto calendar = gf_utcCalendar(t);
    if (!calendar) return std::string(invalidTimeText);
    // The year is padded with blanks to four places, so year 5 also gives 24 characters.
    return fmt::format("{:3} {:3} {:02} {:02}:{:02}:{:02} {:4}", lf_weekdayName(calendar->weekday),
                       lf_monthName(calendar->month), calendar->day, calendar->hour, calendar->minute, calendar->second,
                       calendar->year);
}

std::string gf_timeOfDayTextOf(UnixSeconds t) { return lf_cut(gf_utcTimeText(t), 11, 8); }

std::string gf_dateTextOf(UnixSeconds t) {
    const std::string text = gf_utcTimeText(t);
    // Without this test a failed conversion would be joined to itself as "Invalid time, Invalid
    // time".
    if (text.size() != 24) return text;
    return fmt::format("{}, {}", lf_cut(text, 4, 6), lf_cut(text, 20, 4));
}

UnixSeconds gf_systemClockSeconds() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return now.time_since_epoch().count();
}

std::string gf_timeOfDayText() { return gf_timeOfDayTextOf(gf_systemClockSeconds()); }

std::string gf_dateText() { return gf_dateTextOf(gf_systemClockSeconds()); }
