// The push buttons' clicks. Window thread; work on the traffic engine's data goes to the worker
// as a request.
#pragma once

#include "platform/ui/window_layer.h"

#include <cstdint>

// True when the command was a click on one of the push buttons.
bool gf_handleButtons(ui::WindowHandle window, std::uintptr_t wParam);
