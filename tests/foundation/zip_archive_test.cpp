// The zip archive wrapper: archives written and read back entry by entry, pieces of an entry,
// and the errors of missing, foreign and damaged archives and of misuse.
#include "foundation/zip_archive.h"

#include "support/pattern_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

using testing_support::patternBytes;

// Archives are written into a temporary folder, opened again with a second object, listed, and
// read through a sink that receives the bytes piece by piece. Calls follow one order: open for one
// mode, add or list and read, then close. A call returns an empty optional on success and a text
// on failure, which is why the checks compare with nullopt. The later tests damage the bytes,
// refuse them in the sink or break the order of calls, and check that an old archive stays until a
// new one is closed.
class ZipArchiveTest : public ::testing::Test {
protected:
    // The archive gets the same name on each call, so a second call within a test replaces the
    // first. The checks are EXPECT because a gtest ASSERT returns without a value and cannot be
    // used in a function that returns one.
    fs::path write(const std::vector<std::pair<std::string, std::string>>& entries) {
        const fs::path path = folder.path() / "made.zip";
        ZipArchive zip;
        EXPECT_EQ(zip.open(path, ZipMode::write), std::nullopt);
        for (const auto& [name, bytes] : entries) EXPECT_EQ(zip.addBuffer(name, bytes), std::nullopt);
        EXPECT_EQ(zip.close(), std::nullopt);
        return path;
    }

    testing_support::TempFolder folder;
};

TEST_F(ZipArchiveTest, WrittenEntriesReadBackWholeInPiecesOfAtMostTheChunkSize) {
    // Two full chunks and 17 bytes force at least three pieces, so both a full piece and a short
    // rest must be handled.
    const std::string large = patternBytes(zipReadChunkBytes * 2 + 17);
    const fs::path path = write({{"first.txt", "one"}, {"empty", ""}, {"dir/large.bin", large}});

    ZipArchive zip;
    ASSERT_EQ(zip.open(path, ZipMode::read), std::nullopt);
    std::vector<ZipEntry> entries;
    ASSERT_EQ(zip.listEntries(entries), std::nullopt);
    // The index follows the order of adding, and the size is that of the unpacked bytes.
    EXPECT_EQ(entries,
              (std::vector<ZipEntry>{{0, "first.txt", 3}, {1, "empty", 0}, {2, "dir/large.bin", large.size()}}));

    std::vector<std::string> contents;
    std::size_t largestPiece = 0;
    std::size_t pieces = 0;
    for (const ZipEntry& entry : entries) {
        std::string content;
        EXPECT_EQ(zip.readEntry(entry,
                                [&](std::string_view piece) {
                                    largestPiece = std::max(largestPiece, piece.size());
                                    ++pieces;
                                    content += piece;
                                    return true;
                                }),
                  std::nullopt);
        contents.push_back(content);
    }
    EXPECT_EQ(contents, (std::vector<std::string>{"one", "", large}));
    EXPECT_EQ(largestPiece, zipReadChunkBytes);
    // At least three pieces come from the large entry and one from "first.txt". The empty entry
    // may give none, so it is not counted on.
    EXPECT_GE(pieces, 4u);
    EXPECT_EQ(zip.close(), std::nullopt);
    EXPECT_FALSE(zip.isOpen());
}

// The fastest level still packs: a repetitive text takes far less room than its bytes, and reads
// back whole.
TEST_F(ZipArchiveTest, FastCompressionPacksAndReadsBack) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "<parkpos id=\"g" + std::to_string(i) + "\" radius=\"20.0\" type=\"8\"/>\n";
    const fs::path path = folder.path() / "fast.zip";
    ZipArchive writing;
    ASSERT_EQ(writing.open(path, ZipMode::write), std::nullopt);
    EXPECT_EQ(writing.addBuffer("EHRD.xml", text, ZipCompression::fast), std::nullopt);
    ASSERT_EQ(writing.close(), std::nullopt);
    // The ids differ from line to line, so the text is repetitive but not constant; staying below
    // a quarter of its size rules out bytes that were merely stored.
    EXPECT_LT(fs::file_size(path), text.size() / 4);

    ZipArchive reading;
    ASSERT_EQ(reading.open(path, ZipMode::read), std::nullopt);
    std::vector<ZipEntry> entries;
    ASSERT_EQ(reading.listEntries(entries), std::nullopt);
    ASSERT_EQ(entries.size(), 1u);
    std::string content;
    EXPECT_EQ(reading.readEntry(entries[0],
                                [&](std::string_view piece) {
                                    content += piece;
                                    return true;
                                }),
              std::nullopt);
    EXPECT_EQ(content, text);
}

TEST_F(ZipArchiveTest, NamesAreKeptAsStoredEvenWhenTheyLookLikePaths) {
    const fs::path path = write({{"../up.exe", "a"}, {"/root.exe", "b"}, {"sub\\back.exe", "c"}});
    ZipArchive zip;
    ASSERT_EQ(zip.open(path, ZipMode::read), std::nullopt);
    std::vector<ZipEntry> entries;
    ASSERT_EQ(zip.listEntries(entries), std::nullopt);
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"../up.exe", "/root.exe", "sub\\back.exe"}));
    // Listing must not write anything to disk. The names come back unchanged, so code that
    // extracts entries has to check them itself before using them as paths.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "up.exe"));
}

