// The automatic range by the flight situation, and the switch between it and the user's range.
#include "app/auto_range.h"

#include "app_fixture.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/worker_requests.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

using app_testing::AppTest;

// Checks the choice of a range apart from the switch that applies it. The table feeds
// gf_autoRangeFor with plain situations and needs no window or settings. The switch tests call
// gf_applyAutoRange on the global settings, with a recorded combo box standing for the range
// control, and look at the value, the request to the worker and whether the box is enabled.
struct RangeCase {
    const char* name;
    AutoRangeSituation situation;
    std::int32_t range;
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class AutoRangeChoice : public ::testing::TestWithParam<RangeCase> {};

TEST_P(AutoRangeChoice, FollowsTheGroundTheHeightsAndTheParkAirportsDistance) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(gf_autoRangeFor(c.situation, 48000, 18000), c.range);
}

AutoRangeSituation airborne(double feet, std::optional<double> distance) { return {false, feet, distance}; }

// Being on the ground outweighs height and distance. Both height limits are exclusive: 48001 feet
// gives 100, but 48000 still gives 40. Below 18000 feet the distance decides, and the range may be
// slightly smaller than it: 36.6 NM gives 35, while 37 NM gives 40.
INSTANTIATE_TEST_SUITE_P(
    Situations, AutoRangeChoice,
    ::testing::Values(
        RangeCase{"on the ground", {true, 30000, 300.0}, 10},
        RangeCase{"above the high height", airborne(48001, 5.0), 100},
        RangeCase{"at the high height", airborne(48000, 5.0), 40},
        RangeCase{"above the airport height", airborne(18001, 5.0), 40}, RangeCase{"at 7 NM", airborne(5000, 7.0), 10},
        RangeCase{"at 7.4 NM", airborne(5000, 7.4), 8}, RangeCase{"at 8.6 NM", airborne(5000, 8.6), 10},
        RangeCase{"at 11 NM", airborne(5000, 11.0), 12}, RangeCase{"at 13.4 NM", airborne(5000, 13.4), 14},
        RangeCase{"at 15 NM", airborne(5000, 15.0), 16}, RangeCase{"at 18.4 NM", airborne(5000, 18.4), 18},
        RangeCase{"at 22 NM", airborne(5000, 22.0), 20}, RangeCase{"at 23 NM", airborne(5000, 23.0), 25},
        RangeCase{"at 32.4 NM", airborne(5000, 32.4), 30}, RangeCase{"at 36.6 NM", airborne(5000, 36.6), 35},
        RangeCase{"at 37 NM", airborne(5000, 37.0), 40},
        RangeCase{"without a park airport", airborne(5000, std::nullopt), 40}),
    testing_support::CaseNameOf{});

class AutoRangeSwitch : public AppTest {
protected:
    AutoRangeSwitch() {
        gf_resetAutoRange();
        settings::RANGE.window = window_.addControl(settings::RANGE.controlId, ui::ControlKind::comboBox);
    }
    // The setting is global and outlives the recording window, so its pointer is cleared before
    // the window is destroyed.
    ~AutoRangeSwitch() override {
        settings::RANGE.window = nullptr;
        gf_resetAutoRange();
    }
    bool rangeEnabled() { return window_.state(settings::RANGE.controlId)->enabled; }
};

TEST_F(AutoRangeSwitch, OnRemembersTheUsersRangeAndLeavesTheChoiceToTheWorker) {
    settings::RANGE.value.store(25);
    settings::AUTO_RANGE.value.store(true);
    gf_applyAutoRange();
    EXPECT_TRUE(autoRangeRequest.load());
    EXPECT_FALSE(rangeEnabled());

    // Switching off must bring back the remembered 25, not this 10.
    settings::RANGE.value.store(10);  // the worker's choice
    settings::AUTO_RANGE.value.store(false);
    gf_applyAutoRange();
    EXPECT_EQ(settings::RANGE.value.load(), 25);
    EXPECT_TRUE(rangeEnabled());
}

TEST_F(AutoRangeSwitch, OffBeforeAnyRangeWasRememberedGivesTheDefault) {
    // Nothing was remembered since the reset in the constructor, so the 10 gives way to the
    // default.
    settings::RANGE.value.store(10);
    settings::AUTO_RANGE.value.store(false);
    gf_applyAutoRange();
    EXPECT_EQ(settings::RANGE.value.load(), settings::RANGE.defaultValue);
}

}  // namespace
