// Charset detection and reading files by their charset.
#include "foundation/charset.h"

#include "foundation/text_conversion.h"
#include "platform/text/ansi_code_page.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A row's bytes are written to a file as they are; the file must then be detected as this charset
// and split into these lines. The lines are UTF-8 whatever the file's charset.
struct ByteCase {
    const char* name;
    std::string bytes;
    Charset charset;
    Lines lines;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of a dump of the
// struct's raw bytes.
void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

// Built value by value, so zero bytes stay in the string; a literal passed as a C string would end
// at the first one.
std::string lf_bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// 5000 bytes of UTF-8 whose bytes 4095 and 4096 form one character.
std::string lf_splitAtSampleEnd() { return std::string(4095, 'a') + "\xC3\xA9" + std::string(903, 'b'); }

// Without a mark, the position of the zero bytes tells the two UTF-16 orders apart. Bytes that are
// not valid UTF-8 make the file ANSI: the overlong E0 80 80 reads as three Windows-1252
// characters. A character cut by the end of the 4096-byte sample still counts as UTF-8 when the
// file goes on, but a lead byte that ends the whole file does not. A line feed ends a line, so
// "a\nb\n" gives two lines, and a carriage return is dropped only before a feed or at the end of
// the text.
std::vector<ByteCase> lf_byteCases() {
    return {
        {"Utf8Mark", lf_bytes({0xEF, 0xBB, 0xBF, 0x41}), Charset::utf8WithBom, {"A"}},
        {"Utf16LeMark", lf_bytes({0xFF, 0xFE, 0x41, 0x00}), Charset::unicode, {"A"}},
        {"Utf16BeMark", lf_bytes({0xFE, 0xFF, 0x00, 0x41}), Charset::unicodeBigEndian, {"A"}},
        {"Utf16LeNoMark", lf_bytes({0x41, 0x00, 0x42, 0x00}), Charset::unicode, {"AB"}},
        {"Utf16BeNoMark", lf_bytes({0x00, 0x41, 0x00, 0x42}), Charset::unicodeBigEndian, {"AB"}},
        {"Utf16LeTwoBytes", lf_bytes({0x41, 0x00}), Charset::unicode, {"A"}},
        {"Utf16LeNoMarkCrLf", lf_bytes({'a', 0, '\r', 0, '\n', 0, 'b', 0}), Charset::unicode, {"a", "b"}},
        {"Ascii", "abc", Charset::utf8WithoutBom, {"abc"}},
        {"Empty", "", Charset::utf8WithoutBom, {}},
        {"Latin1Byte", "\xE9", Charset::ansi, {"\xC3\xA9"}},
        {"Utf8Char", "\xC3\xA9", Charset::utf8WithoutBom, {"\xC3\xA9"}},
        {"Cp1252Text",
         "Caf\xE9\r\n\x80 \x93x\x94",
         Charset::ansi,
         {"Caf\xC3\xA9", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"}},
        {"Cp1252Unassigned", "x\x81", Charset::ansi, {"x\xC2\x81"}},
        {"OverlongE0", "a\xE0\x80\x80", Charset::ansi, {"a\xC3\xA0\xE2\x82\xAC\xE2\x82\xAC"}},
        {"ByteC0", "a\xC0z", Charset::ansi, {"a\xC3\x80z"}},
        {"ByteF5", "a\xF5z", Charset::ansi, {"a\xC3\xB5z"}},
        {"AboveUnicode", "\xF4\x90\x80\x80", Charset::ansi, {"\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"}},
        {"TruncatedAtEnd", "ab\xE2\x82", Charset::ansi, {"ab\xC3\xA2\xE2\x80\x9A"}},
        {"SplitAtSampleEnd", lf_splitAtSampleEnd(), Charset::utf8WithoutBom, {lf_splitAtSampleEnd()}},
        {"LeadByteEndsWholeSample",
         std::string(4095, 'a') + "\xC3",
         Charset::ansi,
         {std::string(4095, 'a') + "\xC3\x83"}},
        {"CrLf", "a\r\nb\r\nc\r\n", Charset::utf8WithoutBom, {"a", "b", "c"}},
        {"FinalFeedNoEmptyLine", "a\nb\n", Charset::utf8WithoutBom, {"a", "b"}},
        {"TwoFeedsEmptyLine", "a\n\nb", Charset::utf8WithoutBom, {"a", "", "b"}},
        {"OnlyFeed", "\n", Charset::utf8WithoutBom, {""}},
        {"LoneCrKeptCrAtEndDropped", "a\rb\r", Charset::utf8WithoutBom, {"a\rb"}},
    };
}

class CharsetBytes : public ::testing::TestWithParam<ByteCase> {};

// Covers detection and reading together: the detected charset, not the expected one, is handed to
// the reader.
TEST_P(CharsetBytes, DetectedAndReadAsExpected) {
    ScratchFolder folder;
    const ByteCase& c = GetParam();
    folder.write("file.txt", c.bytes);
    const auto file = folder.path() / "file.txt";
    // Compared by name, so a failure shows readable charsets instead of numbers.
    EXPECT_EQ(gf_charsetName(gf_detectCharset(file)), gf_charsetName(c.charset));
    // The old entry must be gone afterwards: the reader replaces the contents and does not append.
    // The row for the empty file depends on this most, as it expects no lines at all.
    Lines lines{"stale"};
    EXPECT_TRUE(gf_readLinesByCharset(gf_detectCharset(file), file, lines));
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Table, CharsetBytes, ::testing::ValuesIn(lf_byteCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// UTF-16 bytes of a UTF-8 text, in either order, with or without the mark.
std::string lf_utf16Bytes(const std::string& utf8, bool bigEndian, bool mark) {
    // On Windows a wchar_t is one UTF-16 unit, so each element below yields exactly two bytes.
    std::wstring units = utf8_to_wide(utf8);
    // The mark goes in as an ordinary unit and is put in the chosen byte order with the rest: FF
    // FE for little endian, FE FF for big endian.
    if (mark) units.insert(units.begin(), 0xFEFF);
    std::string bytes;
    for (const wchar_t u : units) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        // The euro sign 0x20AC becomes AC 20 in little endian and 20 AC in big endian.
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

TEST(CharsetFiles, OneTextInEveryEncodingReadsBackAsTheSameLines) {
    ScratchFolder folder;
    // The text is also written in the ANSI code page, so each character here must exist there as
    // well. The empty second line shows that blank lines survive in each encoding.
    const Lines sample = {"Z\xC3\xBCrich Tower \xE2\x80\x93 \xE2\x82\xAC 5", "", "\xC5\x92uvre", "last"};
    std::string utf8;
    // The last line gets its line end too; reading must not turn that into a fifth, empty line.
    for (const auto& line : sample) utf8 += line + "\r\n";
    const struct {
        const char* file;
        std::string bytes;
        Charset charset;
    } encodings[] = {
        {"ansi.txt", *text::gf_utf8ToAnsiStrict(utf8), Charset::ansi},
        {"utf8.txt", utf8, Charset::utf8WithoutBom},
        {"utf8bom.txt", "\xEF\xBB\xBF" + utf8, Charset::utf8WithBom},
        {"le.txt", lf_utf16Bytes(utf8, false, true), Charset::unicode},
        {"be.txt", lf_utf16Bytes(utf8, true, true), Charset::unicodeBigEndian},
        {"le-nomark.txt", lf_utf16Bytes(utf8, false, false), Charset::unicode},
        {"be-nomark.txt", lf_utf16Bytes(utf8, true, false), Charset::unicodeBigEndian},
    };
    // The file name is added to each check, since all the encodings share this one loop.
    for (const auto& e : encodings) {
        folder.write(e.file, e.bytes);
        const auto file = folder.path() / e.file;
        const Charset detected = gf_detectCharset(file);
        EXPECT_EQ(detected, e.charset) << e.file;
        Lines lines;
        EXPECT_TRUE(gf_readLinesByCharset(detected, file, lines)) << e.file;
        EXPECT_EQ(lines, sample) << e.file;
    }
    // Successful reads leave nothing in the log.
    EXPECT_EQ(folder.logBody(), "");
}

// The charset is given directly, so this tests the reader's own checks and not the detection.
TEST(CharsetFiles, UnreadableUtf16IsANoticeNotASuccess) {
    ScratchFolder folder;
    // After the mark come three bytes: one whole unit and half of another.
    folder.write("odd.txt", lf_bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}));
    // The unit D800 opens a surrogate pair, but 0041 follows, which cannot complete it.
    folder.write("surrogate.txt", lf_bytes({0xFF, 0xFE, 0x00, 0xD8, 0x41, 0x00}));
    Lines lines;
    EXPECT_FALSE(gf_readLinesByCharset(Charset::unicode, folder.path() / "odd.txt", lines));
    EXPECT_FALSE(gf_readLinesByCharset(Charset::unicode, folder.path() / "surrogate.txt", lines));
    // The readable "A" at the start of odd.txt is not handed out either: a failed read gives no
    // partial lines.
    EXPECT_TRUE(lines.empty());
    const std::string log = folder.logBody();
    EXPECT_NE(log.find("Read failed for '" + (folder.path() / "odd.txt").string() +
                       "': UTF-16 text with an odd number of bytes\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("surrogate.txt': wide_to_utf8: invalid UTF-16\n"), std::string::npos) << log;
}

TEST(CharsetFiles, MissingFileAndUnknownCharset) {
    ScratchFolder folder;
    const auto missing = folder.path() / "missing.txt";
    EXPECT_EQ(gf_detectCharset(missing), Charset::noneFound);
    // Filled beforehand to show that a failed read empties the list too.
    Lines lines{"stale"};
    EXPECT_FALSE(gf_readLinesByCharset(Charset::utf8WithoutBom, missing, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(folder.logBody(), "");  // a file that cannot be opened is the caller's to report

    // A second folder gives the next failure a log of its own, apart from the check above that
    // nothing was logged.
    ScratchFolder again;
    // The path is the same missing file, yet this time there is a log line: the unknown charset is
    // reported, not the file that cannot be opened.
    EXPECT_FALSE(gf_readLinesByCharset(Charset::noneFound, missing, lines));
    EXPECT_NE(again.logBody().find("Read failed for '" + missing.string() + "': file " + missing.string() +
                                   " has unknown charset: none_found"),
              std::string::npos);
}

// A folder opens as a stream here but reads as nothing, with an absurd size; it is no text file.
TEST(CharsetFiles, FolderIsAFileThatCannotBeOpened) {
    ScratchFolder folder;
    const auto sub = folder.path() / "aircraft.cfg";
    // The folder has the name of a text file, so only opening or reading it can show what it is.
    std::filesystem::create_directories(sub);
    EXPECT_EQ(gf_detectCharset(sub), Charset::noneFound);
    Lines lines{"stale"};
    // One read for each way of decoding, as none of them may take the folder for an empty file and
    // report success.
    EXPECT_FALSE(gf_readLinesByCharset(Charset::utf8WithoutBom, sub, lines));
    EXPECT_FALSE(gf_readLinesByCharset(Charset::unicode, sub, lines));
    EXPECT_FALSE(gf_readLinesByCharset(Charset::ansi, sub, lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(folder.logBody(), "");
}

TEST(CharsetNames, EveryValueHasItsNameAndOthersAreRefused) {
    // The order must match the numeric values of Charset, because the loop casts the index to the
    // enum.
    const Lines names = {"ANSI", "Unicode", "Unicode_big_endian", "UTF8_with_BOM", "UTF8_without_BOM", "none_found"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gf_charsetName(static_cast<Charset>(i)), names[static_cast<std::size_t>(i)]);
    // Caught by hand and not with EXPECT_THROW, so that the message can be checked too. The value
    // 6 is the first one past the six names.
    try {
        gf_charsetName(static_cast<Charset>(6));
        FAIL() << "no error for 6";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
}

}  // namespace
