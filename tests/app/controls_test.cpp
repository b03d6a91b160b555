// The controls: creation in tab order with their kinds, places and first states, the states a
// run starts with, and reading a control's text.
#include "app/controls.h"

#include "foundation/setting_controls.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "support/case_name.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using app_testing::WindowTest;
using namespace settings;
using ::testing::Contains;
using ::testing::ElementsAreArray;

class ControlsTest : public WindowTest {};

TEST_F(ControlsTest, AreCreatedInTabOrderWithTheirKindsPlacesAndFirstStates) {
    // The list is in order of creation, which is also the tab order, so an index into it is a
    // place in that order.
    const std::vector<ui::ControlState> controls = window_.controls();
    // The count is exact: a control added or taken away has to change it here too.
    ASSERT_EQ(controls.size(), 39u);
    // The tab order runs through the bands row by row; a sample of the places pins the layout.
    const std::vector<ui::ControlId> firstIds{ALL_INSTALL_PATH.controlId, SCAN_LIVERIES.controlId,
                                              LIG_PRIORITIZE.controlId,   ALWAYS_ON_TOP.controlId,
                                              SCAN_AIRPORTS.controlId,    tbloZipButton.controlId};
    for (std::size_t i = 0; i < firstIds.size(); ++i) EXPECT_EQ(controls[i].id, firstIds[i]) << i;
    EXPECT_EQ(controls.back().id, flushStaticButton.controlId);
    // A rectangle is given as left, top, right, bottom, so this field is 1200 wide and 16 high.
    EXPECT_EQ(controls[0].created.rect, (ui::Rect{111, 119, 1311, 135}));
    EXPECT_EQ(window_.state(AIRBORNE_ONLY.controlId)->created.rect, (ui::Rect{572, 233, 584, 245}));
    EXPECT_EQ(window_.state(MAX_FIT_FL.controlId)->created.listHeight, 300);
    EXPECT_EQ(window_.state(callsignToObjectIdButton.controlId)->created.label, L"cs->oid:");

    // These are the states at the moment of creation, which depend on the kind alone. The start of
    // a run then sets its own: the blocked-callsign field is created disabled and enabled later,
    // while the max fit box goes the other way.
    for (const ui::ControlState& c : controls) {
        switch (c.kind) {
            case ui::ControlKind::checkBox:
                EXPECT_TRUE(c.created.enabled) << c.id;
                EXPECT_EQ(c.created.rect.right - c.created.rect.left, 12) << c.id;
                break;
            case ui::ControlKind::pushButton:
            case ui::ControlKind::editField:
                EXPECT_FALSE(c.created.enabled) << c.id;
                break;
            case ui::ControlKind::comboBox:
                EXPECT_TRUE(c.created.enabled) << c.id;
                break;
        }
        // An edit field needs a window procedure of its own, because that is where Enter is caught
        // and the entry is handled.
        if (c.kind == ui::ControlKind::editField) {
            EXPECT_NE(c.proc, nullptr) << "not subclassed: " << c.id;
        }
    }
    // A check box shows its switch from the start.
    EXPECT_TRUE(window_.state(NAV_LIGHTS_WHILE_PARKED.controlId)->checked);
    EXPECT_FALSE(window_.state(AIRBORNE_ONLY.controlId)->checked);
    // Every setting and button knows its control.
    EXPECT_EQ(ui::gf_controlById(main(), RANGE.controlId), RANGE.window);
    EXPECT_NE(rereadButton.window, nullptr);
}

// One row: a control and whether it can be used once the start states are set. The pointer is to
// the common base, so that settings and buttons fit into one table.
struct StateCase {
    const char* name;
    const ParameterControl* control;
    bool enabled;
};

class InitialControlState : public ControlsTest, public ::testing::WithParamInterface<StateCase> {};

// The states were set before the body runs, so the test only reads them.
TEST_P(InitialControlState, IsSetForTheRun) { EXPECT_EQ(enabled(*GetParam().control), GetParam().enabled); }

