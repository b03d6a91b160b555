// Strict UTF-8 <-> UTF-16 conversions.
#include "platform/text/utf16.h"

#include <cstdint>

namespace text {
namespace {

// Converts between UTF-8 and UTF-16 one code point at a time and throws on the first ill-formed
// sequence, so no partial result gets out. A single decoder serves both the conversion from UTF-8
// and the validity check, which therefore agree on what is acceptable. The templates let char16_t
// and wchar_t strings share the same surrogate handling. The failure marker lies far above
// U+10FFFF, so no decoded character can equal it.
constexpr char32_t noCodePoint = 0xFFFFFFFF;

// Decodes one code point at pos and advances pos; noCodePoint for an ill-formed sequence.
char32_t lf_decodeUtf8(std::string_view s, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t more = 0;
    char32_t cp = 0;
    // These bounds apply to the second byte only; narrowing them for certain leads refuses bad
    // forms before the value is built. E0 80 80 fails because 0x80 is below 0xA0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only encode values below 0x80, which would be
    // overlong.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return noCodePoint;
    }
    // The lead and its followers need more + 1 bytes: E2 with only one byte after it leaves 2 <= 2
    // and is refused, so the loop never reads past the end.
    if (s.size() - pos <= more) return noCodePoint;
    for (std::size_t i = 1; i <= more; ++i) {
        const unsigned char b = byte(pos + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return noCodePoint;
        // Each follower adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += more + 1;
    return cp;
}

// Picks the shortest form for the value, U+20AC giving E2 82 AC. It does not check the value, so
// callers must have ruled out lone surrogates.
void lf_appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

template <typename Unit>
std::basic_string<Unit> lf_toUtf16(std::string_view utf8) {
    std::basic_string<Unit> out;
    // An upper bound: no UTF-8 sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t cp = lf_decodeUtf8(utf8, pos);
        if (cp == noCodePoint) throw ConversionError("invalid UTF-8");
        if (cp < 0x10000) {
            out += static_cast<Unit>(cp);
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten bits 0xDE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<Unit>(0xD800 + (v >> 10));
            out += static_cast<Unit>(0xDC00 + (v & 0x3FF));
        }
    }
    return out;
}

template <typename Unit>
std::string lf_fromUtf16(std::basic_string_view<Unit> utf16) {
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(utf16[i]);
        // Possible only where wchar_t is wider than 16 bits; a negative wchar_t also lands here,
        // since the cast makes it a large number.
        if (unit > 0xFFFF) throw ConversionError("invalid UTF-16");
        if (unit >= 0xDC00 && unit <= 0xDFFF) throw ConversionError("invalid UTF-16");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == utf16.size()) throw ConversionError("invalid UTF-16");
            const auto next = static_cast<std::uint32_t>(utf16[i + 1]);
            if (next < 0xDC00 || next > 0xDFFF) throw ConversionError("invalid UTF-16");
            // The reverse of the split above: 0xD83D and 0xDE00 give 0x1F600. The extra increment
            // then skips the low half, which would otherwise be refused as unpaired.
            lf_appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            lf_appendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace

std::u16string gf_utf8ToUtf16(std::string_view utf8) { return lf_toUtf16<char16_t>(utf8); }
std::string gf_utf16ToUtf8(std::u16string_view utf16) { return lf_fromUtf16(utf16); }
std::wstring gf_utf8ToWide(std::string_view utf8) { return lf_toUtf16<wchar_t>(utf8); }
std::string gf_wideToUtf8(std::wstring_view wide) { return lf_fromUtf16(wide); }

// Relies on the decoder moving pos forward on each success; empty input is valid.
bool gf_isValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (lf_decodeUtf8(bytes, pos) == noCodePoint) return false;
    }
    return true;
}

}  // namespace text
