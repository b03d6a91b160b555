// The program's own window messages; any thread may post them to the main window.
#pragma once

#include "platform/ui/window_layer.h"

inline constexpr ui::MessageId WM_APP_START_RUN = ui::kAppMessageBase + 1;
inline constexpr ui::MessageId WM_APP_END_PROGRAM = ui::kAppMessageBase + 2;
inline constexpr ui::MessageId WM_APP_MESSAGE_LINE = ui::kAppMessageBase + 0x60;
