// Time texts, the traffic clock and week slots, including traffic stamps that cannot be times.
#include "foundation/traffic_clock.h"

#include "foundation/shell_state/run_flags.h"
#include "foundation/time_texts.h"
#include "foundation/traffic_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class TrafficClockTest : public ::testing::Test {
protected:
    // Both values are global. GoogleTest calls this after a failed assertion too, so the next test
    // again starts on the system clock.
    void TearDown() override {
        useTrafficClock = false;
        trafficTime = 0.0;
    }
};

TEST_F(TrafficClockTest, FollowsTheTrafficStampThroughSlotsWeekdaysAndTexts) {
    struct Case {
        double stamp;
        const char* text;  // the full time text of the clock
        // Weekdays run from 1 for Monday to 7 for Sunday, and slots from 0 to 47. A stamp that is
        // no time gives -1 for both.
        WeekSlot weekSlot;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The slot is twice the hour, plus one from 29:30 on: 10:29:29 gives 20, 10:29:30 gives 21,
    // and 11:00:00 gives 22. Among the bad stamps, 9.3e18 is beyond a signed 64-bit integer, while
    // 1e17 fits one but lies far past the year 9999.
    const Case cases[] = {
        {1767608969, "Mon Jan 05 10:29:29 2026", {1, 20}},
        {1767608970, "Mon Jan 05 10:29:30 2026", {1, 21}},
        {1767608969.99, "Mon Jan 05 10:29:29 2026", {1, 20}},  // truncated, not rounded
        {1767610799, "Mon Jan 05 10:59:59 2026", {1, 21}},
        {1767610800, "Mon Jan 05 11:00:00 2026", {1, 22}},
        {1767571199, "Sun Jan 04 23:59:59 2026", {7, 47}},
        {1767571200, "Mon Jan 05 00:00:00 2026", {1, 0}},
        {1760425500, "Tue Okt 14 07:05:00 2025", {2, 14}},  // days in the past still count
        {-1, "Wed Dec 31 23:59:59 1969", {3, 47}},
        {253402300799, "Fri Dec 31 23:59:59 9999", {5, 47}},
        // Stamps from the network that are no calendar time.
        {nan, "Invalid time", {-1, -1}},
        {1e300, "Invalid time", {-1, -1}},
        {-1e300, "Invalid time", {-1, -1}},
        {inf, "Invalid time", {-1, -1}},
        {9.3e18, "Invalid time", {-1, -1}},
        {253402300800, "Invalid time", {-1, -1}},  // year 10000
        {1e17, "Invalid time", {-1, -1}},
    };
    useTrafficClock = true;
    for (const auto& c : cases) {
        trafficTime = c.stamp;
        const auto seconds = gf_trafficClockSeconds();
        const std::string text = seconds ? gf_utcTimeText(*seconds) : "Invalid time";
        EXPECT_EQ(text, c.text) << c.stamp;
        EXPECT_EQ(gf_halfHourSlotNow(), c.weekSlot) << c.stamp;
        // In "Mon Jan 05 10:29:29 2026" the time of day starts at position 11 and has 8
        // characters. The invalid text has no such part and is compared whole.
        const std::string timeOfDay = text == "Invalid time" ? text : text.substr(11, 8);
        EXPECT_EQ(gf_trafficTimeOfDayText(), timeOfDay) << c.stamp;
    }
}

TEST_F(TrafficClockTest, UsesTheSystemClockWhenOffOrWhileTheStampIsZero) {
    struct Case {
        bool on;
        double stamp;
    };
    // 0.7 and -0.5 both truncate to 0 and so count as no stamp yet. With the traffic clock off the
    // stamp does not matter, even when it is not a number.
    for (const Case c :
         {Case{true, 0.0}, Case{true, 0.7}, Case{true, -0.5}, Case{false, 1767608969.0}, Case{false, std::nan("")}}) {
        useTrafficClock = c.on;
        trafficTime = c.stamp;
        // The second can change between two calls, so the result is held between two readings
        // instead of being compared with one.
        const UnixSeconds before = gf_systemClockSeconds();
        const auto seconds = gf_trafficClockSeconds();
        const UnixSeconds after = gf_systemClockSeconds();
        ASSERT_TRUE(seconds.has_value()) << c.stamp;
        EXPECT_GE(*seconds, before);
        EXPECT_LE(*seconds, after);
        EXPECT_NE(gf_halfHourSlotNow().weekday, -1);
    }
}

TEST(TimeTexts, FormsAndCutsTheTimeText) {
    EXPECT_EQ(gf_utcTimeText(0), "Thu Jan 01 00:00:00 1970");
    // The year is padded to four places, so the text keeps its 24 characters and cutting by
    // position still works. One second earlier would be year 0, which is refused.
    EXPECT_EQ(gf_utcTimeText(-62135596800), "Mon Jan 01 00:00:00    1");
    EXPECT_EQ(gf_utcTimeText(-62135596801), "Invalid time");
    EXPECT_EQ(gf_utcTimeText(std::numeric_limits<UnixSeconds>::min()), "Invalid time");
    EXPECT_EQ(gf_utcTimeText(std::numeric_limits<UnixSeconds>::max()), "Invalid time");
    EXPECT_EQ(gf_timeOfDayTextOf(1767608969), "10:29:29");
    EXPECT_EQ(gf_dateTextOf(1767608969), "Jan 05, 2026");
    EXPECT_EQ(gf_dateTextOf(1760425500), "Okt 14, 2025");
    // Cutting the invalid form by position must not throw.
    EXPECT_EQ(gf_timeOfDayTextOf(std::numeric_limits<UnixSeconds>::max()), "Invalid time");
    EXPECT_EQ(gf_dateTextOf(std::numeric_limits<UnixSeconds>::max()), "Invalid time");
    // These two read the running clock, so only their lengths can be checked: 8 as in "10:29:29"
    // and 12 as in "Jan 05, 2026".
    EXPECT_EQ(gf_timeOfDayText().size(), 8u);
    EXPECT_EQ(gf_dateText().size(), 12u);
}

TEST(WeekSlot, TravelsAsOneValueWithTheSlotInTheUpperHalf) {
    EXPECT_EQ(gf_weekSlotBits({7, 47}), (std::uint64_t{47} << 32) | 7u);
    // A -1 fills its half with one bits. {3, -1} shows that the weekday beside it still comes back
    // as 3.
    for (const WeekSlot w : {WeekSlot{1, 0}, WeekSlot{7, 47}, WeekSlot{-1, -1}, WeekSlot{3, -1}})
        EXPECT_EQ(gf_weekSlotFromBits(gf_weekSlotBits(w)), w);
}

}  // namespace
