// The controls band's labels and their colour rules.
#include "app/control_labels.h"

#include "airportparking/park_file_state.h"
#include "app/resources.h"
#include "app/window_colours.h"
#include "app/window_paint.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using settings::AEROWINX;
using settings::AIRBORNE_ONLY;
using settings::AUTO_RANGE;
using settings::GUID_CHANGES;
using settings::INITIAL_LOAD_ONLY;
using settings::MAX_LIVE_SEL;
using settings::MAX_PARK_SEL;
using settings::SCAN_AIRPORTS;
using settings::SCAN_LIVERIES;
using settings::STRAIGHT_PBS_ONLY;

// A label's colour by its rule; nullopt hides it.
using ColourRule = std::function<std::optional<ui::Colour>()>;

// One text of the band. Text and position are fixed when the table is built; the colour rule is
// called anew at each paint, so a label follows its setting without being told of a change.
struct Label {
    std::string text;
    int x;
    int row;
    ColourRule colour;
};

std::optional<ui::Colour> lf_black() { return colours::black; }

// `state` is the value that stands out in yellow: GUID_CHANGES passes false and is yellow while
// off, SCAN_LIVERIES passes true and is yellow while on. The setting is captured by reference, so
// it has to outlive the rule, which sits in a static table; a temporary must not be passed.
ColourRule lf_yellowWhile(const BoolParameter& setting, bool state) {
    return [&setting, state]() -> std::optional<ui::Colour> {
        return setting.value.load() == state ? colours::yellow : colours::black;
    };
}

// Used for labels whose setting has no effect while a switch is off. The switch may belong to
// another control: "Ah:" and "ft" beside AR_ABOVE_HEIGHT follow AUTO_RANGE.
ColourRule lf_blackWhileOn(const BoolParameter& setting) {
    return [&setting]() -> std::optional<ui::Colour> { return setting.value.load() ? colours::black : colours::gray; };
}

ColourRule lf_grayWhileDisabled(const ParameterControl& control) {
    return [&control]() -> std::optional<ui::Colour> {
        // The null test has to come first, so that a control without a window is never asked for
        // its state. Its label is then painted black, as for an enabled one.
        return control.window == nullptr || ui::gf_isControlEnabled(control.window) ? colours::black : colours::gray;
    };
}

// "Max park" and "Max live": red while both are 0, else yellow while this one is.
ColourRule lf_maximumRule(const IntComboParameter& self) {
    // Both settings are looked at before this one. With both at 0 both labels are red; with "Max
    // park" at 0 and "Max live" at 50 the first is yellow and the second black.
    return [&self]() -> std::optional<ui::Colour> {
        if (MAX_PARK_SEL.value.load() == 0 && MAX_LIVE_SEL.value.load() == 0) return colours::red;
        return self.value.load() == 0 ? colours::yellow : colours::black;
    };
}

