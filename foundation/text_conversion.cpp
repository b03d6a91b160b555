// UTF-8 / UTF-16 / ANSI conversions with the program's error texts.
#include "foundation/text_conversion.h"

#include "platform/text/ansi_code_page.h"
#include "platform/text/path_text.h"
#include "platform/text/utf16.h"

#include <stdexcept>

// Wraps the platform conversions so that invalid input leaves as std::runtime_error with a fixed
// text instead of the platform's ConversionError. A path goes to UTF-16 first and then through the
// wide conversion, while ANSI text falls back to a lenient reading.
std::string wide_to_utf8(std::wstring_view wide) {
    try {
        return text::gf_wideToUtf8(wide);
    } catch (const text::ConversionError&) {
        throw std::runtime_error("wide_to_utf8: invalid UTF-16");
    }
}

std::wstring utf8_to_wide(std::string_view utf8) {
    try {
        return text::gf_utf8ToWide(utf8);
    } catch (const text::ConversionError&) {
        throw std::runtime_error("utf8_to_wide: invalid UTF-8");
    }
}

std::string path_to_utf8(const std::filesystem::path& path) {
    std::wstring wide;
    try {
        wide = text::gf_pathToWide(path);
    } catch (const text::ConversionError&) {
        // The same text as wide_to_utf8 raises, so callers see one message whichever step fails.
        throw std::runtime_error("wide_to_utf8: invalid UTF-16");
    }
    return wide_to_utf8(wide);
}

std::string gf_ansiToUtf8(std::string_view ansi) {
    if (auto strict = text::gf_ansiToUtf8Strict(ansi)) return std::move(*strict);
    return text::gf_ansiToUtf8Lenient(ansi);
}
