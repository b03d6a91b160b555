// The system's ANSI code page, Windows-1252, to and from UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The Unicode code point of one Windows-1252 byte; nullopt for the five bytes the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<char32_t> gf_ansiCodePoint(unsigned char byte);

// Strict: nullopt when the text holds an unassigned byte.
std::optional<std::string> gf_ansiToUtf8Strict(std::string_view ansi);
// Lenient, as Windows does without its error flag: an unassigned byte becomes the C1 control
// of the same value (0x81 -> U+0081).
std::string gf_ansiToUtf8Lenient(std::string_view ansi);

// UTF-8 to Windows-1252. Strict: nullopt when the text is not valid UTF-8 or holds a character
// the code page lacks. Lenient: such characters (and each invalid byte) become '?', and the
// five C1 controls map back to their bytes.
std::optional<std::string> gf_utf8ToAnsiStrict(std::string_view utf8);
std::string gf_utf8ToAnsiLenient(std::string_view utf8);

}  // namespace text
