// Half-hour sets from and to their list and range texts, with the log lines of bad texts.
#include "foundation/half_hour_set.h"

#include "foundation/log.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Builds the expected sets for tests that turn texts into sets of half-hour slots, numbered 0 to
// 47, and back again. Reading is checked together with the log, because a bad part is reported
// there while the good parts are kept. Writing is checked in both forms, the list and the range,
// and a last group feeds written lists back to the reader.
HalfHourSet slots(std::initializer_list<int> list) {
    HalfHourSet set;
    for (int slot : list) set.set(static_cast<std::size_t>(slot));
    return set;
}

TEST(HalfHourSet, ReadsListsAndRangesAndLogsBadParts) {
    struct Case {
        const char* text;
        HalfHourSet expected;
        const char* logged;
    };
    // In a list a bad part is dropped and the rest kept: "4,50,6" gives 4 and 6. A range with a
    // bad end gives nothing at all. Digits at the start are enough, so "12abc" reads as 12, and
    // blanks around a number are ignored. When several parts are bad, the first is the one logged.
    const Case cases[] = {
        {"", {}, ""},
        {"3:5", slots({3, 4, 5}), ""},
        {" 0 : 47 ", HalfHourSet().set(), ""},
        {"  7  ", slots({7}), ""},
        {"3,5, 9", slots({3, 5, 9}), ""},
        {"12abc", slots({12}), ""},
        {"5:3", {}, "==> gf_hours2bitset descending range not allowed (5:3 in 5:3)\n"},
        {"1:2:3", {}, "==> gf_hours2bitset more than one colon char in: 1:2:3\n"},
        {"48", {}, "==> gf_hours2bitset invalid hour '48' in 48\n"},
        {"-1", {}, "==> gf_hours2bitset invalid hour '-1' in -1\n"},
        {"3:", {}, "==> gf_hours2bitset invalid hour '' in 3:\n"},
        {"x:4", {}, "==> gf_hours2bitset invalid hour 'x' in x:4\n"},
        {"99999999999", {}, "==> gf_hours2bitset invalid hour '99999999999' in 99999999999\n"},
        {"1,,2,", slots({1, 2}), "==> gf_hours2bitset invalid hour '' in 1,,2,\n"},
        {"4,50,6", slots({4, 6}), "==> gf_hours2bitset invalid hour '50' in 4,50,6\n"},
        // One line per bad text, however many bad parts it has.
        {"a,5,b,c", slots({5}), "==> gf_hours2bitset invalid hour 'a' in a,5,b,c\n"},
        {"x:y", {}, "==> gf_hours2bitset invalid hour 'x' in x:y\n"},
        {"::::", {}, "==> gf_hours2bitset invalid hour '' in ::::\n"},
    };
    const testing_support::TempFolder scratch;
    for (const auto& c : cases) {
        // The log is opened anew for each case, so the text read back holds the lines of this case
        // alone.
        gf_openLogIn(scratch.path());
        const HalfHourSet set = gf_hours2bitset(c.text);
        EXPECT_EQ(set, c.expected) << c.text;
        EXPECT_EQ(testing_support::closeAndReadLogBody(scratch.path()), c.logged) << c.text;
    }
}

std::string allSlots() {
    std::string text = "0";
    // The text starts with slot 0, so a comma goes before each later number and none is left at
    // the end.
    for (int slot = 1; slot < 48; ++slot) text += "," + std::to_string(slot);
    return text;
}

TEST(HalfHourSet, WritesListsAndRanges) {
    struct Case {
        HalfHourSet set;
        std::optional<std::string> hours, range;
    };
    // An empty set has neither text. A range exists just for an unbroken run: 3,4,5 gives "3:5",
    // but adding 20 leaves no range. A single slot is written as "47", not "47:47".
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt},
        {slots({3, 4, 5, 20}), "3,4,5,20", std::nullopt},
        {slots({3, 4, 5}), "3,4,5", "3:5"},
        {slots({47}), "47", "47"},
        {slots({0}), "0", "0"},
        {HalfHourSet().set(), allSlots(), "0:47"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gf_bitset2hours(c.set), c.hours) << c.set;
        EXPECT_EQ(gf_bitset2range(c.set), c.range) << c.set;
    }
}

struct RoundTripCase {
    const char* name;
    HalfHourSet set;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class HalfHourSetRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(HalfHourSetRoundTrip, ListTextReadsBackToTheSameSet) {
    const auto text = gf_bitset2hours(GetParam().set);
    // Stops here if there is no text, since the next line reads the optional's value. The empty
    // set is not among the cases because it has no list text.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(gf_hours2bitset(*text), GetParam().set) << *text;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, HalfHourSetRoundTrip,
    ::testing::Values(RoundTripCase{"First", slots({0})}, RoundTripCase{"RunAndSingle", slots({3, 4, 5, 20})},
                      RoundTripCase{"FirstAndLast", slots({0, 47})}, RoundTripCase{"Whole", HalfHourSet().set()}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

}  // namespace
