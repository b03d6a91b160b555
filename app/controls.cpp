// Showing settings in the main window's controls.
#include "app/controls.h"

#include "foundation/log.h"
#include "foundation/text_conversion.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <exception>
#include <string>

namespace {

// Without a main window there is nothing to show yet; a window without the control is a fault.
void lf_showText(std::uint16_t controlId, const std::string& text) {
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
}

}  // namespace

void gf_refreshIntControl(const IntComboParameter& setting) {
    lf_showText(setting.controlId, std::to_string(setting.value.load()));
}

void gf_refreshEditControl(const StringEditParameter& setting) { lf_showText(setting.controlId, setting.value.load()); }

// The parking controls are created with the window's controls; until then there is nothing
// to disable.
void gf_disableParkingControls() {}
