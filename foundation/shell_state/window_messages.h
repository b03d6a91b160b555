// The program's own window messages; any thread may post them to the main window.
#pragma once

#include "platform/ui/window_layer.h"

inline constexpr ui::MessageId WM_APP_START_RUN = ui::appMessageBase + 1;
inline constexpr ui::MessageId WM_APP_END_PROGRAM = ui::appMessageBase + 2;
inline constexpr ui::MessageId WM_APP_MESSAGE_LINE = ui::appMessageBase + 0x60;
