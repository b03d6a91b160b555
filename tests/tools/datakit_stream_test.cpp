// The data-file container: round trips, the reader the program uses, keys and broken files.
#include "aircraftdata/data_file_key.h"
#include "platform/process/file_size_limit.h"
#include "support/pattern_bytes.h"
#include "support/temp_folder.h"
#include "tools/datakit/command_line.h"
#include "tools/datakit/secret_stream.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

using testing_support::patternBytes;

// Each of these four helpers sets one kind of damage and leaves the other fields at their
// defaults, so a case that uses one breaks the file in one way.
StreamDamage noFinal() {
    StreamDamage damage;
    damage.noFinal = true;
    return damage;
}
// The offset counts from the start of the encrypted file, header included: 3 is inside the 24-byte
// header, and 30 is inside the first chunk.
StreamDamage flipAt(std::uint64_t offset) {
    StreamDamage damage;
    damage.flipByte = offset;
    return damage;
}
StreamDamage cutTo(std::uint64_t size) {
    StreamDamage damage;
    damage.truncateTo = size;
    return damage;
}
StreamDamage garbage(std::uint64_t count) {
    StreamDamage damage;
    damage.trailingGarbage = count;
    return damage;
}

// Gives the bytes 0xA0, 0xA1 and so on, the same at every call, so a test can encrypt and later
// decrypt with two separate calls.
DataFileKey otherKey() {
    DataFileKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(0xA0 + i);
    return key;
}

// The program's reading of the container, written independently of the tool: fixed pieces of
// 4113 bytes after the header, stopping at the final tag. Nothing when a piece fails.
std::optional<std::string> readAsProgramDoes(const std::string& file, const DataFileKey& key, bool* sawFinal) {
    // A file shorter than the header gives nothing, and *sawFinal then keeps the value the caller
    // put in.
    if (sodium_init() < 0 || file.size() < crypto_secretstream_xchacha20poly1305_HEADERBYTES) return std::nullopt;
    crypto_secretstream_xchacha20poly1305_state state;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, bytes, key.data()) != 0) return std::nullopt;
    std::string plain;
    std::size_t at = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
    *sawFinal = false;
    // Room for one full piece of plain text: 4113 encrypted bytes less the 17 that secretstream
    // adds to each chunk.
    std::vector<unsigned char> buffer(4096);
    while (at < file.size()) {
        // Only the last piece can be shorter. The subtraction can't wrap, because the loop runs
        // only while at is below the file size.
        const std::size_t piece = std::min<std::size_t>(4113, file.size() - at);
        unsigned long long length = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, buffer.data(), &length, &tag, bytes + at, piece, nullptr,
                                                       0) != 0)
            return std::nullopt;
        plain.append(reinterpret_cast<const char*>(buffer.data()), length);
        at += piece;
        // Whatever follows the final tag is never looked at, so trailing bytes after a full last
        // chunk don't make this reader fail. The tool's own decrypt does refuse them.
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            *sawFinal = true;
            break;
        }
    }
    // Also reached when the file ends without a final tag. The text is then returned all the same,
    // and only *sawFinal tells the caller that the end was missing.
    return plain;
}

// Base of the container tests. A test writes plain text to plainPath, encrypts it to encPath, with
// damage if wanted, and decrypts to backPath. The folder is declared first because the three paths
// are built from it.
class DatakitStream : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::filesystem::path plainPath = folder / "in.xml";
    std::filesystem::path encPath = folder / "out.enc";
    std::filesystem::path backPath = folder / "back.xml";

    // A StreamError that holds a value is a failure with its message; an empty one is success. The
    // ASSERT ends only this helper, so the calling test runs on after a failure here.
    void encrypt(const std::string& plain, const StreamDamage& damage = {},
                 const DataFileKey& key = defaultDataFileKey) {
        writeFile(plainPath, plain);
        const StreamError error = gf_encryptFile(plainPath, encPath, key, damage);
        ASSERT_FALSE(error) << *error;
    }
};