const std::vector<Label>& lf_labels() {
    using namespace settings;
    // Built at the first paint and kept, so the rows are copied from the settings once and a row
    // changed later would not move its label. The x positions are written out here and the
    // controls' own in gf_createControls, so moving a control means changing both places.
    static const std::vector<Label> labels{
        {"Meta:", 652, ALWAYS_ON_TOP.row, lf_black},
        {"Stay on top", 768, ALWAYS_ON_TOP.row, lf_black},
        {"Nav lights", 768, NAV_LIGHTS_WHILE_PARKED.row, lf_black},
        {"GUID changes", 768, GUID_CHANGES.row, lf_yellowWhile(GUID_CHANGES, false)},
        {"Aerowinx", 672, AEROWINX.row, lf_yellowWhile(AEROWINX, true)},
        {"Install path:", 5, ALL_INSTALL_PATH.row, lf_black},
        {"Scan for liveries", 25, SCAN_LIVERIES.row, lf_yellowWhile(SCAN_LIVERIES, true)},
        {"Prioritize", 556, LIG_PRIORITIZE.row, lf_black},
        {"Scan for addon airports", 25, SCAN_AIRPORTS.row, lf_yellowWhile(SCAN_AIRPORTS, true)},
        {std::string(tbloZipRequest), 303, SCAN_AIRPORTS.row,
         []() -> std::optional<ui::Colour> {
             // The label appears only after airports have been zipped and vanishes once the
             // window's count is back at 0. The count read here is the window's copy, not
             // ZippedCount itself.
             if (mainWindow.zippedAirportCount.load() == 0) return std::nullopt;
             return colours::yellow;
         }},
        {"Max aircraft matching depth", 5, MATCHING_DEPTH.row, lf_black},
        {"Optional:", 258, LIGHT_AIRCRAFT.row, lf_black},
        {"Light aircraft", 343, LIGHT_AIRCRAFT.row, lf_grayWhileDisabled(LIGHT_AIRCRAFT)},
        {"Helicopters", 450, HELICOPTERS.row, lf_grayWhileDisabled(HELICOPTERS)},
        {"FighterJets", 556, HIGH_PERF_AIRCRAFT.row, lf_grayWhileDisabled(HIGH_PERF_AIRCRAFT)},
        {"Traffic injection", 5, RANGE.row, lf_black},
        {"Radius:", 163, RANGE.row, lf_black},
        {"nm, or", 270, RANGE.row, lf_black},
        {"Auto radius", 343, AUTO_RANGE.row, lf_black},
        {"Ah:", 430, AR_ABOVE_HEIGHT.row, lf_blackWhileOn(AUTO_RANGE)},
        {"ft", 536, AR_ABOVE_HEIGHT.row, lf_blackWhileOn(AUTO_RANGE)},
        {"AirOnly", 592, AIRBORNE_ONLY.row, lf_yellowWhile(AIRBORNE_ONLY, true)},
        {"Block callsign:", 5, BLOCK_CALLSIGN.row, lf_black},
        {"Collision avoidance", 5, COLLISION_USER_GND.row, lf_black},
        {"User ground", 237, COLLISION_USER_GND.row, lf_black},
        {"User air", 343, COLLISION_USER_AIR.row, lf_black},
        {"Live X parked", 450, COLLISION_LIVE_PARKED_GND.row, lf_black},
        {"Airport parking", 5, MAX_PARK_SEL.row,
         []() -> std::optional<ui::Colour> { return calculatingParking.load() ? colours::yellow : colours::black; }},
        {"Max park (static+live):", 171, MAX_PARK_SEL.row, lf_maximumRule(MAX_PARK_SEL)},
        {"Max live (park incl):", 401, MAX_LIVE_SEL.row, lf_maximumRule(MAX_LIVE_SEL)},
        {"Straight push backs only", 672, STRAIGHT_PBS_ONLY.row, lf_blackWhileOn(STRAIGHT_PBS_ONLY)},
        {"Destination:", 137, DESTINATION.row, lf_black},
        {"Range:", 303, AIRP_RANGE.row, lf_black},
        {"nm", 403, AIRP_RANGE.row, lf_black},
        {"Height above gnd:", 440, AIRP_HEIGHT.row, lf_black},
        {"ft", 646, AIRP_HEIGHT.row, lf_black},
        {"ILO", 25, INITIAL_LOAD_ONLY.row, lf_yellowWhile(INITIAL_LOAD_ONLY, true)},
        {"Week", 91, WEEK.row, lf_black},
        {"Soft", 171, PARK_SOFT.row, lf_black},
        {"Target: ", 264, parking_percentage.row, lf_black},
        {"%", 378, parking_percentage.row, lf_black},
        {"Max fit:", 506, MAX_FIT_FL.row, lf_black},
        {"hrs", 632, MAX_FIT_FL.row, lf_black},
    };
    // Returned by reference to the static table, so painting copies no strings or rules.
    return labels;
}

// "(no next ... )" or "(next in {} min)" once the park airport's file has been read and no
// calculation runs.
void lf_paintNextRefresh(ui::PaintCanvas& canvas) {
    // While a calculation runs the time to the next one means nothing, and the "Airport parking"
    // label is yellow instead.
    if (!ParkFileRead.load() || calculatingParking.load()) return;
    const int row = settings::AIRP_RANGE.row;
    // Tested before the minutes, because with INITIAL_LOAD_ONLY on there is no renewal to count
    // down to, whatever number the window still holds.
    if (INITIAL_LOAD_ONLY.value.load()) {
        gf_drawText(canvas, 5, row, "(no next ... )", colours::black);
        return;
    }
    const std::int32_t minutes = mainWindow.minutesToStaticRefresh.load();
    // Only 1 to 19 is shown. At 0 nothing is drawn, so the text never reads "next in 0 min", and
    // 20 or more is left out too.
    if (minutes >= 1 && minutes <= 19)
        gf_drawText(canvas, 5, row, fmt::format("(next in {} min)", minutes), colours::black);
}

}  // namespace

void gf_paintControlLabels(ui::PaintCanvas& canvas) {
    for (const Label& label : lf_labels()) {
        // A rule that returns nothing leaves the label undrawn for this paint; nothing is erased
        // here, so text from an earlier paint goes away only if the background has been repainted.
        if (const std::optional<ui::Colour> colour = label.colour())
            gf_drawText(canvas, label.x, label.row, label.text, *colour);
    }
    // Drawn apart from the table because its text changes with the minutes, while the table's
    // texts are fixed.
    lf_paintNextRefresh(canvas);
}
