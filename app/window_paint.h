// The main window's paint: five bands over the whole client area, drawn from copies of the
// display state (foundation/shell_state/), so that a paint never holds another thread's lock
// while it draws.
#pragma once

#include "platform/ui/paint_canvas.h"

#include <string_view>

// The whole window, background to message line; the controls then draw themselves on top.
void gf_paintWindow(ui::PaintCanvas& canvas);

// The UTF-8 text with its cell at (x, y); a text that is no UTF-8 is taken as ANSI.
void gf_drawText(ui::PaintCanvas& canvas, int x, int y, std::string_view text, ui::Colour colour);