// One plain-text size with the number of chunks it must be split into.
struct SizeCase {
    const char* name;
    std::size_t plainSize;
    std::size_t chunks;
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class DatakitRoundTrip : public DatakitStream, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DatakitRoundTrip, LaysOutChunksAsTheProgramReadsThem) {
    const SizeCase& c = GetParam();
    const std::string plain = patternBytes(c.plainSize);
    encrypt(plain);
    const std::string file = readFile(encPath);
    // A 24-byte header, the plain text, and 17 bytes more for each chunk. 4097 bytes need two
    // chunks, so the file has 24 + 4097 + 34 = 4155 bytes.
    EXPECT_EQ(file.size(), 24 + c.plainSize + 17 * c.chunks);

    ASSERT_FALSE(gf_decryptFile(encPath, backPath, defaultDataFileKey));
    EXPECT_EQ(readFile(backPath), plain);

    // The second reader shares no code with gf_decryptFile. A mistake made alike in the tool's
    // encrypt and decrypt would pass the round trip above but fail here.
    bool sawFinal = false;
    const auto programView = readAsProgramDoes(file, defaultDataFileKey, &sawFinal);
    ASSERT_TRUE(programView);
    EXPECT_TRUE(sawFinal);
    EXPECT_EQ(*programView, plain);
}

