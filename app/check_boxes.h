// The check boxes' clicks: the handler toggles the mark itself, stores and saves the setting, and
// tells the user or the worker what follows from the change. Window thread.
#pragma once

#include "platform/ui/window_layer.h"

#include <cstdint>

// True when the command was a click on one of the check boxes.
bool gf_handleCheckboxes(ui::WindowHandle window, std::uintptr_t wParam);
