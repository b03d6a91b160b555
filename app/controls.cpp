// Creating the controls and setting their states for a run.
#include "app/controls.h"

#include "app/edit_fields.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/text_conversion.h"

#include <fmt/format.h>

#include <exception>
#include <vector>

namespace {

using namespace settings;

// A closed combo box is one text line high; its list opens below.
constexpr int comboHeight = 20;

// Callers think in width and height, the rectangle in edges: x 217 with width 50 gives a right
// edge of 267.
ui::Rect lf_rect(int x, int y, int width, int height) { return ui::Rect{x, y, x + width, y + height}; }

// The handle is stored even when it is null, and later code tests for that. A failure is logged
// and not thrown, so one missing control does not keep the others from being created.
void lf_created(ParameterControl& control, ui::WindowHandle handle) {
    control.window = handle;
    if (handle == nullptr) gf_logError(fmt::format("creating control {} failed", control.controlId));
}

// The box is 12 by 12 and sits 2 below its row, which brings it level with the label text beside
// it. The mark is set from the setting's present value, so the settings have to be loaded before
// the controls are created.
void lf_checkBox(ui::WindowHandle parent, BoolCheckParameter& setting, int x) {
    lf_created(
        setting,
        ui::gf_createControl(
            parent, {ui::ControlKind::checkBox, setting.controlId, lf_rect(x, setting.row + 2, 12, 12), {}, true, 0}));
    ui::gf_setCheck(setting.window, setting.value.load());
}

void lf_button(ui::WindowHandle parent, PushButton& button, int x, int width) {
    std::wstring label;
    try {
        label = utf8_to_wide(button.name);
    } catch (const std::exception& e) {
        // A name that cannot be converted leaves the label empty; the button is still created and
        // works by its id.
        gf_logError(fmt::format("utf8_to_wide failed for '{}': {}", button.name, e.what()));
    }
    lf_created(button, ui::gf_createControl(parent, {ui::ControlKind::pushButton, button.controlId,
                                                     lf_rect(x, button.row, width, 20), label, false, 0}));
}

void lf_editField(ui::WindowHandle parent, StringEditParameter& setting, int x, int width) {
    lf_created(
        setting,
        ui::gf_createControl(
            parent, {ui::ControlKind::editField, setting.controlId, lf_rect(x, setting.row, width, 16), {}, false, 0}));
    // Only an existing window can be subclassed. The procedure it had before is kept in the
    // setting, next to the handle, and gf_forgetControlHandles clears the two together.
    if (setting.window != nullptr)
        setting.previousWindowProc = ui::gf_subclassControl(setting.window, gf_editFieldProc(setting));
}

// The closed box and its list have separate heights: the rectangle covers one text line, and
// listHeight is passed on for the opened list.
void lf_combo(ui::WindowHandle parent, ParameterControl& setting, int x, int width, int listHeight) {
    lf_created(setting, ui::gf_createControl(parent, {ui::ControlKind::comboBox,
                                                      setting.controlId,
                                                      lf_rect(x, setting.row, width, comboHeight),
                                                      {},
                                                      true,
                                                      listHeight}));
}

void lf_fillMaxFit() {
    const FloatComboParameter& setting = MAX_FIT_FL;
    if (setting.window == nullptr) return;
    // Emptied first, because this runs again for each run and the entries would otherwise pile up.
    // The entries are added in the order of `choices`, which lets lf_maxFitChosen use the selected
    // index to find the hours.
    ui::gf_comboReset(setting.window);
    for (const float hours : setting.choices)
        ui::gf_comboAdd(setting.window, utf8_to_wide(fmt::format("{:.1f}", hours)));
    // The selection is set after the entries exist, and the box is then left disabled.
    gf_showChoice(setting);
    gf_selectMaxFit();
    gf_enableControlOf(setting, false);
}

}  // namespace