// The sizes lie on both sides of the 4096-byte chunk limit. Empty input still makes one chunk,
// since the final tag needs a chunk to carry it, and an exact multiple such as 3 * 4096 gets no
// extra empty chunk at its end.
INSTANTIATE_TEST_SUITE_P(Sizes, DatakitRoundTrip,
                         ::testing::Values(SizeCase{"Empty", 0, 1}, SizeCase{"OneByte", 1, 1},
                                           SizeCase{"OneShortOfAChunk", 4095, 1}, SizeCase{"OneChunk", 4096, 1},
                                           SizeCase{"OneByteMoreThanAChunk", 4097, 2},
                                           SizeCase{"ThreeChunks", 3 * 4096, 3},
                                           SizeCase{"ThreeChunksAndABit", 3 * 4096 + 5, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 24 header bytes are random for each stream. Equal headers under the same key would mean that
// the same key stream is used twice.
TEST_F(DatakitStream, EachEncryptionUsesAFreshHeader) {
    encrypt("same text");
    const std::string first = readFile(encPath);
    encrypt("same text");
    EXPECT_NE(readFile(encPath).substr(0, 24), first.substr(0, 24));
}

TEST_F(DatakitStream, WrongKeyFailsAndLeavesNoOutput) {
    // 5000 bytes make two chunks, yet a wrong key must already show in chunk 1, before any plain
    // text is accepted.
    encrypt(patternBytes(5000), {}, otherKey());
    const StreamError error = gf_decryptFile(encPath, backPath, defaultDataFileKey);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Decryption failed in chunk 1"), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(backPath));
    // The same file opens with the key it was made with, so the failure above came from the key
    // and not from a broken file.
    EXPECT_FALSE(gf_decryptFile(encPath, backPath, otherKey()));
}

// Two full chunks and a short third: 24 + 4113 + 4113 + 117 bytes encrypted.
constexpr std::size_t brokenPlainSize = 2 * 4096 + 100;
// The third chunk holds 100 bytes of plain text and the 17 added ones, which gives 8367 bytes in
// all. The valid offsets are 0 to 8366.
constexpr std::uint64_t brokenSize = 24 + 2 * 4113 + 117;

// The damage is applied while encrypting; message is a part of the error that decrypt must then
// give.
struct BrokenCase {
    const char* name;
    std::size_t plainSize;
    StreamDamage damage;
    const char* message;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class DatakitBrokenFile : public DatakitStream, public ::testing::WithParamInterface<BrokenCase> {};

// Chunks before the broken one decrypt well, so decrypt may have plain text in hand when it fails.
// Neither the output nor its .part file may be left behind, or a cut text could be taken for a
// whole one.
TEST_P(DatakitBrokenFile, IsRefusedByDecryptWithoutOutput) {
    const BrokenCase& c = GetParam();
    encrypt(patternBytes(c.plainSize), c.damage);
    const StreamError error = gf_decryptFile(encPath, backPath, defaultDataFileKey);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(c.message), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(backPath));
    EXPECT_FALSE(std::filesystem::exists(folder / "back.xml.part"));
}

// The offsets follow the layout of 24 + 4113 + 4113 + 117 bytes. Chunk 2 covers 4137 to 8249, so
// the flip at 24 + 4113 + 50 = 4187 falls in it. Cutting 40 bytes off the end leaves 77 of chunk
// 3, which no longer pass its check. Cutting at 8250 leaves two sound chunks, so only the missing
// final tag gives the damage away. Garbage after a full chunk starts a piece of its own and is
// reported as data after the end.
INSTANTIATE_TEST_SUITE_P(
    Forms, DatakitBrokenFile,
    ::testing::Values(
        BrokenCase{"NoFinalChunk", brokenPlainSize, noFinal(), "No final chunk"},
        BrokenCase{"FlippedHeaderByte", brokenPlainSize, flipAt(3), "Decryption failed in chunk 1"},
        BrokenCase{"FlippedByteInAMiddleChunk", brokenPlainSize, flipAt(24 + 4113 + 50),
                   "Decryption failed in chunk 2"},
        BrokenCase{"FlippedLastByte", brokenPlainSize, flipAt(brokenSize - 1), "Decryption failed in chunk 3"},
        BrokenCase{"TruncatedInsideAChunk", brokenPlainSize, cutTo(brokenSize - 40), "Decryption failed in chunk 3"},
        BrokenCase{"TruncatedAtAChunkBoundary", brokenPlainSize, cutTo(24 + 2 * 4113), "No final chunk"},
        // Garbage after a short last chunk is read as part of that chunk.
        BrokenCase{"TrailingGarbageAfterAShortChunk", brokenPlainSize, garbage(9), "Decryption failed in chunk 3"},
        BrokenCase{"TrailingGarbageAfterAFullChunk", 2 * 4096, garbage(9), "after the final chunk 2"},
        BrokenCase{"TrailingGarbageOfAWholeChunk", 2 * 4096, garbage(4113), "after the final chunk 2"},
        BrokenCase{"TrailingGarbageOfManyPieces", 2 * 4096, garbage(200000), "after the final chunk 2"},
        BrokenCase{"HeaderOnly", brokenPlainSize, cutTo(24), "No final chunk"},
        BrokenCase{"ShortHeader", brokenPlainSize, cutTo(10), "File too short"},
        BrokenCase{"EmptyFile", brokenPlainSize, cutTo(0), "File too short"}),
    [](const auto& info) { return std::string(info.param.name); });

// 4097 bytes make two chunks, so the reader has to go past a full chunk and then run out of file.
TEST_F(DatakitStream, NoFinalFileStillReadsAsTheProgramReadsItButWithoutTheFinalTag) {
    const std::string plain = patternBytes(4097);
    encrypt(plain, noFinal());
    // Starts as true so that the check below passes only if the reader itself set it to false.
    bool sawFinal = true;
    const auto programView = readAsProgramDoes(readFile(encPath), defaultDataFileKey, &sawFinal);
    ASSERT_TRUE(programView);
    EXPECT_FALSE(sawFinal);
    EXPECT_EQ(*programView, plain);
}

TEST_F(DatakitStream, FailedDecryptKeepsAnExistingOutputUntouched) {
    // Five bytes of text make a file of 24 + 5 + 17 = 46 bytes, so offset 30 lies in its only
    // chunk.
    encrypt("plain", flipAt(30));
    writeFile(backPath, "earlier result");
    EXPECT_TRUE(gf_decryptFile(encPath, backPath, defaultDataFileKey));
    EXPECT_EQ(readFile(backPath), "earlier result");
}

// Damage that reaches past the end of the file it should be applied to.
struct OutsideCase {
    const char* name;
    StreamDamage damage;
};

void PrintTo(const OutsideCase& c, std::ostream* out) { *out << c.name; }

class DatakitDamageOutside : public DatakitStream, public ::testing::WithParamInterface<OutsideCase> {};

// "abc" encrypts to 24 + 3 + 17 = 44 bytes, so the last byte that can be flipped is number 43.
// Damage at 44, or a cut to 45, must be refused with the real size in the message. Otherwise a
// test file could pass for a broken one while being whole.
TEST_P(DatakitDamageOutside, IsRefusedAndWritesNothing) {
    writeFile(plainPath, "abc");
    const StreamError error = gf_encryptFile(plainPath, encPath, defaultDataFileKey, GetParam().damage);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("44 bytes"), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(encPath));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.enc.part"));
}

INSTANTIATE_TEST_SUITE_P(Damage, DatakitDamageOutside,
                         ::testing::Values(OutsideCase{"FlipJustPastTheEnd", flipAt(44)},
                                           OutsideCase{"TruncateToMoreThanThereIs", cutTo(45)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatakitStream, MissingInputIsReported) {
    const StreamError error = gf_decryptFile(folder / "missing.enc", backPath, defaultDataFileKey);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Could not open input file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(backPath));
}

TEST(DatakitKeyHex, AcceptsOnlySixtyFourHexDigits) {
    // These digits must spell defaultDataFileKey. A change of that key needs a change here too.
    const std::string good = "077cb8cf5405d1f20787dff3e992100b15e8cce2d422b48a3ed342632f60d048";
    const auto key = gf_parseKeyHex(good);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, defaultDataFileKey);
    std::string upper = good;
    // toupper is defined only for values of unsigned char and EOF, hence the cast before the call.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(gf_parseKeyHex(upper), key);
    // No digits, 62 and 66 digits, then two strings of the right length with one wrong character:
    // a letter past f, and a leading space that must not be skipped.
    for (const std::string& bad :
         {std::string{}, good.substr(0, 62), good + "00", good.substr(0, 63) + "g", " " + good.substr(1)}) {
        EXPECT_FALSE(gf_parseKeyHex(bad)) << bad;
    }
}

// Adds the command line to the file fixture, so a test can run the tool by its arguments and then
// look at the files it left.
class DatakitCommandLine : public DatakitStream {
protected:
    // Both streams are emptied first, so a check after several runs sees the text of the last one
    // only.
    int run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        return gf_runDatakit(args, out, err);
    }
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(DatakitCommandLine, EncryptsAndDecryptsWithTheDefaultOrAGivenKey) {
    writeFile(plainPath, "<root/>");
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string()}), 0) << err.str();
    ASSERT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 0) << err.str();
    EXPECT_EQ(readFile(backPath), "<root/>");

    // 64 times the digit a: a well-formed key that differs from the default one.
    const std::string hex(64, 'a');
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--key", hex}), 0) << err.str();
    // The first round left its result here. Without the removal, the check that a failed decrypt
    // writes nothing would find that old file.
    std::filesystem::remove(backPath);
    EXPECT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 1);
    EXPECT_NE(err.str().find("Decryption failed"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(backPath));
    // The option stands before the file names this time; both places must work.
    EXPECT_EQ(run({"decrypt", "--key", hex, encPath.string(), backPath.string()}), 0) << err.str();
    EXPECT_EQ(readFile(backPath), "<root/>");
}

