// The main window and its window procedure.
#include "app/main_window.h"

#include "app/commands.h"
#include "app/controls.h"
#include "app/resources.h"
#include "app/run_control.h"
#include "app/startup_worker.h"
#include "app/window_colours.h"
#include "app/window_paint.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_messages.h"
#include "foundation/text_conversion.h"
#include "foundation/time_texts.h"
#include "foundation/xml_helpers.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint_canvas.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <exception>
#include <filesystem>

namespace {

using settings::MAIN_WINDOW_X;
using settings::MAIN_WINDOW_Y;

// At least this much of the window stays inside the work area in each direction.
constexpr int keptInside = 48;

// Clamped before it is saved, so neither the setting nor the file gets a value outside the
// setting's limits.
void lf_store(IntParameter<std::int32_t>& setting, std::int32_t value) {
    setting.value = gf_clamp(setting, value);
    setting.save();
}

void lf_readWindowPosition() {
    // A damaged file goes aside first; the position then stays at its defaults.
    gf_setAsideDamagedParameterFile();
    const std::filesystem::path path = gf_parametersPath();
    std::error_code error;
    // Without a file the settings keep the values they have. The error code keeps a failing check
    // from throwing.
    if (!std::filesystem::exists(path, error)) return;
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) return;
    for (IntParameter<std::int32_t>* setting : {&MAIN_WINDOW_X, &MAIN_WINDOW_Y}) {
        // An entry that is absent gives the default, and one out of range gives the nearest limit,
        // which gf_keepWindowOnMonitor below then replaces with the default.
        const std::optional<std::int32_t> stored = gf_findIntParameter(document, setting->name);
        setting->value = stored ? gf_clamp(*setting, *stored) : setting->defaultValue;
    }
    gf_keepWindowOnMonitor(MAIN_WINDOW_X.defaultValue, MAIN_WINDOW_Y.defaultValue);
}

// One direction of the rule: the window's edge `from` with extent `size` against the work area
// from `low` to `high`.
int lf_keepInside(int from, int size, int low, int high) {
    // With a work area from 0 to 1920 and a size of 800, an edge at -900 becomes -752, which
    // leaves 48 pixels in view, and an edge at 1900 becomes 1872. A window larger than the area
    // starts at its low edge.
    if (size > high - low) from = low;
    if (from + size < low + keptInside) from = low + keptInside - size;
    return std::min(from, high - keptInside);
}

void lf_endProgram(ui::WindowHandle window) {
    // Read before the placement overwrites them, as they are the fallback if the window's present
    // place turns out to be unusable.
    const std::int32_t previousX = MAIN_WINDOW_X.value.load();
    const std::int32_t previousY = MAIN_WINDOW_Y.value.load();
    // The real place on the screen; while minimised, the place it is restored to.
    if (const std::optional<ui::WindowPlacement> placement = ui::gf_windowPlacement(window)) {
        lf_store(MAIN_WINDOW_X, placement->normal.left);
        lf_store(MAIN_WINDOW_Y, placement->normal.top);
    }
    // Runs after both edges are stored, because it works on the settings and saves whatever it
    // corrects.
    gf_keepWindowOnMonitor(previousX, previousY);
    gf_logLine(gf_utcTimeText(gf_systemClockSeconds()));
    ui::gf_quitMessageLoop(programExitCode.load());
}

void lf_paint(ui::WindowHandle window) {
    // Without a canvas there is nothing to paint on, and gf_endPaint is called only for a paint
    // that has begun.
    if (ui::PaintCanvas* canvas = ui::gf_beginPaint(window)) {
        gf_paintWindow(*canvas);
        ui::gf_endPaint(window);
    }
}

std::intptr_t lf_controlColours(std::uintptr_t wParam) {
    // For the colour messages wParam carries the address of a ControlColours; the answer is
    // written into that struct, and the return value tells whether it was filled in.
    auto* colours = reinterpret_cast<ui::ControlColours*>(wParam);
    if (colours == nullptr) return 0;
    colours->textBackground = colours::lightBlue;
    colours->opaque = true;
    return 1;
}

}  // namespace

