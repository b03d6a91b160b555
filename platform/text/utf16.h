// Strict conversions between UTF-8 and UTF-16, the two encodings the program's texts move between.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

// Raised for an unpaired surrogate, an invalid or overlong UTF-8 sequence, or a code point
// outside Unicode: the conversions refuse such input instead of replacing it.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::u16string gf_utf8ToUtf16(std::string_view utf8);
std::string gf_utf16ToUtf8(std::u16string_view utf16);

// Wide strings hold UTF-16 code units, one per wchar_t, as they do on Windows; a unit above
// 0xFFFF is as invalid as an unpaired surrogate.
std::wstring gf_utf8ToWide(std::string_view utf8);
std::string gf_wideToUtf8(std::wstring_view wide);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool gf_isValidUtf8(std::string_view bytes);

}  // namespace text
