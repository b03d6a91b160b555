// Windows-1252 table and conversions.
#include "platform/text/ansi_code_page.h"

#include "platform/text/utf16.h"

#include <array>

namespace text {
namespace {

// Converts text between Windows-1252 bytes and UTF-8, with UTF-16 as the step between. One table
// covers the 32 bytes where the code page departs from Latin-1; reading indexes it and writing
// searches it. The strict functions give up on the first character without a counterpart, while
// the lenient ones put something in its place and go on. Zero marks a gap in the table, which
// cannot clash with a real entry because U+0000 is handled as ASCII before the table is consulted.
constexpr char32_t unassignedCodePoint = 0;

// 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> highControls = {
    0x20AC,
    unassignedCodePoint,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    unassignedCodePoint,
    0x017D,
    unassignedCodePoint,
    unassignedCodePoint,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    unassignedCodePoint,
    0x017E,
    0x0178,
};

// Code points equal to their byte return at once, and the rest are searched in the table, whose
// index gives the byte: U+20AC is entry 0 and becomes 0x80, U+0178 is entry 31 and becomes 0x9F.
// The result is empty for code points found in neither place.
std::optional<unsigned char> lf_ansiByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < highControls.size(); ++i) {
        if (highControls[i] != unassignedCodePoint && highControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

template <bool Lenient>
std::optional<std::string> lf_fromUtf8(std::string_view utf8) {
    if constexpr (Lenient) {
        // Convert piece by piece so that one bad byte costs one '?', not the whole text.
        std::string out;
        std::size_t pos = 0;
        while (pos < utf8.size()) {
            std::size_t len = 1;
            const auto lead = static_cast<unsigned char>(utf8[pos]);
            // The lead byte only suggests a length; the validity check below decides. Near the end
            // of the text substr returns a shorter piece, which then fails that check.
            if (lead >= 0xF0)
                len = 4;
            else if (lead >= 0xE0)
                len = 3;
            else if (lead >= 0xC0)
                len = 2;
            const std::string_view piece = utf8.substr(pos, len);
            if (len > 1 && gf_isValidUtf8(piece)) {
                const std::u16string units = gf_utf8ToUtf16(piece);
                // A valid piece holds exactly one code point, so two units mean a surrogate pair.
                // The code page has nothing above U+FFFF, so 0x10000 can stand for all of them and
                // ends as '?'.
                const char32_t cp = units.size() == 1 ? units[0] : 0x10000;
                if (const auto byte = lf_ansiByte(cp))
                    out += static_cast<char>(*byte);
                else if (cp >= 0x80 && cp <= 0x9F)
                    out += static_cast<char>(cp);
                else
                    out += '?';
                pos += len;
            } else {
                out += lead < 0x80 ? static_cast<char>(lead) : '?';
                ++pos;
            }
        }
        return out;
    } else {
        std::u16string wide;
        try {
            wide = gf_utf8ToUtf16(utf8);
        } catch (const ConversionError&) {
            return std::nullopt;
        }
        std::string out;
        out.reserve(wide.size());
        for (const char16_t unit : wide) {
            const auto byte = lf_ansiByte(unit);  // a surrogate never maps
            if (!byte) return std::nullopt;
            out += static_cast<char>(*byte);
        }
        return out;
    }
}

}  // namespace

// Subtracting 0x80 gives the table index: byte 0x85 reads entry 5, U+2026. Bytes outside 0x80 to
// 0x9F are their own code points.
std::optional<char32_t> gf_ansiCodePoint(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) return byte;
    const char32_t cp = highControls[byte - 0x80];
    if (cp == unassignedCodePoint) return std::nullopt;
    return cp;
}

std::optional<std::string> gf_ansiToUtf8Strict(std::string_view ansi) {
    std::u16string wide;
    wide.reserve(ansi.size());
    for (const char c : ansi) {
        const auto cp = gf_ansiCodePoint(static_cast<unsigned char>(c));
        if (!cp) return std::nullopt;
        // The cast loses nothing: table entries and Latin-1 values lie below the surrogate range,
        // so each byte makes one valid unit and the final conversion has nothing to refuse.
        wide += static_cast<char16_t>(*cp);
    }
    return gf_utf16ToUtf8(wide);
}

std::string gf_ansiToUtf8Lenient(std::string_view ansi) {
    std::u16string wide;
    wide.reserve(ansi.size());
    for (const char c : ansi) {
        const auto byte = static_cast<unsigned char>(c);
        wide += static_cast<char16_t>(gf_ansiCodePoint(byte).value_or(byte));
    }
    return gf_utf16ToUtf8(wide);
}

std::optional<std::string> gf_utf8ToAnsiStrict(std::string_view utf8) { return lf_fromUtf8<false>(utf8); }
// The lenient branch returns a string on every path, so there is always a value to dereference.
std::string gf_utf8ToAnsiLenient(std::string_view utf8) { return *lf_fromUtf8<true>(utf8); }

}  // namespace text