// Has to run before gf_initControlStates, which enables and fills the controls through the handles
// stored here. The numbers are x and width, for combo boxes also the list height; the vertical
// position comes from each setting's row.
void gf_createControls(ui::WindowHandle window) {
    lf_editField(window, ALL_INSTALL_PATH, 111, 1200);  // reaching past the window's right edge
    lf_checkBox(window, SCAN_LIVERIES, 5);
    lf_checkBox(window, LIG_PRIORITIZE, 536);
    lf_checkBox(window, ALWAYS_ON_TOP, 748);
    lf_checkBox(window, SCAN_AIRPORTS, 5);
    lf_button(window, tbloZipButton, 217, 80);
    lf_checkBox(window, NAV_LIGHTS_WHILE_PARKED, 748);
    lf_combo(window, MATCHING_DEPTH, 217, 40, 120);
    lf_checkBox(window, LIGHT_AIRCRAFT, 323);
    lf_checkBox(window, HELICOPTERS, 430);
    lf_checkBox(window, HIGH_PERF_AIRCRAFT, 536);
    lf_checkBox(window, AEROWINX, 652);
    lf_checkBox(window, GUID_CHANGES, 748);
    lf_combo(window, RANGE, 217, 50, 200);
    lf_checkBox(window, AUTO_RANGE, 323);
    lf_combo(window, AR_ABOVE_HEIGHT, 455, 70, 230);
    lf_checkBox(window, AIRBORNE_ONLY, 572);
    lf_checkBox(window, COLLISION_USER_GND, 217);
    lf_checkBox(window, COLLISION_USER_AIR, 323);
    lf_checkBox(window, COLLISION_LIVE_PARKED_GND, 430);
    lf_editField(window, BLOCK_CALLSIGN, 107, 100);
    lf_button(window, unblockButton, 223, 60);
    lf_button(window, callsignToObjectIdButton, 305, 60);
    lf_combo(window, CALLSIGN_2_OBJECTID, 375, 100, 300);
    lf_button(window, blockButton, 576, 60);
    lf_button(window, nowButton, 111, 45);
    lf_combo(window, MAX_PARK_SEL, 323, 55, 144);
    lf_combo(window, MAX_LIVE_SEL, 536, 55, 144);
    lf_editField(window, DESTINATION, 217, 50);
    lf_combo(window, AIRP_RANGE, 353, 45, 144);
    lf_combo(window, AIRP_HEIGHT, 566, 70, 230);
    lf_checkBox(window, STRAIGHT_PBS_ONLY, 652);
    lf_checkBox(window, INITIAL_LOAD_ONLY, 5);
    lf_checkBox(window, WEEK, 71);
    lf_checkBox(window, PARK_SOFT, 151);
    lf_combo(window, parking_percentage, 323, 50, 200);
    lf_combo(window, MAX_FIT_FL, 566, 60, 300);
    lf_button(window, rereadButton, 758, 90);
    lf_button(window, flushStaticButton, 758, 90);
    // One repaint is asked for at the end, when all the controls have been made.
    ui::gf_invalidate(window, std::nullopt, true);
}