TEST_F(DatakitCommandLine, DamageOptionsReachTheOutput) {
    writeFile(plainPath, "abc");
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--trailing-garbage", "5"}), 0);
    // Header, then 3 bytes of text with their 17, then the garbage: 49 bytes.
    EXPECT_EQ(std::filesystem::file_size(encPath), 24u + 20u + 5u);
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--truncate", "30"}), 0);
    EXPECT_EQ(std::filesystem::file_size(encPath), 30u);
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--no-final"}), 0);
    EXPECT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 1);
    EXPECT_NE(err.str().find("No final chunk"), std::string::npos);

    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string()}), 0);
    const std::string clean = readFile(encPath);
    // Byte 0 belongs to the header. Two runs differ in any case because each has a fresh header,
    // so the test compares only the sizes and relies on the failed decrypt to show that the flip
    // took place.
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--flip-byte", "0"}), 0);
    const std::string flipped = readFile(encPath);
    ASSERT_EQ(flipped.size(), clean.size());
    EXPECT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 1);
}

// 64 characters like a real key, but the last is no hex digit. It passes a check of length alone
// and is refused for its content, which makes it fit to show whether a refused key is repeated in
// the error text.
const std::string secretish = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeZ";

// A command line that must be refused, and the message that has to follow the program's name.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class DatakitBadUsage : public DatakitCommandLine, public ::testing::WithParamInterface<UsageCase> {};

