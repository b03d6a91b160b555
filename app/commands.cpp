// The command dispatch.
#include "app/commands.h"

#include "app/check_boxes.h"
#include "app/combo_boxes.h"
#include "app/push_buttons.h"
#include "foundation/log.h"
#include "foundation/shell_state/window_display.h"

#include <fmt/format.h>

#include <exception>

bool gf_handleCommand(ui::WindowHandle window, std::uintptr_t wParam) {
    try {
        // The || chain stops at the first handler that returns true, so the later ones never see a
        // command already taken.
        if (gf_handleButtons(window, wParam) || gf_handleCheckboxes(window, wParam) ||
            gf_handleComboboxes(window, wParam))
            return true;
    } catch (const std::exception& e) {
        // An exception ends here and control falls through to the repaint and the false below.
        gf_logError(fmt::format("{} exception {}", "lf_HandleWMCOMMAND", e.what()));
    }
    gf_repaintControlsBand();
    return false;
}
