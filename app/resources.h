// The window's fixed resources: the product title (string 101) and the icon's id.
#pragma once

#include <string_view>

inline constexpr std::string_view kProductTitle = "Tarnwick_P3D";
inline constexpr int kTitleStringId = 101;
inline constexpr int kIconId = 100;
