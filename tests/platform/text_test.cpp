// UTF-8 / UTF-16 conversions and the Windows-1252 code page.
#include "platform/text/ansi_code_page.h"
#include "platform/text/path_text.h"
#include "platform/text/utf16.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <string>

namespace {

// Converts texts between UTF-8, UTF-16, wide strings and Windows-1252 and compares them with
// hand-written units or with iconv. Malformed Unicode must end in ConversionError, not in a
// substitute character. The code page functions come in pairs: the strict one gives no value for
// what it cannot map, the lenient one always yields a text.
TEST(Utf16Conversion, RoundTripsEveryPlane) {
    const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9B\xA9";  // A, e acute, euro, a plane
    const std::u16string utf16 = text::gf_utf8ToUtf16(utf8);
    // The last character, U+1F6E9, needs a pair: less 0x10000 it is 0xF6E9, whose upper bits 0x3D
    // give 0xD83D and whose lower ten bits 0x2E9 give 0xDEE9.
    EXPECT_EQ(utf16, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83D, 0xDEE9}));
    EXPECT_EQ(text::gf_utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(text::gf_wideToUtf8(text::gf_utf8ToWide(utf8)), utf8);
    EXPECT_EQ(text::gf_utf8ToWide(utf8).size(), 5u);  // UTF-16 units, not code points
    EXPECT_TRUE(text::gf_utf8ToUtf16("").empty());
    EXPECT_TRUE(text::gf_utf16ToUtf8(u"").empty());
}

TEST(Utf16Conversion, RefusesUnpairedSurrogates) {
    // In order: a high half alone, a low half alone, a high half followed by a letter, and a pair
    // the wrong way round.
    const std::u16string cases[] = {
        {0xD800},
        {0xDC00},
        {u'a', 0xD83D, u'b'},
        {0xDEE9, 0xD83D},
    };
    for (const auto& units : cases) EXPECT_THROW(text::gf_utf16ToUtf8(units), text::ConversionError);
    // A 32-bit wchar_t could hold this code point in one unit, but wide strings here carry UTF-16
    // units, so anything above 0xFFFF is refused.
    EXPECT_THROW(text::gf_wideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F6E9))), text::ConversionError);
}

TEST(Utf16Conversion, RefusesInvalidUtf8) {
    const char* cases[] = {
        "\x80",              // lone continuation byte
        "\xC0\xAF",          // overlong slash
        "\xE0\x80\x80",      // overlong NUL
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // lead byte never used
        "\xC3",              // truncated
        "ab\xE2\x82",        // truncated at the end
        "\xC3(",             // bad continuation
    };
    for (const char* bytes : cases) {
        EXPECT_THROW(text::gf_utf8ToUtf16(bytes), text::ConversionError) << bytes;
        EXPECT_FALSE(text::gf_isValidUtf8(bytes));
    }
    // This is U+10FFFF, the last code point, just below the refused F4 90 80 80.
    EXPECT_TRUE(text::gf_isValidUtf8("\xF4\x8F\xBF\xBF"));
}

TEST(Utf16Conversion, PathsConvertThroughUtf16) {
    const std::filesystem::path path = "/tmp/Caf\xC3\xA9/x.cfg";
    EXPECT_EQ(text::gf_pathFromWide(text::gf_pathToWide(path)), path);
    // A POSIX path may hold any bytes; 0xE9 opens a three-byte sequence that never comes, so the
    // conversion throws instead of altering the name.
    EXPECT_THROW(text::gf_pathToWide(std::filesystem::path("/tmp/\xE9")), text::ConversionError);
}

// glibc's CP1252 is the reference: every byte maps to the same code point, or both refuse it.
TEST(AnsiCodePage, MatchesIconvForEveryByte) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int refused = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        unsigned char out[8] = {};
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        // With null pointers iconv returns to its initial state, so a refused byte cannot affect
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const auto ours = text::gf_ansiCodePoint(static_cast<unsigned char>(b));
        if (r == static_cast<std::size_t>(-1)) {
            EXPECT_FALSE(ours.has_value()) << "byte " << b;
            ++refused;
        } else {
            // Putting the four bytes together by hand follows the LE in the encoding's name and
            // does not depend on the host's byte order.
            const char32_t theirs = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
            ASSERT_TRUE(ours.has_value()) << "byte " << b;
            EXPECT_EQ(*ours, theirs) << "byte " << b;
        }
    }
    iconv_close(cd);
    EXPECT_EQ(refused, 5);
}

TEST(AnsiCodePage, StrictRefusesUnassignedBytesLenientKeepsThem) {
    for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string ansi = {'x', static_cast<char>(b)};
        EXPECT_FALSE(text::gf_ansiToUtf8Strict(ansi).has_value());
        // The lenient way turns the byte into the code point of the same number, so 0x81 becomes
        // U+0081.
        EXPECT_EQ(text::gf_ansiToUtf8Lenient(ansi), "x" + text::gf_utf16ToUtf8(std::u16string(1, b)));
    }
    EXPECT_EQ(text::gf_ansiToUtf8Strict("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(text::gf_ansiToUtf8Strict(""), "");
}

TEST(AnsiCodePage, Utf8ToAnsiMapsBackAndMarksWhatIsMissing) {
    EXPECT_EQ(text::gf_utf8ToAnsiStrict("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    EXPECT_FALSE(text::gf_utf8ToAnsiStrict("\xE2\x9C\x88").has_value());  // U+2708 is not in the page
    EXPECT_FALSE(text::gf_utf8ToAnsiStrict("\xC2\x81").has_value());
    // The three bytes of U+2708 become a single question mark, U+0081 goes back to byte 0x81, and
    // the invalid 0xFF becomes a question mark too.
    EXPECT_EQ(text::gf_utf8ToAnsiLenient("a\xE2\x9C\x88z\xC2\x81\xFF"), "a?z\x81?");
    // Lenient both ways must lose nothing, even for the five unassigned bytes, which travel as
    // code points of their own number.
    for (int b = 1; b < 256; ++b) {
        const std::string ansi(1, static_cast<char>(b));
        EXPECT_EQ(text::gf_utf8ToAnsiLenient(text::gf_ansiToUtf8Lenient(ansi)), ansi) << b;
    }
}

}  // namespace
