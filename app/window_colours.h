// The window's colours, as Windows colour values (0x00BBGGRR).
#pragma once

#include "platform/ui/window_layer.h"

namespace colours {

inline constexpr ui::Colour red = 0x0000FF;
inline constexpr ui::Colour lightBlue = 0xFFCC99;
inline constexpr ui::Colour black = 0x000000;
inline constexpr ui::Colour limeGreen = 0x32CD32;
inline constexpr ui::Colour yellow = 0x00FFFF;
inline constexpr ui::Colour white = 0xFFFFFF;
inline constexpr ui::Colour gray = 0xA0A0A0;

}  // namespace colours
