// Encrypted data files: round trips of the container, every broken form refused without a plain
// file left, the key setting, and removing plain files.
#include "aircraftdata/data_file_decrypt.h"

#include "aircraftdata/data_file_key.h"
#include "platform/process/file_size_limit.h"
#include "support/scratch_folder.h"
#include "tools/datakit/secret_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A message of the given length whose bytes differ from chunk to chunk.
std::string lf_message(std::size_t length) {
    std::string text(length, '\0');
    // The term i / 4096 shifts the pattern by one letter per chunk. Byte 0 is 'A' and byte 4096 is
    // (28672 + 1) % 26 = 21, a 'V', so swapped or repeated chunks would show in the comparison.
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
    return text;
}

class DataFileDecryptTest : public ::testing::Test {
protected:
    // The key setting is shared by the whole process, so a key set by one test would make later
    // tests fail to open their files.
    void TearDown() override { gf_resetDataFileKey(); }

    // Writes the message, encrypts it into "data.enc" with the tool, and gives its path.
    fs::path encrypt(const std::string& message, const StreamDamage& damage = {},
                     const DataFileKey& key = defaultDataFileKey) {
        // The source has a name of its own, so a data.xml in the folder comes only from a
        // decryption or from a test that puts it there.
        folder.write("data.source", message);
        const fs::path enc = folder.path() / "data.enc";
        const auto error = gf_encryptFile(folder.path() / "data.source", enc, key, damage);
        EXPECT_FALSE(error.has_value()) << *error;
        return enc;
    }
    fs::path plainPath() const { return folder.path() / "data.xml"; }

    ScratchFolder folder;
};

// A message length that lies on or near a border of the 4096-byte chunks.
struct RoundTrip {
    const char* name;
    std::size_t length;
};

class DataFileRoundTripTest : public DataFileDecryptTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(DataFileRoundTripTest, DecryptsToTheOriginalBytes) {
    const std::string message = lf_message(GetParam().length);
    const fs::path enc = encrypt(message);
    // Stops here on failure, since comparing a missing plain file would add nothing.
    ASSERT_TRUE(gf_streamDecrypt(enc, plainPath()));
    EXPECT_EQ(ScratchFolder::read(plainPath()), message);
    // Failures are logged with the word exception, so its absence shows that a good file leaves no
    // such line.
    EXPECT_THAT(folder.logBody(), Not(HasSubstr("exception")));
}