TEST_F(ZipArchiveTest, ArchivesThatCannotBeOpenedSayWhy) {
    ZipArchive zip;
    EXPECT_NE(zip.open(folder.path() / "missing.zip", ZipMode::read), std::nullopt);
    writeFile(folder.path() / "text.zip", "this is no zip archive at all");
    EXPECT_NE(zip.open(folder.path() / "text.zip", ZipMode::read), std::nullopt);
    // A zip cut short loses its directory.
    const std::string whole = readFile(write({{"a", patternBytes(4000)}}));
    // The closing record of a zip directory is at least 22 bytes long, so cutting 30 removes it
    // from this archive together with the last bytes of the directory before it.
    writeFile(folder.path() / "cut.zip", whole.substr(0, whole.size() - 30));
    EXPECT_NE(zip.open(folder.path() / "cut.zip", ZipMode::read), std::nullopt);
    EXPECT_FALSE(zip.isOpen());
}

TEST_F(ZipArchiveTest, DamagedEntryFailsItsRead) {
    std::string bytes = readFile(write({{"data.bin", patternBytes(50000)}}));
    // Reads a 16-bit number stored low byte first. The casts to unsigned char keep bytes above
    // 0x7F from being extended with their sign.
    const auto field = [&](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    };
    // A local file header has 30 fixed bytes, with the name length at offset 26 and the extra
    // field's length at 28; the packed data follows both. With the 8 letters of "data.bin" and no
    // extra field, the changed byte would be at 30 + 8 + 0 + 200 = 238. XOR with a value other
    // than zero is sure to change it.
    bytes[30 + field(26) + field(28) + 200] ^= 0x55;
    writeFile(folder.path() / "damaged.zip", bytes);

    ZipArchive zip;
    // The directory at the end is untouched, so opening and listing still succeed and the damage
    // shows up when the entry is read.
    ASSERT_EQ(zip.open(folder.path() / "damaged.zip", ZipMode::read), std::nullopt);
    std::vector<ZipEntry> entries;
    ASSERT_EQ(zip.listEntries(entries), std::nullopt);
    ASSERT_EQ(entries.size(), 1u);
    const ZipError error = zip.readEntry(entries[0], [](std::string_view) { return true; });
    ASSERT_NE(error, std::nullopt);
    EXPECT_TRUE(error->starts_with("data.bin: ")) << *error;
}

TEST_F(ZipArchiveTest, SinkThatRefusesEndsTheRead) {
    const fs::path path = write({{"a", "abc"}});
    ZipArchive zip;
    ASSERT_EQ(zip.open(path, ZipMode::read), std::nullopt);
    std::vector<ZipEntry> entries;
    ASSERT_EQ(zip.listEntries(entries), std::nullopt);
    // A sink that returns false turns the read into an error naming the entry, so a failed write
    // at the receiver cannot pass for a complete read.
    EXPECT_EQ(zip.readEntry(entries[0], [](std::string_view) { return false; }),
              std::optional<std::string>("a: the bytes could not be taken"));
}

TEST_F(ZipArchiveTest, MisuseIsRefused) {
    const fs::path path = write({{"a", "abc"}});
    ZipArchive reading;
    ASSERT_EQ(reading.open(path, ZipMode::read), std::nullopt);
    EXPECT_EQ(reading.open(path, ZipMode::read), std::optional<std::string>("an archive is open already"));
    // The refused second open has left the first archive in place, since the message still says
    // that it is open for reading.
    EXPECT_EQ(reading.addBuffer("b", "x"), std::optional<std::string>("the archive is open for reading"));

    ZipArchive writing;
    ASSERT_EQ(writing.open(folder.path() / "new.zip", ZipMode::write), std::nullopt);
    EXPECT_EQ(writing.addBuffer("same", "1"), std::nullopt);
    // A second entry of the same name is refused, but the archive stays usable: it closes without
    // an error, and the list below holds the first entry with its single byte.
    EXPECT_NE(writing.addBuffer("same", "2"), std::nullopt);
    EXPECT_EQ(writing.close(), std::nullopt);
    ZipArchive check;
    ASSERT_EQ(check.open(folder.path() / "new.zip", ZipMode::read), std::nullopt);
    std::vector<ZipEntry> entries;
    ASSERT_EQ(check.listEntries(entries), std::nullopt);
    EXPECT_EQ(entries, (std::vector<ZipEntry>{{0, "same", 1}}));

    ZipArchive closed;
    // The entry comes from another archive, yet the message is about the closed state, so that is
    // what the caller learns.
    EXPECT_EQ(closed.readEntry(entries[0], [](std::string_view) { return true; }),
              std::optional<std::string>("no archive is open"));
    EXPECT_EQ(closed.addBuffer("a", "b"), std::optional<std::string>("no archive is open"));
}

TEST_F(ZipArchiveTest, WritingReplacesAnOldArchiveOnlyWhenItCloses) {
    const fs::path path = write({{"old", "old"}});
    const std::string before = readFile(path);
    {
        ZipArchive zip;
        ASSERT_EQ(zip.open(path, ZipMode::write), std::nullopt);
        EXPECT_EQ(zip.addBuffer("new", "new"), std::nullopt);
        // The new entry is not visible in the file before close, so a reader of the old archive is
        // not disturbed while the new one is being built.
        EXPECT_EQ(readFile(path), before);
    }  // destroyed unclosed: discarded
    EXPECT_EQ(readFile(path), before);

    ZipArchive intoMissingFolder;
    // Opening for writing does not notice the missing folder, and neither does adding. The failure
    // comes out of close, so its result must be checked before the archive is taken as written.
    ASSERT_EQ(intoMissingFolder.open(folder.path() / "missing" / "a.zip", ZipMode::write), std::nullopt);
    EXPECT_EQ(intoMissingFolder.addBuffer("a", "a"), std::nullopt);
    EXPECT_NE(intoMissingFolder.close(), std::nullopt);
    // A failed close still ends the session, so the object does not stay open with entries that
    // could not be written.
    EXPECT_FALSE(intoMissingFolder.isOpen());
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

}  // namespace
