// The window's fixed resources: the product title (string 101), the icon's id, and the texts left
// to the maker: the notice in the title band and where "tblo.zip" is to be mailed.
#pragma once

#include <string_view>

inline constexpr std::string_view productTitle = "Tarnwick_P3D";
inline constexpr int titleStringId = 101;
inline constexpr int iconId = 100;

inline constexpr std::string_view makerNotice = "Tarnwick by Fernholt";
inline constexpr std::string_view tbloZipRequest = "<- please mail tblo.zip to airports@tarnwick.example";
