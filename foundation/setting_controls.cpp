// The combo boxes of the combo settings and of the callsign list, showing settings in their
// controls, the parking controls around a calculation, the range and the maximum fit's hours.
#include "foundation/setting_controls.h"

#include "foundation/log.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_conversion.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Without a main window there is nothing to show yet; a window without the control is a fault.
void lf_showText(std::uint16_t controlId, const std::string& text) {
    // The window is looked up on every call, so callers may run before it exists. Conversion comes
    // before the control is touched: text that does not convert leaves the old text showing.
    const ui::WindowHandle main = ui::gf_mainWindow();
    if (main == nullptr) return;
    const ui::WindowHandle control = ui::gf_controlById(main, controlId);
    if (control == nullptr) {
        gf_logLine(fmt::format("GetDlgItem failed for ID {}", controlId));
        return;
    }
    std::wstring wide;
    try {
        wide = utf8_to_wide(text);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("utf8_to_wide failed for '{}': {}", text, e.what()));
        return;
    }
    ui::gf_setText(control, wide);
    gf_repaintControlsBand();
}

// The controls a static-parking calculation locks; "Now" is left alone while INITIAL_LOAD_ONLY
// is on, since it stays disabled then anyway.
void lf_enableParkingControls(bool enabled) {
    gf_enableControlOf(settings::parking_percentage, enabled);
    gf_enableControlOf(settings::MAX_FIT_FL, enabled);
    gf_enableControlOf(settings::MAX_PARK_SEL, enabled);
    gf_enableControlOf(settings::MAX_LIVE_SEL, enabled);
    gf_enableControlOf(settings::WEEK, enabled);
    gf_enableControlOf(settings::PARK_SOFT, enabled);
    gf_enableControlOf(settings::flushStaticButton, enabled);
    // The test applies to disabling as well as enabling: while INITIAL_LOAD_ONLY is on, this
    // function never touches "Now".
    if (!settings::INITIAL_LOAD_ONLY.value.load()) gf_enableControlOf(settings::nowButton, enabled);
    gf_enableControlOf(settings::rereadButton, enabled);
}

}  // namespace

void IntComboParameter::fillCombo() const {
    if (window == nullptr) return;
    // Emptying the box first keeps a refill from doubling the entries. They are then added in the
    // order of choices, so a position in choices is also the position in the box. A value that is
    // no choice leaves the refilled box without a selection made here.
    ui::gf_comboReset(window);
    for (const std::int32_t choice : choices) ui::gf_comboAdd(window, utf8_to_wide(std::to_string(choice)));
    const auto index = gf_choiceIndex(*this, value.load());
    if (index) ui::gf_comboSelect(window, static_cast<int>(*index));
}

void StringEditParameter::refresh() const { gf_refreshEditControl(*this); }

void gf_fillCallsignCombo() {
    const StringListComboParameter& setting = settings::CALLSIGN_2_OBJECTID;
    if (setting.window == nullptr) return;
    // Copies taken first: the window calls below wait for the window thread.
    std::vector<std::string> callsigns;
    std::string prefix;
    {
        // The lock covers just the two copies and ends with this block. Holding it during the
        // window calls could deadlock, with the window thread waiting for settingsMutex and this
        // thread waiting for the window.
        std::lock_guard lock(settingsMutex);
        callsigns = *setting.texts;
        prefix = setting.value.load();
    }
    ui::gf_comboReset(setting.window);
    for (const std::string& callsign : callsigns) {
        // Each callsign has its own try, so one that does not convert is logged and left out while
        // the rest are still added.
        try {
            ui::gf_comboAdd(setting.window, utf8_to_wide(callsign));
        } catch (const std::exception& e) {
            gf_logError(fmt::format("utf8_to_wide failed for '{}': {}", callsign, e.what()));
        }
    }
    try {
        ui::gf_comboSelectPrefix(setting.window, utf8_to_wide(prefix));
    } catch (const std::exception& e) {
        gf_logError(fmt::format("utf8_to_wide failed for '{}': {}", prefix, e.what()));
    }
}

void gf_refreshIntControl(const IntComboParameter& setting) {
    lf_showText(setting.controlId, std::to_string(setting.value.load()));
}

void gf_refreshEditControl(const StringEditParameter& setting) { lf_showText(setting.controlId, setting.value.load()); }

void gf_enableControlOf(const ParameterControl& control, bool enabled) {
    ui::gf_enableControl(control.window, enabled);
}

void gf_disableParkingControls() {
    // The flag is set before any control changes, so code that reads it while the controls are
    // being disabled already sees the calculation as running.
    calculatingParking.store(true);
    lf_enableParkingControls(false);
    nowButtonEnabled.store(true);
    gf_repaintControlsBand();
}

void gf_enableParkingControls() {
    calculatingParking.store(false);
    // Flag and minutes are stored before the first repaint, so the band is drawn from the new
    // values. The second repaint follows the change of the controls.
    mainWindow.minutesToStaticRefresh.store(20);
    gf_repaintControlsBand();
    lf_enableParkingControls(true);
    nowButtonEnabled.store(true);
    gf_repaintControlsBand();
}

void gf_showCheck(const BoolCheckParameter& setting) {
    if (setting.window != nullptr) ui::gf_setCheck(setting.window, setting.value.load());
}

void gf_showChoice(const IntComboParameter& setting) {
    if (setting.window == nullptr) return;
    // The value is looked up anew on each call, so callers must store it before they call. Without
    // a match the box goes on showing its previous entry, which then differs from the value.
    if (const auto index = gf_choiceIndex(setting, setting.value.load()))
        ui::gf_comboSelect(setting.window, static_cast<int>(*index));
}

void gf_showChoice(const FloatComboParameter& setting) {
    if (setting.window == nullptr) return;
    // The lookup compares floats for exact equality. Whole and half hours are exact in binary, so
    // 7.5 finds a choice of 7.5, while a rounded result that is slightly off would find none.
    if (const auto index = gf_choiceIndex(setting, setting.value.load()))
        ui::gf_comboSelect(setting.window, static_cast<int>(*index));
}

void gf_setRange(std::int32_t range) {
    // Clamping limits but does not round. With choices 10, 20 and 40, a range of 50 becomes 40 and
    // selects it, while 25 is stored as 25 and the selection stays.
    settings::RANGE.value = gf_clamp(settings::RANGE, range);
    gf_showChoice(settings::RANGE);
}

float gf_maxFit2Hours(std::int32_t index) {
    // The thresholds run from high to low and the first match wins, so each line needs just its
    // lower bound: 31 fails the test for 32 and gives 15 hours. Reordering the lines would break
    // this.
    if (index >= 44) return 24.0f;
    if (index >= 38) return 21.0f;
    if (index >= 32) return 18.0f;
    if (index >= 26) return 15.0f;
    if (index >= 22) return 12.0f;
    if (index >= 10) return static_cast<float>(index / 2 + 1);  // 10 and 11 give 6, ..., 20 and 21 give 11
    // The cast comes before the division, which keeps the half hours: 2 gives 1.5 and 9 gives 5.0.
    // The next index, 10, goes straight to 6, so 5.5 never comes out.
    if (index >= 1) return static_cast<float>(index + 1) / 2.0f;
    return 0.5f;
}

void gf_selectMaxFit() {
    // Stored first, because gf_showChoice reads the setting's value to find the entry. The hours
    // are not clamped; if they are not among the choices, MAX_FIT_FL still takes them and the box
    // keeps its selection.
    settings::MAX_FIT_FL.value = gf_maxFit2Hours(settings::MAX_FIT.value.load());
    gf_showChoice(settings::MAX_FIT_FL);
}
