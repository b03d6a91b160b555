// Which slower work a per-second pass does, by its count.
#include "app/second_schedule.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Feeds single second counts to gf_secondWork() and compares the whole SecondWork it returns, so a
// flag set too many fails as well as one missing. The small helpers build the flag sets that
// several counts share.
struct ScheduleCase {
    std::int32_t n;
    SecondWork work;
};
void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << "n = " << c.n; }

class SecondSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(SecondSchedule, RunsTheWorkOfItsSecond) { EXPECT_EQ(gf_secondWork(GetParam().n), GetParam().work); }

SecondWork fives() { return {.every5 = true}; }
SecondWork fifteens() { return {.every5 = true, .every15 = true}; }
SecondWork thirties() { return {.every5 = true, .every15 = true, .every30 = true}; }
SecondWork minutes() { return {.every5 = true, .every15 = true, .every30 = true, .everyMinute = true}; }

// Multiples nest: 60 is also a multiple of 5, 15 and 30, so it carries their flags too. The park
// step comes at 16 and 96 but not at 80, so it is no plain multiple of 16. 976 is both 12 * 80 +
// 16 and 16 * 61, and there the park step and the static duplicate fall together.
INSTANTIATE_TEST_SUITE_P(
    Counts, SecondSchedule,
    ::testing::Values(
        ScheduleCase{1, {}}, ScheduleCase{5, fives()}, ScheduleCase{15, fifteens()},
        ScheduleCase{16, {.parkAirportStep = true}}, ScheduleCase{30, thirties()},
        ScheduleCase{59, {.readerLamps = true}}, ScheduleCase{60, minutes()},
        ScheduleCase{61, {.duplicateStatic = true}}, ScheduleCase{80, fives()},
        ScheduleCase{96, {.parkAirportStep = true}},
        ScheduleCase{976, {.parkAirportStep = true, .duplicateStatic = true}},
        ScheduleCase{1200,
                     {.every5 = true, .every15 = true, .every30 = true, .everyMinute = true, .every20Minutes = true}},
        ScheduleCase{86400,
                     {.every5 = true,
                      .every15 = true,
                      .every30 = true,
                      .everyMinute = true,
                      .every20Minutes = true,
                      .everyDay = true}}),
    [](const auto& info) { return "N" + std::to_string(info.param.n); });

}  // namespace
