// WM_COMMAND from the controls: buttons first, then check boxes, then combo boxes.
#pragma once

#include "platform/ui/window_layer.h"

#include <cstdint>

// True when a handler took the command. Otherwise, and when a handler throws (logged as
// "lf_HandleWMCOMMAND exception {}"), the controls band is repainted and the command is left to
// the default processing.
bool gf_handleCommand(ui::WindowHandle window, std::uintptr_t wParam);