// Sets the starting state of a run: what the user may change at once is enabled, and the buttons
// and boxes that need something to act on start disabled. Combo boxes are filled here and not at
// creation.
void gf_initControlStates() {
    for (const BoolCheckParameter* box :
         {&ALWAYS_ON_TOP, &NAV_LIGHTS_WHILE_PARKED, &GUID_CHANGES, &SCAN_LIVERIES, &LIG_PRIORITIZE, &SCAN_AIRPORTS})
        gf_enableControlOf(*box, true);
    gf_enableControlOf(tbloZipButton, false);

    gf_enableControlOf(MATCHING_DEPTH, true);
    MATCHING_DEPTH.fillCombo();
    for (const BoolCheckParameter* box : {&LIGHT_AIRCRAFT, &HELICOPTERS, &HIGH_PERF_AIRCRAFT})
        gf_enableControlOf(*box, true);

    // Read once, so that RANGE and AR_ABOVE_HEIGHT get opposite states even if the switch changes
    // in between.
    const bool autoRange = AUTO_RANGE.value.load();
    gf_enableControlOf(RANGE, !autoRange);
    RANGE.fillCombo();
    gf_enableControlOf(AUTO_RANGE, true);
    gf_enableControlOf(AR_ABOVE_HEIGHT, autoRange);
    AR_ABOVE_HEIGHT.fillCombo();

    for (const BoolCheckParameter* box :
         {&AIRBORNE_ONLY, &COLLISION_USER_GND, &COLLISION_USER_AIR, &COLLISION_LIVE_PARKED_GND})
        gf_enableControlOf(*box, true);

    gf_enableControlOf(blockButton, false);
    gf_enableControlOf(BLOCK_CALLSIGN, true);
    // Unblocking makes sense only with a callsign in BLOCK_CALLSIGN, so the button follows the
    // loaded text.
    gf_enableControlOf(unblockButton, !BLOCK_CALLSIGN.value.load().empty());

    gf_enableControlOf(nowButton, false);
    // The action of the INITIAL_LOAD_ONLY check box reads this flag when it decides whether
    // unticking enables the button.
    nowButtonEnabled.store(true);

    for (const IntComboParameter* combo : {&MAX_PARK_SEL, &MAX_LIVE_SEL}) {
        gf_enableControlOf(*combo, true);
        combo->fillCombo();
    }

    gf_enableControlOf(STRAIGHT_PBS_ONLY, true);
    gf_enableControlOf(callsignToObjectIdButton, false);
    gf_enableControlOf(CALLSIGN_2_OBJECTID, false);

    metaSimNumber.store(3);

    gf_enableControlOf(DESTINATION, false);
    for (const IntComboParameter* combo : {&AIRP_RANGE, &AIRP_HEIGHT}) {
        gf_enableControlOf(*combo, true);
        combo->fillCombo();
    }
    gf_enableControlOf(rereadButton, false);

    parking_percentage.fillCombo();
    gf_enableControlOf(parking_percentage, false);
    // Each run starts from 30, whatever was chosen before. The value is set after the list has
    // been filled and before gf_showChoice, so that the box shows 30 and not the older number.
    parking_percentage.value = 30;
    gf_showChoice(parking_percentage);

    lf_fillMaxFit();

    gf_enableControlOf(WEEK, true);
    gf_enableControlOf(PARK_SOFT, true);
    gf_enableControlOf(flushStaticButton, false);
    gf_enableControlOf(INITIAL_LOAD_ONLY, true);
}

void gf_forgetControlHandles() {
    // Controls named here are listed by hand; the check boxes and the other whole-number combo
    // boxes come from the two global lists below. A control in neither place keeps its old handle,
    // so a new push button or edit field has to be added here.
    std::vector<ParameterControl*> controls{&ALL_INSTALL_PATH, &BLOCK_CALLSIGN,     &DESTINATION,
                                            &MAX_FIT_FL,       &parking_percentage, &CALLSIGN_2_OBJECTID,
                                            &tbloZipButton,    &unblockButton,      &callsignToObjectIdButton,
                                            &blockButton,      &nowButton,          &rereadButton,
                                            &flushStaticButton};
    for (BoolCheckParameter* box : g_boolCheckParameters) controls.push_back(box);
    for (IntComboParameter* combo : g_intComboParameters) controls.push_back(combo);
    for (ParameterControl* control : controls) {
        // Null is the state the other functions test for: lf_fillMaxFit returns at once and
        // lf_grayWhileDisabled does not ask the window.
        control->window = nullptr;
        control->previousWindowProc = nullptr;
    }
}

// Looks the control up in the main window by id. A missing control, an empty text and a failed
// conversion all give an empty string, so a caller cannot tell them apart; only the first and the
// last are logged.
std::string gf_getTextFromId(ui::ControlId id) {
    const ui::WindowHandle control = ui::gf_controlById(ui::gf_mainWindow(), id);
    if (control == nullptr) {
        gf_logLine(fmt::format("GetDlgItem failed for ID {}", id));
        return {};
    }
    const std::optional<std::wstring> text = ui::gf_controlText(control);
    if (!text || text->empty()) return {};
    try {
        return wide_to_utf8(*text);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: UTF-16 UTF-8 failed for id {}: {}", "lf_getTextFromId", id, e.what()));
        return {};
    }
}
