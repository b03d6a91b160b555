// The window layer over FLTK 1.3 on X11, for the program itself.
#pragma once

#include "platform/ui/window_layer.h"

#include <memory>

namespace ui {

// The thread that registers the window class becomes the window thread: it runs the message
// loop, and every control call from another thread is carried out there while the caller waits.
std::unique_ptr<WindowLayer> gf_makeFltkWindowLayer();

}  // namespace ui
