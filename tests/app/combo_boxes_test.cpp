// The combo boxes: a new selection sets and saves its setting, and asks the worker where the
// traffic follows from it.
#include "app/combo_boxes.h"

#include "foundation/setting_controls.h"
#include "foundation/shell_state/worker_requests.h"
#include "support/case_name.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using app_testing::storedValue;
using app_testing::WindowTest;
using namespace settings;

class ComboBoxesTest : public WindowTest {};

// One row: the position picked in the list, counted from 0, and the value the setting must then
// have. The two are not the same number: index 2 of the live maximum means 25 aircraft.
struct PickCase {
    const char* name;
    IntComboParameter* combo;
    int index;
    std::int32_t value;
};

class ComboPick : public ComboBoxesTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ComboPick, StoresTheChoiceAndSavesIt) {
    const PickCase& c = GetParam();
    pick(*c.combo, c.index);
    EXPECT_EQ(c.combo->value.load(), c.value);
    // The parameter file gets the chosen value as decimal text, not the index of the entry.
    EXPECT_EQ(storedValue(c.combo->name), std::to_string(c.value));
}

INSTANTIATE_TEST_SUITE_P(
    ComboBoxesTest, ComboPick,
    ::testing::Values(PickCase{"matching depth", &MATCHING_DEPTH, 1, 2}, PickCase{"range", &RANGE, 0, 2},
                      PickCase{"auto height", &AR_ABOVE_HEIGHT, 0, 18000}, PickCase{"max park", &MAX_PARK_SEL, 0, 0},
                      PickCase{"max live", &MAX_LIVE_SEL, 2, 25}, PickCase{"airport range", &AIRP_RANGE, 5, 30},
                      PickCase{"airport height", &AIRP_HEIGHT, 10, 48000}),
    testing_support::CaseNameOf{});

TEST_F(ComboBoxesTest, RaisingTheMatchingDepthAsksForAnotherTryLoweringDoesNot) {
    // The depth starts at 4, so it has to be lowered first to leave room for a raise. Only a new
    // value above the old one sets the flag.
    pick(MATCHING_DEPTH, 1);  // 4 -> 2
    EXPECT_FALSE(matchingDepthRaised.load());
    pick(MATCHING_DEPTH, 3);  // 2 -> 4
    EXPECT_TRUE(matchingDepthRaised.load());
}

TEST_F(ComboBoxesTest, MaxLiveAsksTheWorkerToRemoveTheFarthest) {
    pick(MAX_LIVE_SEL, 1);
    EXPECT_EQ(MAX_LIVE_SEL.value.load(), 10);
    // The pick itself removes nothing; the next gf_everySecond takes the flag and removes the
    // farthest aircraft above the maximum.
    EXPECT_TRUE(maxLiveLoweredRequest.load());
}

TEST_F(ComboBoxesTest, TheParkingPercentageStaysOutOfTheParameterFile) {
    pick(parking_percentage, 4);
    EXPECT_EQ(parking_percentage.value.load(), 20);
    // No value at all means that the key was never written, which an empty text would not prove.
    EXPECT_EQ(storedValue("parking_percentage"), std::nullopt);
}

TEST_F(ComboBoxesTest, SixHoursOfMaxFitAreIndexElevenAndBack) {
    // Two settings take part: MAX_FIT_FL holds the hours and MAX_FIT the half-hour index, which is
    // what gets saved. 6.0 hours give 6.0 * 2 - 1 = 11.
    pick(MAX_FIT_FL, 10);  // "6.0"
    EXPECT_FLOAT_EQ(MAX_FIT_FL.value.load(), 6.0f);
    EXPECT_EQ(MAX_FIT.value.load(), 11);
    EXPECT_EQ(storedValue("MAX_FIT"), "11");
    EXPECT_FLOAT_EQ(gf_maxFit2Hours(11), 6.0f);
}

TEST_F(ComboBoxesTest, EveryMaxFitChoiceComesBackAsItself) {
    for (std::size_t i = 0; i < MAX_FIT_FL.choices.size(); ++i) {
        pick(MAX_FIT_FL, static_cast<int>(i));
        // Selecting again from the saved index must land on the same entry for each choice,
        // otherwise the box would show other hours than the user picked.
        gf_selectMaxFit();
        EXPECT_FLOAT_EQ(MAX_FIT_FL.value.load(), MAX_FIT_FL.choices[i]) << "choice " << i;
        EXPECT_EQ(window_.state(MAX_FIT_FL.controlId)->selection, static_cast<int>(i));
    }
}

TEST_F(ComboBoxesTest, TheRangeSetsTheDistancesItIsUsedAs) {
    pick(RANGE, 6);  // "10"
    // 10 nautical miles of 1852 m each are 18520 m.
    EXPECT_EQ(rangeMeters.load(), 18520);
    EXPECT_DOUBLE_EQ(rangeNm.load(), 10.0);
}

TEST_F(ComboBoxesTest, AChosenCallsignIsKeptAndMayBeBlocked) {
    *CALLSIGN_2_OBJECTID.texts = {"DLH4AB", "KLM1234"};
    // The box must hold the texts before a pick by index can find them; index 1 is then KLM1234.
    gf_fillCallsignCombo();
    pick(CALLSIGN_2_OBJECTID, 1);
    EXPECT_EQ(CALLSIGN_2_OBJECTID.value.load(), "KLM1234");
    EXPECT_TRUE(enabled(blockButton));
    BLOCK_CALLSIGN.value = std::string("DLH4AB");
    pick(CALLSIGN_2_OBJECTID, 0);
    EXPECT_FALSE(enabled(blockButton));  // one callsign is blocked already
}

TEST_F(ComboBoxesTest, APickWithoutASelectionChangesNothing) {
    // An index of -1 means that no entry is selected, so the default 40 stays and nothing is
    // written.
    pick(RANGE, -1);
    EXPECT_EQ(RANGE.value.load(), 40);
    EXPECT_EQ(storedValue("RANGE"), std::nullopt);
}

}  // namespace
