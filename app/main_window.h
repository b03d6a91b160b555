// The main window: its creation at the stored position, keeping it on a monitor, its window
// procedure, and the program's messages (start a run, end the program, repaint the message line).
#pragma once

#include "platform/ui/window_layer.h"

#include <cstdint>
#include <string_view>

// The window's fixed client area.
inline constexpr int mainWindowWidth = 880;
inline constexpr int mainWindowHeight = 516;
// The message line as it is painted, one pixel wider and taller than its band.
inline constexpr ui::Rect messageLineBand{0, 448, 881, 477};

// Reads the window position from "parameters.xml" (a file that does not parse is set aside and
// the defaults are kept), then creates and shows the window. False when it cannot be made.
bool gf_initInstance(std::string_view title);

// Keeps at least 48 pixels of the window inside the work area of its nearest monitor in each
// direction; a stored position at a limit of its range (-30000, 30000) is replaced by the
// fallback first. A changed position is saved and the window moved there.
void gf_keepWindowOnMonitor(std::int32_t fallbackX, std::int32_t fallbackY);

std::intptr_t gf_wndProc(ui::WindowHandle window, ui::MessageId message, std::uintptr_t wParam, std::intptr_t lParam);
