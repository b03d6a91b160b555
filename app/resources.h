// The window's fixed resources: the product title (string 101) and the icon's id.
#pragma once

#include <string_view>

inline constexpr std::string_view productTitle = "Tarnwick_P3D";
inline constexpr int titleStringId = 101;
inline constexpr int iconId = 100;