// The range and the auto height are opposites: whichever way the auto range is switched, one of
// the two is enabled and the other is not.
INSTANTIATE_TEST_SUITE_P(
    ControlsTest, InitialControlState,
    ::testing::Values(StateCase{"tblo zip disabled", &tbloZipButton, false},
                      StateCase{"matching depth enabled", &MATCHING_DEPTH, true},
                      StateCase{"range disabled while auto range is on", &RANGE, false},
                      StateCase{"auto height enabled while auto range is on", &AR_ABOVE_HEIGHT, true},
                      StateCase{"block disabled", &blockButton, false},
                      StateCase{"block callsign field enabled", &BLOCK_CALLSIGN, true},
                      StateCase{"unblock disabled without a blocked callsign", &unblockButton, false},
                      StateCase{"now disabled", &nowButton, false}, StateCase{"max park enabled", &MAX_PARK_SEL, true},
                      StateCase{"callsign list disabled", &CALLSIGN_2_OBJECTID, false},
                      StateCase{"callsign list button disabled", &callsignToObjectIdButton, false},
                      StateCase{"destination field disabled", &DESTINATION, false},
                      StateCase{"airport height enabled", &AIRP_HEIGHT, true},
                      StateCase{"re read disabled", &rereadButton, false},
                      StateCase{"parking percentage disabled", &parking_percentage, false},
                      StateCase{"max fit disabled", &MAX_FIT_FL, false},
                      StateCase{"flush static disabled", &flushStaticButton, false},
                      StateCase{"initial load only enabled", &INITIAL_LOAD_ONLY, true}),
    testing_support::CaseNameOf{});

TEST_F(ControlsTest, ComboBoxesAreFilledWithTheirChoicesAndSelectTheValue) {
    // This is a copy of the state, so changes made to the control afterwards would not show in it.
    const ui::ControlState range = *window_.state(RANGE.controlId);
    ASSERT_EQ(range.entries.size(), RANGE.choices.size());
    EXPECT_EQ(range.entries.front(), L"2");
    // The selection is an index. Looking up its text checks what the user sees and does not depend
    // on where 40 stands in the list.
    EXPECT_EQ(range.entries[static_cast<std::size_t>(range.selection)], L"40");

    const ui::ControlState maxFit = *window_.state(MAX_FIT_FL.controlId);
    EXPECT_EQ(maxFit.entries.front(), L"0.5");
    EXPECT_EQ(maxFit.entries.back(), L"24.0");
    EXPECT_EQ(maxFit.entries[static_cast<std::size_t>(maxFit.selection)], L"24.0");

    const ui::ControlState percentage = *window_.state(parking_percentage.controlId);
    EXPECT_EQ(percentage.entries.size(), 21u);
    EXPECT_EQ(percentage.entries[static_cast<std::size_t>(percentage.selection)], L"30");
    EXPECT_EQ(metaSimNumber.load(), 3);
    EXPECT_TRUE(nowButtonEnabled.load());
}

TEST_F(ControlsTest, FollowTheSettingsOfTheRun) {
    // The settings change after the controls were made, so gf_initControlStates has to work out
    // the states again from the present values: auto range off frees the range, and a blocked
    // callsign enables unblocking.
    AUTO_RANGE.value = false;
    BLOCK_CALLSIGN.value = std::string("KLM1234");
    MAX_FIT.value = 11;
    gf_initControlStates();
    EXPECT_TRUE(enabled(RANGE));
    EXPECT_FALSE(enabled(AR_ABOVE_HEIGHT));
    EXPECT_TRUE(enabled(unblockButton));
    const ui::ControlState maxFit = *window_.state(MAX_FIT_FL.controlId);
    EXPECT_EQ(maxFit.entries[static_cast<std::size_t>(maxFit.selection)], L"6.0");
    // Selecting from the saved index 11 must set the hours as well as the entry, because
    // MAX_FIT_FL itself is not what is saved.
    EXPECT_FLOAT_EQ(MAX_FIT_FL.value.load(), 6.0f);
}

TEST_F(ControlsTest, TextOfAMissingControlIsEmptyAndLogged) {
    // The accented letters take two bytes each in UTF-8 but one unit each in the window's wide
    // text, so only a real conversion gives the same text back.
    ui::gf_setText(BLOCK_CALLSIGN.window, L"D\u00e9j\u00e0");
    EXPECT_EQ(gf_getTextFromId(BLOCK_CALLSIGN.controlId), "D\u00e9j\u00e0");
    // No control has this ID. The result is the same as for an empty field, so the log line is
    // what tells the two apart.
    EXPECT_EQ(gf_getTextFromId(4711), "");
    EXPECT_THAT(logLines(), Contains("GetDlgItem failed for ID 4711"));
}

