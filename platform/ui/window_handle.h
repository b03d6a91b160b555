// Opaque handles of the window layer: a window or one of its child controls, and the shape of a
// window procedure (for the edit fields whose procedure is replaced and forwarded to).
// A handle is null until the window that owns the control exists.
#pragma once

#include <cstdint>

namespace ui {

struct WindowObject;
using WindowHandle = WindowObject*;

// Result, message, word and long parameter, as the window layer passes them on.
using WindowProc = std::intptr_t (*)(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

}  // namespace ui
