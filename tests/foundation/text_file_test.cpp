// Text conversions with their error texts, reading text files whole, and writing them.
#include "foundation/text_file.h"

#include "foundation/text_conversion.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

using Lines = std::vector<std::string>;

// Only std::runtime_error is turned into text; another exception type leaves this function and
// fails the test. A call that does not throw gives "no error", which matches none of the expected
// texts.
template <typename Call>
std::string lf_errorText(Call&& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(TextConversion, RefusesInvalidInputWithItsOwnTexts) {
    EXPECT_EQ(wide_to_utf8(L""), "");
    EXPECT_EQ(utf8_to_wide(""), L"");
    EXPECT_EQ(wide_to_utf8(utf8_to_wide("Z\xC3\xBCrich \xE2\x9C\x88")), "Z\xC3\xBCrich \xE2\x9C\x88");
    EXPECT_EQ(lf_errorText([] { wide_to_utf8(std::wstring(1, wchar_t{0xD800})); }), "wide_to_utf8: invalid UTF-16");
    EXPECT_EQ(lf_errorText([] { utf8_to_wide("a\xC3"); }), "utf8_to_wide: invalid UTF-8");
    EXPECT_EQ(path_to_utf8(std::filesystem::path("docs") / "Manual.pdf"), "docs/Manual.pdf");
    // A path is turned into wide text on its way to UTF-8, so a bad byte in it is reported under
    // the name of wide_to_utf8.
    EXPECT_EQ(lf_errorText([] { path_to_utf8("bad\xFF"); }), "wide_to_utf8: invalid UTF-16");
}

TEST(TextConversion, AnsiTextIsReadStrictlyThenLeniently) {
    // As in Windows-1252, byte 0x80 is the euro sign, U+20AC, which takes three bytes in UTF-8.
    // Byte 0x81 has no character there, so the next case needs the lenient reading, which gives
    // U+0081.
    EXPECT_EQ(gf_ansiToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(gf_ansiToUtf8("\x81\xE9"), "\xC2\x81\xC3\xA9");
    EXPECT_EQ(gf_ansiToUtf8(""), "");
}

TEST(TextFile, ReadAllGivesUtf8LinesOrOpenFailed) {
    ScratchFolder folder;
    // One text covers the byte order mark, both kinds of line end, an empty line in the middle and
    // a last line without an end.
    folder.write("list.txt", "\xEF\xBB\xBFone\r\ntwo\n\nthree");
    // The old entry has to go whether the read succeeds or fails; the missing file below starts
    // with one for the same reason.
    TextFile file{folder.path() / "list.txt", {"stale"}};
    const TextFileLines read = file.readAll(16);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(Lines(read.lines.begin(), read.lines.end()), (Lines{"one", "two", "", "three"}));
    EXPECT_GE(file.lines.capacity(), 16u);

    TextFile missing{folder.path() / "missing.txt", {"stale"}};
    const TextFileLines failed = missing.readAll(4);
    EXPECT_EQ(failed.error, "open_failed");
    EXPECT_TRUE(missing.lines.empty());
}

TEST(TextFile, FolderReadsAsOpenFailed) {
    ScratchFolder folder;
    // On some platforms a folder opens like a file and only the read fails, so this takes another
    // path than a missing file.
    std::filesystem::create_directories(folder.path() / "list.txt");
    TextFile file{folder.path() / "list.txt", {"stale"}};
    TextFileLines read{};
    EXPECT_NO_THROW(read = file.readAll(4));
    EXPECT_EQ(read.error, "open_failed");
    EXPECT_TRUE(file.lines.empty());
}

TEST(TextFile, StreamReadersAppend) {
    Lines lines{"kept"};
    std::istringstream utf8("a\r\nb");
    gf_readStreamLines(utf8, lines);
    std::istringstream empty("");
    // An empty stream adds nothing, not even an empty line.
    gf_readStreamLines(empty, lines);
    // The length 6 is given because the text holds zero bytes. The literal is split so that the
    // "c" is not taken as part of the escape \x00. Read in the order passed in, the bytes 00 63
    // would be U+6300 instead of "c".
    std::istringstream utf16(
        std::string("\xFE\xFF\x00"
                    "c\x00\n",
                    6));
    gf_readUtf16Lines(utf16, lines, Utf16Order::littleEndian);  // the mark overrides the order
    EXPECT_EQ(lines, (Lines{"kept", "a", "b", "c"}));
}

TEST(TextFile, WritersReplaceTheFileWithLineFeedsOnly) {
    ScratchFolder folder;
    const auto file = folder.path() / "out.txt";
    // The old content is longer than the new, so a tail left behind would show.
    folder.write("out.txt", "old content that is longer\r\n");
    EXPECT_TRUE(gf_writeLines({"a", "", "b\xC3\xA9"}, file));
    EXPECT_EQ(ScratchFolder::read(file), "a\n\nb\xC3\xA9\n");
    EXPECT_TRUE(gf_writeTextFile("x", file));
    EXPECT_EQ(ScratchFolder::read(file), "x\n");
    // Each line gets its own line feed, so no lines give an empty file rather than a single line
    // feed.
    EXPECT_TRUE(gf_writeLines({}, file));
    EXPECT_EQ(ScratchFolder::read(file), "");

    // Missing parent folders are not created, and a folder as the target fails as well. Both come
    // back as false, not as an exception.
    EXPECT_FALSE(gf_writeLines({"a"}, folder.path() / "no" / "such" / "folder.txt"));
    EXPECT_FALSE(gf_writeTextFile("a", folder.path()));
}

// /dev/full opens but refuses every byte, as a full disk does.
TEST(TextFile, WritersReportAFullDisk) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // So short a text can sit in the stream's buffer until it is flushed, so the result has to
    // include the outcome of that flush.
    EXPECT_FALSE(gf_writeLines({"a", "b"}, "/dev/full"));
    EXPECT_FALSE(gf_writeTextFile("a", "/dev/full"));
}

}  // namespace