TEST_F(ControlsTest, AParkingCalculationLocksItsControlsUntilItEnds) {
    // These three buttons are disabled at the start of a run. Without enabling them first, the
    // check that the calculation locks them would pass even if it did nothing. The casts give the
    // list elements one common type, which the loop needs.
    for (const ParameterControl* c :
         {static_cast<const ParameterControl*>(&flushStaticButton), static_cast<const ParameterControl*>(&nowButton),
          static_cast<const ParameterControl*>(&rereadButton)})
        ui::gf_enableControl(c->window, true);
    // Any value other than 20 will do here; it shows that the end of the calculation sets the
    // countdown back to its full 20 minutes.
    mainWindow.minutesToStaticRefresh.store(3);
    gf_disableParkingControls();
    EXPECT_TRUE(calculatingParking.load());
    for (const ParameterControl* c :
         {static_cast<const ParameterControl*>(&parking_percentage), static_cast<const ParameterControl*>(&MAX_FIT_FL),
          static_cast<const ParameterControl*>(&MAX_PARK_SEL), static_cast<const ParameterControl*>(&MAX_LIVE_SEL),
          static_cast<const ParameterControl*>(&WEEK), static_cast<const ParameterControl*>(&PARK_SOFT),
          static_cast<const ParameterControl*>(&flushStaticButton), static_cast<const ParameterControl*>(&nowButton),
          static_cast<const ParameterControl*>(&rereadButton)})
        EXPECT_FALSE(enabled(*c)) << c->controlId;
    // The setting is changed while the controls are locked. Unlocking has to follow the setting as
    // it is then and not simply restore what was enabled before.
    INITIAL_LOAD_ONLY.value = true;
    gf_enableParkingControls();
    EXPECT_FALSE(calculatingParking.load());
    EXPECT_EQ(mainWindow.minutesToStaticRefresh.load(), 20);
    EXPECT_TRUE(enabled(MAX_LIVE_SEL));
    EXPECT_TRUE(enabled(rereadButton));
    EXPECT_FALSE(enabled(nowButton));  // stays off while initial load only is on
}

TEST_F(ControlsTest, TheRangeIsKeptWithinItsChoices) {
    // A range below the first choice becomes 2, and one above the last becomes 100, which is the
    // entry with index 19.
    gf_setRange(1);
    EXPECT_EQ(RANGE.value.load(), 2);
    gf_setRange(120);
    EXPECT_EQ(RANGE.value.load(), 100);
    EXPECT_EQ(window_.state(RANGE.controlId)->selection, 19);
    gf_setRange(7);  // between two choices: kept, the selection stays
    // The box still shows 100 while the setting is 7, so the range in use has to be taken from the
    // value and not from the selection.
    EXPECT_EQ(RANGE.value.load(), 7);
    EXPECT_EQ(window_.state(RANGE.controlId)->selection, 19);
}

// An index i stands for (i + 1) / 2 hours, and the result is the nearest entry of the list, with a
// tie going to the higher one. Index 25 is 13.0 hours and gives 12.0, while 26 is 13.5, halfway
// between 12.0 and 15.0, and gives 15.0. Index 10 is 5.5 hours and gives 6.0. A negative index
// gives the first choice, 0.5.
TEST(MaxFitHours, HalfHourIndexesMapToTheHoursOfTheChoices) {
    const std::vector<std::pair<std::int32_t, float>> cases{
        {-3, 0.5f},  {0, 0.5f},   {1, 1.0f},   {9, 5.0f},   {10, 6.0f},  {11, 6.0f},  {20, 11.0f}, {21, 11.0f},
        {22, 12.0f}, {25, 12.0f}, {26, 15.0f}, {31, 15.0f}, {32, 18.0f}, {38, 21.0f}, {44, 24.0f}, {47, 24.0f}};
    for (const auto& [index, hours] : cases) EXPECT_FLOAT_EQ(gf_maxFit2Hours(index), hours) << index;
}

}  // namespace
