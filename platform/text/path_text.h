// File-system paths as the UTF-16 text the program shows and stores.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace text {

// The path's name as UTF-16; throws ConversionError when the native name is not valid UTF-8.
std::wstring gf_pathToWide(const std::filesystem::path& path);
// The path named by a UTF-16 text; throws ConversionError for invalid UTF-16.
std::filesystem::path gf_pathFromWide(std::wstring_view wide);

}  // namespace text