bool gf_initInstance(std::string_view title) {
    // Has to come first, as the layout below takes its position from the two settings.
    lf_readWindowPosition();
    ui::WindowLayout layout;
    try {
        layout.title = utf8_to_wide(title);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("utf8_to_wide failed for '{}': {}", title, e.what()));
        return false;
    }
    layout.x = MAIN_WINDOW_X.value.load();
    layout.y = MAIN_WINDOW_Y.value.load();
    layout.width = mainWindowWidth;
    layout.height = mainWindowHeight;
    layout.proc = &gf_wndProc;
    const ui::WindowHandle window = ui::gf_createMainWindow(layout);
    if (window == nullptr) return false;
    ui::gf_showWindow(window);
    ui::gf_updateWindow(window);
    return true;
}

void gf_keepWindowOnMonitor(std::int32_t fallbackX, std::int32_t fallbackY) {
    for (auto [setting, fallback] : {std::pair{&MAIN_WINDOW_X, fallbackX}, std::pair{&MAIN_WINDOW_Y, fallbackY}}) {
        const std::int32_t v = setting->value.load();
        // A value exactly at a limit is taken for the result of clamping, not for a real place, so
        // the fallback replaces it.
        if (v == setting->minimum || v == setting->maximum) lf_store(*setting, fallback);
    }
    const ui::WindowHandle window = ui::gf_mainWindow();
    // With no size yet, the rule applies to the top left corner alone: in a work area starting at
    // 0, a stored x of -200 becomes 48.
    const ui::Rect client = ui::gf_clientRect(window);  // 0 by 0 before the window exists
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    const int x = MAIN_WINDOW_X.value.load();
    const int y = MAIN_WINDOW_Y.value.load();
    const ui::Rect area = ui::gf_workAreaNear(ui::Rect{x, y, x + w, y + h});
    const int newX = lf_keepInside(x, w, area.left, area.right);
    const int newY = lf_keepInside(y, h, area.top, area.bottom);
    // If both edges already fit, the window is not moved and nothing more is saved.
    if (newX == x && newY == y) return;
    lf_store(MAIN_WINDOW_X, newX);
    lf_store(MAIN_WINDOW_Y, newY);
    // Uses the stored values instead of newX and newY, since lf_store may have clamped them;
    // window and settings then agree.
    if (window != nullptr) ui::gf_moveWindow(window, MAIN_WINDOW_X.value.load(), MAIN_WINDOW_Y.value.load());
}

std::intptr_t gf_wndProc(ui::WindowHandle window, ui::MessageId message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
        case ui::WM_CREATE:
            gf_createControls(window);
            return 0;
        case ui::WM_PAINT:
            lf_paint(window);
            return 0;
        case ui::WM_ERASEBKGND:
            return 1;  // the paint covers every pixel
        case ui::WM_COMMAND:
            // A command that gf_handleCommand does not take goes on to the default procedure.
            if (gf_handleCommand(window, wParam)) return 0;
            return ui::gf_defaultWindowProc(window, message, wParam, lParam);
        case ui::WM_CLOSE:
            // The window stays: the worker ends the run and then ends the program.
            gf_showNotice(fmt::format("Close window button clicked, closing {} ...", productTitle));
            gf_requestClose();
            return 0;
        case ui::WM_DESTROY:
            // Ends the loop with code 0, whereas the regular end through lf_endProgram passes on
            // programExitCode.
            ui::gf_quitMessageLoop(0);
            return 0;
        case ui::WM_CTLCOLOREDIT:
        case ui::WM_CTLCOLORSTATIC:
            return lf_controlColours(wParam);
        // Posted by gf_runApplication once the window exists, so the first run starts from within
        // the message loop.
        case WM_APP_START_RUN:
            gf_startRun();
            return 0;
        case WM_APP_END_PROGRAM:
            lf_endProgram(window);
            return 0;
        case WM_APP_MESSAGE_LINE:
            // Only the band of the message line is marked for repainting, so a new message does
            // not redraw the whole window.
            ui::gf_invalidate(window, messageLineBand, false);
            return 0;
        default:
            return ui::gf_defaultWindowProc(window, message, wParam, lParam);
    }
}