// Full chunks matter because the reader cannot tell from the size alone that the last one was
// reached; 4096 and 4097 sit on either side of that border.
INSTANTIATE_TEST_SUITE_P(Lengths, DataFileRoundTripTest,
                         ::testing::Values(RoundTrip{"EmptyMessage", 0}, RoundTrip{"OneByte", 1},
                                           RoundTrip{"ExactlyOneChunk", 4096}, RoundTrip{"OneByteMore", 4097},
                                           RoundTrip{"MultiChunk", 3 * 4096 + 5},
                                           RoundTrip{"ExactlyThreeChunks", 3 * 4096}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two full chunks and a short third: 24 + 4113 + 4113 + 117 bytes.
constexpr std::size_t brokenLength = 2 * 4096 + 100;
// Offset just behind the first chunk, 4137. Twice this value is 8274, which lies 24 bytes inside
// the third chunk, as that one runs from 8250 to 8367.
constexpr std::uint64_t chunkEnd = 24 + 4113;

// One kind of damage and the reason it must be logged with. The length can be overridden where a
// case depends on how full the last chunk is.
struct BrokenForm {
    const char* name;
    StreamDamage damage;
    bool otherKey;
    const char* logged;
    std::size_t length = brokenLength;
};

class DataFileBrokenTest : public DataFileDecryptTest, public ::testing::WithParamInterface<BrokenForm> {};

TEST_P(DataFileBrokenTest, FailsWithItsLogLineAndLeavesNoPlainFile) {
    const BrokenForm& form = GetParam();
    DataFileKey other = defaultDataFileKey;
    // One changed bit in the key is enough to make the whole file unreadable.
    other[5] ^= 0x40;
    const fs::path enc = encrypt(lf_message(form.length), form.damage, form.otherKey ? other : defaultDataFileKey);
    // A left-over plain file of an earlier run must not survive a failed decryption either.
    folder.write("data.xml", "<root/>");
    EXPECT_FALSE(gf_streamDecrypt(enc, plainPath()));
    EXPECT_FALSE(fs::exists(plainPath()));
    // The reason must follow the prefix directly, so a case cannot pass because of some other
    // failure.
    EXPECT_THAT(folder.logBody(), HasSubstr(std::string("gf_streamDecrypt exception: ") + form.logged));
}

// Each of these helpers sets one field and leaves the others at their defaults, so a case carries
// a single kind of damage.
StreamDamage lf_truncated(std::uint64_t size) {
    StreamDamage damage;
    damage.truncateTo = size;
    return damage;
}
StreamDamage lf_flipped(std::uint64_t offset) {
    StreamDamage damage;
    damage.flipByte = offset;
    return damage;
}
StreamDamage lf_withoutFinal() {
    StreamDamage damage;
    damage.noFinal = true;
    return damage;
}
StreamDamage lf_trailing(std::uint64_t bytes) {
    StreamDamage damage;
    damage.trailingGarbage = bytes;
    return damage;
}

// A cut at a chunk border leaves only intact chunks, so it shows solely through the missing final
// tag and is reported as incomplete. A cut or a changed byte inside a chunk breaks the check of
// that chunk instead. The sizes 23 and 24 lie on either side of a complete header.
INSTANTIATE_TEST_SUITE_P(
    Forms, DataFileBrokenTest,
    ::testing::Values(BrokenForm{"EmptyFile", lf_truncated(0), false, "Incomplete header"},
                      BrokenForm{"ShortHeader", lf_truncated(23), false, "Incomplete header"},
                      BrokenForm{"HeaderOnly", lf_truncated(24), false, "Incomplete file"},
                      BrokenForm{"CutAtAChunkBoundary", lf_truncated(chunkEnd), false, "Incomplete file"},
                      BrokenForm{"CutInsideTheLastChunk", lf_truncated(2 * chunkEnd + 50), false, "Decryption failed"},
                      BrokenForm{"NoFinalTag", lf_withoutFinal(), false, "Incomplete file"},
                      BrokenForm{"ChangedHeaderByte", lf_flipped(3), false, "Decryption failed"},
                      BrokenForm{"ChangedByteInFirstChunk", lf_flipped(24 + 10), false, "Decryption failed"},
                      BrokenForm{"ChangedByteInLastChunk", lf_flipped(2 * chunkEnd + 5), false, "Decryption failed"},
                      // The reader cuts 4113-byte pieces: bytes behind a short last chunk join it,
                      // bytes behind a full one are read on their own.
                      BrokenForm{"DataAfterAShortFinalChunk", lf_trailing(1), false, "Decryption failed"},
                      BrokenForm{"DataAfterAFullFinalChunk", lf_trailing(1), false,
                                 "Unexpected data after the final chunk", 2 * 4096},
                      BrokenForm{"OtherKey", StreamDamage{}, true, "Decryption failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileDecryptTest, MissingInputIsReportedAndRemovesALeftOverPlainFile) {
    // The old plain file must go even when the input cannot be opened, or a caller could read
    // stale data as if it were fresh.
    folder.write("data.xml", "<root/>");
    EXPECT_FALSE(gf_streamDecrypt(folder.path() / "absent.enc", plainPath()));
    EXPECT_FALSE(fs::exists(plainPath()));
    EXPECT_THAT(folder.logBody(), HasSubstr("gf_streamDecrypt exception: Could not open input file: "));
}

TEST_F(DataFileDecryptTest, UnwritablePlainFileIsReported) {
    const fs::path enc = encrypt("<root/>");
    // The parent folder is absent and the decryption does not create it, so opening the output
    // fails although the input is good.
    EXPECT_FALSE(gf_streamDecrypt(enc, folder.path() / "no-such-folder" / "data.xml"));
    EXPECT_THAT(folder.logBody(), HasSubstr("Could not open output file: "));
}

// A disk that fills up while the plain file is written: the decryption fails, says so and
// leaves no partial plain file for a reader to take as the whole.
TEST_F(DataFileDecryptTest, FailedWriteOfThePlainFileIsReportedAndRemovesIt) {
    // Five chunks are 20480 bytes against a limit of 8192, so writing fails midway, after some
    // plain text has already been produced.
    const fs::path enc = encrypt(lf_message(5 * 4096));
    const int result = platform::gf_runWithFileSizeLimit(2 * 4096, [&] {
        const bool decrypted = gf_streamDecrypt(enc, plainPath());
        const bool reported =
            folder.logBody().find("gf_streamDecrypt exception: Could not write output file: ") != std::string::npos;
        // The limited run gives back a single int, so the three checks are packed into bits. A
        // result of 6, for instance, means not logged and plain file left.
        return (decrypted ? 1 : 0) | (reported ? 0 : 2) | (fs::exists(plainPath()) ? 4 : 0);
    });
    EXPECT_EQ(result, 0) << "1: reported success, 2: not logged, 4: plain file left";
    EXPECT_FALSE(fs::exists(plainPath()));
}

TEST_F(DataFileDecryptTest, KeySettingDecidesWhichFilesOpenAndResetRestoresTheProgramKey) {
    EXPECT_EQ(gf_dataFileKey(), defaultDataFileKey);
    DataFileKey other{};
    other.fill(0x5a);
    const fs::path enc = encrypt("<root>other</root>", {}, other);
    // The file was made with the other key while the program key is still set, so it must be
    // refused until the setting changes.
    EXPECT_FALSE(gf_streamDecrypt(enc, plainPath()));
    gf_setDataFileKey(other);
    ASSERT_TRUE(gf_streamDecrypt(enc, plainPath()));
    EXPECT_EQ(ScratchFolder::read(plainPath()), "<root>other</root>");
    gf_resetDataFileKey();
    EXPECT_EQ(gf_dataFileKey(), defaultDataFileKey);
    // The same file that opened a moment ago is refused again, so the reset really affects
    // decryption and not only the value returned by gf_dataFileKey.
    EXPECT_FALSE(gf_streamDecrypt(enc, plainPath()));
}

TEST_F(DataFileDecryptTest, RemoveIfExistsRemovesFilesAndIsSilentForAbsentOnes) {
    folder.write("left-over.xml", "x");
    gf_removeIfExists(folder.path() / "left-over.xml");
    // An absent file is no failure. The empty log at the end covers this call and the successful
    // removal before it.
    gf_removeIfExists(folder.path() / "never-there.xml");
    EXPECT_FALSE(fs::exists(folder.path() / "left-over.xml"));
    EXPECT_EQ(folder.logBody(), "");
}

TEST_F(DataFileDecryptTest, FailedRemovalIsLoggedAsAWarning) {
    folder.write("busy/inner.txt", "x");  // a folder that is not empty cannot be removed as a file
    gf_removeIfExists(folder.path() / "busy");
    // The failure is only logged: no exception reaches the caller and the folder keeps its
    // content.
    EXPECT_TRUE(fs::exists(folder.path() / "busy"));
    EXPECT_THAT(folder.logBody(), HasSubstr("==> Warning: could not remove "));
}

TEST(DataFilePaths, LieInTheInputFolder) {
    const DataFilePaths& paths = gf_dataFilePaths();
    // The paths are relative, so they depend on the working directory. Comparing path objects
    // joined with the slash operator keeps the test independent of the platform's separator.
    EXPECT_EQ(paths.dbaseEnc, fs::path("input") / "dbase.enc");
    EXPECT_EQ(paths.dbaseXml, fs::path("input") / "dbase.xml");
    EXPECT_EQ(paths.airportsEnc, fs::path("input") / "airports.enc");
    EXPECT_EQ(paths.airportsXml, fs::path("input") / "airports.xml");
    EXPECT_EQ(paths.aigRegcodesEnc, fs::path("input") / "AIG-regcodes.enc");
    EXPECT_EQ(paths.aigRegcodesXml, fs::path("input") / "AIG-regcodes.xml");
}

}  // namespace
