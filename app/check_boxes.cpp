// What each check box does after its switch has changed.
#include "app/check_boxes.h"

#include "app/auto_range.h"
#include "app/resources.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "platform/ui/messages.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace settings;

// The notice while the switch is in `state`, the notice cleared otherwise.
void lf_noticeWhile(bool value, bool state, const std::string& notice) {
    // `state` is the switch position that deserves the notice: callers pass true to explain a
    // ticked box and false to warn about an unticked one.
    if (value == state)
        gf_showNotice(notice);
    else
        gf_clearNotice();
}

// Unticking only clears the notice. Ticking either takes effect now, through a stop request, or is
// announced for the next start, depending on firstContactPending. `what` is put into the notice
// text as it stands.
void lf_scanTicked(bool on, std::string_view what, bool rebuildLiveries) {
    if (!on) {
        gf_clearNotice();
        return;
    }
    if (firstContactPending.load()) {
        // Raised before the stop is requested, so the request is already visible to whoever reacts
        // to the stop. It is set for the liveries only, and not at all in the branch that waits
        // for the next start.
        if (rebuildLiveries) liveryRebuildRequest.store(true);
        gf_showNotice(fmt::format("Your {} will be scanned", what), true);
        gf_requestStop(exit_reason::newSettings, 2);
    } else {
        gf_showNotice(fmt::format("Your {} will be scanned at the next start of {}", what, productTitle));
    }
}

// Ties a check box's setting to what follows from a click. `after` gets the new value and runs
// once the setting has been stored and saved.
struct CheckBoxAction {
    BoolCheckParameter* setting;
    std::function<void(bool value)> after;
};

const std::vector<CheckBoxAction>& lf_actions() {
    // Built at the first call and kept for the life of the process. The table is also the list of
    // boxes that react to clicks: gf_handleCheckboxes finds a box only here, so a box with nothing
    // further to do still needs its entry with an empty action, or its mark would never change.
    static const std::vector<CheckBoxAction> actions{
        {&LIG_PRIORITIZE,
         [](bool v) {
             lf_noticeWhile(v, true,
                            "Liveries, for airl+model, in lower lfolders that are already available will be skipped");
         }},
        {&COLLISION_LIVE_PARKED_GND,
         [](bool v) {
             lf_noticeWhile(v, false,
                            "Be aware, live aircraft may collide with (run through) static parked on the ground");
         }},
        {&COLLISION_USER_GND,
         [](bool v) {
             lf_noticeWhile(v, false,
                            "Be aware, user aircraft may collide with (run through) live aircraft and static parked on "
                            "the ground");
         }},
        {&COLLISION_USER_AIR,
         [](bool v) {
             lf_noticeWhile(v, false,
                            "Be aware, user aircraft may collide with (run through) live aircraft in the air");
         }},
        {&INITIAL_LOAD_ONLY,
         [](bool v) {
             lf_noticeWhile(
                 v, true,
                 fmt::format(
                     "Initial Load Only: static parked aircraft are generated once, no renewal every {} minutes", 20));
             // Two conditions have to hold for the button: the box is unticked and
             // nowButtonEnabled is set. Ticking disables the button whatever the flag says.
             ui::gf_enableControl(nowButton.window, !v && nowButtonEnabled.load());
             gf_repaintControlsBand();
         }},
        {&ALWAYS_ON_TOP,
         [](bool v) {
             lf_noticeWhile(v, true, fmt::format("{}'s window will remain visible", productTitle));
             ui::gf_setTopmost(ui::gf_mainWindow(), v);
             gf_repaintControlsBand();
         }},
        {&GUID_CHANGES,
         [](bool v) {
             lf_noticeWhile(v, false,
                            "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc!");
             gf_repaintControlsBand();
         }},
        {&AEROWINX,
         [](bool v) {
             lf_noticeWhile(
                 v, true, fmt::format("Note: This mode is for Aerowinx users only, please re-start {}", productTitle));
         }},
        {&AUTO_RANGE,
         [](bool v) {
             // The height limit matters only to the automatic range, so its combo box is enabled
             // with the switch, while gf_applyAutoRange gives RANGE the opposite state.
             ui::gf_enableControl(AR_ABOVE_HEIGHT.window, v);
             gf_applyAutoRange();
         }},
        {&SCAN_LIVERIES, [](bool v) { lf_scanTicked(v, "liveries", true); }},
        {&SCAN_AIRPORTS, [](bool v) { lf_scanTicked(v, "airports", false); }},
        {&PARK_SOFT, [](bool) {}},
        {&WEEK, [](bool) {}},
        {&NAV_LIGHTS_WHILE_PARKED, [](bool) { navLightsRequest.store(true); }},
        {&STRAIGHT_PBS_ONLY, [](bool) {}},
        {&LIGHT_AIRCRAFT, [](bool) {}},
        {&HELICOPTERS, [](bool) {}},
        {&HIGH_PERF_AIRCRAFT, [](bool) {}},
        {&AIRBORNE_ONLY,
         [](bool v) {
             lf_noticeWhile(
                 v, true,
                 fmt::format("Be aware, airborne live traffic only!  (greater than {:.0f} ft above ground ...)",
                             150.0));
             gf_repaintControlsBand();
         }},
    };
    return actions;
}

}  // namespace

bool gf_handleCheckboxes(ui::WindowHandle, std::uintptr_t wParam) {
    // Other notifications from a check box are left alone, because toggling on them would flip the
    // mark without a click.
    if (ui::gf_highWord(wParam) != ui::BN_CLICKED) return false;
    const ui::ControlId id = ui::gf_lowWord(wParam);
    for (const CheckBoxAction& action : lf_actions()) {
        BoolCheckParameter& setting = *action.setting;
        if (setting.controlId != id) continue;
        // The new value is the opposite of the mark on screen, not of the stored setting, so what
        // the user sees decides what is stored.
        const bool value = !ui::gf_isChecked(setting.window);
        ui::gf_setCheck(setting.window, value);
        // Stored before the action runs, because actions read settings back: gf_applyAutoRange,
        // for one, takes the switch's state from AUTO_RANGE and not from an argument.
        setting.value = value;
        setting.save();
        action.after(value);
        // True even when the action is empty, so that gf_handleCommand does not offer the click to
        // the combo boxes as well.
        return true;
    }
    return false;
}
