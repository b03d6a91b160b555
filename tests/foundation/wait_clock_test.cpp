// The scaled clock runs its time faster than the wall clock; the run's scale comes from its text.
#include "foundation/wait_clock.h"

#include "support/case_name.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Two things are checked here: that a sleep on a scaled clock takes a fraction of the wall time,
// and that a scale text gives either its number or 1 with an error line. The first test times one
// sleep on both clocks. The second runs over a table of texts and compares the returned scale and
// the whole log body for each row.
TEST(WaitClock, AScaledClockSleepsItsSecondsFasterThanTheWallClock) {
    const WaitClock clock = gf_scaledWaitClock(40.0);
    const auto wallStart = SteadyClock::now();
    const auto start = clock.now();
    gf_sleepFor(clock, 4s);
    const auto wall = SteadyClock::now() - wallStart;
    EXPECT_GE(clock.now() - start, 4s);
    // Four seconds at scale 40 take 100 ms of wall time. The bound of 90 ms leaves room for
    // rounding, and the upper bound of 2 s leaves room for a busy machine while staying below an
    // unscaled 4 s.
    EXPECT_GE(wall, 90ms) << "four of its seconds are a tenth of a wall second";
    EXPECT_LT(wall, 2s) << "it slept at the wall clock's pace";
}

struct ScaleCase {
    const char* text;
    double scale;
    // The whole log body, so an empty text also asserts that nothing was logged, as for an unset
    // text or "1".
    const char* logged;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << (c.text != nullptr ? c.text : "(unset)"); }

class TimeScaleText : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleText, GivesTheScaleOrOneWithItsErrorLine) {
    const ScratchFolder scratch;
    EXPECT_DOUBLE_EQ(gf_timeScaleFromText(GetParam().text), GetParam().scale);
    EXPECT_EQ(scratch.logBody(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TimeScaleText,
    ::testing::Values(
        ScaleCase{nullptr, 1.0, ""}, ScaleCase{"", 1.0, ""}, ScaleCase{"1", 1.0, ""},
        ScaleCase{"8", 8.0, "The run's clock runs 8 times as fast (TARNWICK_TIME_SCALE)\n"},
        ScaleCase{"0.5", 0.5, "The run's clock runs 0.5 times as fast (TARNWICK_TIME_SCALE)\n"},
        ScaleCase{"0", 1.0,
                  "==> TARNWICK_TIME_SCALE '0' is no number from 0.1 to 100, the clock runs at its own pace\n"},
        ScaleCase{"250", 1.0,
                  "==> TARNWICK_TIME_SCALE '250' is no number from 0.1 to 100, the clock runs at its own pace\n"},
        ScaleCase{"4x", 1.0,
                  "==> TARNWICK_TIME_SCALE '4x' is no number from 0.1 to 100, the clock runs at its own pace\n"},
        ScaleCase{"nan", 1.0,
                  "==> TARNWICK_TIME_SCALE 'nan' is no number from 0.1 to 100, the clock runs at its own pace\n"}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) {
        // The null test must come before the dereference. The empty text gets a word of its own
        // because gtest refuses empty parameter names.
        return testing_support::caseName(info.param.text != nullptr ? (*info.param.text ? info.param.text : "empty")
                                                                    : "unset");
    });

}  // namespace
