// Conversions between the program's UTF-8 texts, UTF-16 and the ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Empty in, empty out. Invalid input (an unpaired surrogate) raises std::runtime_error
// "wide_to_utf8: invalid UTF-16"; nothing is replaced.
std::string wide_to_utf8(std::wstring_view wide);
// Invalid UTF-8 raises std::runtime_error "utf8_to_wide: invalid UTF-8".
std::wstring utf8_to_wide(std::string_view utf8);
// The path's text for log lines and messages; raises like wide_to_utf8.
std::string path_to_utf8(const std::filesystem::path& path);
// The text read in the ANSI code page, strictly first and leniently when that refuses it.
std::string gf_ansiToUtf8(std::string_view ansi);
