// Opaque handles of the window layer: a window or one of its child controls.
// A handle is null until the window that owns the control exists.
#pragma once

namespace ui {

struct WindowObject;
using WindowHandle = WindowObject*;

}  // namespace ui