// The line end after the message makes the match cover the rest of the line, so extra words after
// the expected text would fail too. Standard output stays empty, so a script that reads it gets no
// error text as data.
TEST_P(DatakitBadUsage, ExitsWithTwoAndNeverEchoesAKey) {
    EXPECT_EQ(run(GetParam().args), 2);
    EXPECT_NE(err.str().find(std::string("tarnwick-datakit: ") + GetParam().message + "\n"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("--help"), std::string::npos);
    EXPECT_EQ(err.str().find(secretish), std::string::npos);
    EXPECT_EQ(out.str(), "");
}

// A bad count is quoted back in its message, but a bad key is not, nor is a surplus file name,
// since that may be a key typed without --key. The damage options belong to encrypt alone, so
// decrypt calls them unknown.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, DatakitBadUsage,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "A subcommand is required"},
        UsageCase{"UnknownCommand", {"verify", "a", "b"}, "A subcommand is required"},
        UsageCase{"OneFile", {"encrypt", "only-one"}, "output is required"},
        UsageCase{"ThreeFiles", {"encrypt", "a", "b", "c"}, "expected an input and an output file"},
        UsageCase{"KeyInPlaceOfAFile", {"decrypt", "a", "b", secretish}, "expected an input and an output file"},
        UsageCase{"KeyWithoutValue", {"encrypt", "a", "b", "--key"}, "--key: 1 required HEX64 missing"},
        UsageCase{"KeyNotHex", {"encrypt", "a", "b", "--key", secretish}, "--key: needs 64 hex digits"},
        UsageCase{
            "NegativeCount", {"encrypt", "a", "b", "--truncate", "-3"}, "--truncate: needs a whole number, not '-3'"},
        UsageCase{"CountWithLetters",
                  {"encrypt", "a", "b", "--flip-byte", "12x"},
                  "--flip-byte: needs a whole number, not '12x'"},
        UsageCase{"UnknownOption", {"encrypt", "a", "b", "--unknown"}, "unknown option --unknown"},
        UsageCase{"DamageOnDecrypt", {"decrypt", "a", "b", "--no-final"}, "unknown option --no-final"},
        UsageCase{
            "GarbageOnDecrypt", {"decrypt", "a", "b", "--trailing-garbage", "3"}, "unknown option --trailing-garbage"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatakitCommandLine, HelpListsBothCommandsAndExitsWithZero) {
    // The damage options have to show in the general help as well as in that of encrypt, and
    // asking for help is no error: nothing goes to the error stream.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"encrypt", "--help"}}) {
        EXPECT_EQ(run(args), 0);
        EXPECT_NE(out.str().find("--trailing-garbage N"), std::string::npos) << out.str();
        EXPECT_EQ(err.str(), "");
    }
    // Run again because the loop ended with the help of encrypt, and the line about decrypt is
    // looked for in the general help.
    run({"--help"});
    EXPECT_NE(out.str().find("decrypt IN.enc into OUT.xml"), std::string::npos) << out.str();
}

// A count far beyond memory is written in pieces until the disk is full, and the part file goes.
TEST_F(DatakitCommandLine, HugeTrailingGarbageFailsCleanlyOnAFullDisk) {
    writeFile(plainPath, "abc");
    // The limit of 1 << 20 is 1048576, far below the garbage asked for, so writing fails early
    // without filling a real disk.
    const int result = platform::gf_runWithFileSizeLimit(1 << 20, [&] {
        const int code = run({"encrypt", plainPath.string(), encPath.string(), "--trailing-garbage", "99999999999999"});
        const bool reported =
            err.str().find("encrypt " + plainPath.string() + ": Could not write output") != std::string::npos;
        // Packs both checks into one number: 0 when the exit code and the message are right,
        // otherwise 10 plus the code. 10 thus means that encrypt claimed success, and 11 that it
        // failed with another message.
        return code == 1 && reported ? 0 : 10 + code;
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(std::filesystem::exists(encPath));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.enc.part"));
}

}  // namespace
