// The data-file container: round trips, the reader the program uses, keys and broken files.
#include "aircraftdata/data_file_key.h"
#include "support/pattern_bytes.h"
#include "support/temp_folder.h"
#include "tools/datakit/command_line.h"
#include "tools/datakit/secret_stream.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

using testing_support::patternBytes;

StreamDamage noFinal() {
    StreamDamage damage;
    damage.noFinal = true;
    return damage;
}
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

DataFileKey otherKey() {
    DataFileKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(0xA0 + i);
    return key;
}

// The program's reading of the container, written independently of the tool: fixed pieces of
// 4113 bytes after the header, stopping at the final tag. Nothing when a piece fails.
std::optional<std::string> readAsProgramDoes(const std::string& file, const DataFileKey& key, bool* sawFinal) {
    if (sodium_init() < 0 || file.size() < crypto_secretstream_xchacha20poly1305_HEADERBYTES) return std::nullopt;
    crypto_secretstream_xchacha20poly1305_state state;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, bytes, key.data()) != 0) return std::nullopt;
    std::string plain;
    std::size_t at = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
    *sawFinal = false;
    std::vector<unsigned char> buffer(4096);
    while (at < file.size()) {
        const std::size_t piece = std::min<std::size_t>(4113, file.size() - at);
        unsigned long long length = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, buffer.data(), &length, &tag, bytes + at, piece, nullptr,
                                                       0) != 0)
            return std::nullopt;
        plain.append(reinterpret_cast<const char*>(buffer.data()), length);
        at += piece;
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            *sawFinal = true;
            break;
        }
    }
    return plain;
}

class DatakitStream : public ::testing::Test {
protected:
    testing_support::TempFolder folder;
    std::filesystem::path plainPath = folder / "in.xml";
    std::filesystem::path encPath = folder / "out.enc";
    std::filesystem::path backPath = folder / "back.xml";

    void encrypt(const std::string& plain, const StreamDamage& damage = {},
                 const DataFileKey& key = defaultDataFileKey) {
        writeFile(plainPath, plain);
        const StreamError error = gf_encryptFile(plainPath, encPath, key, damage);
        ASSERT_FALSE(error) << *error;
    }
};

TEST_F(DatakitStream, RoundTripsAndLaysOutChunksAsTheProgramReadsThem) {
    struct Case {
        std::size_t plainSize;
        std::size_t chunks;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{4095, 1}, Case{4096, 1}, Case{4097, 2}, Case{3 * 4096, 3},
                         Case{3 * 4096 + 5, 4}}) {
        SCOPED_TRACE(c.plainSize);
        const std::string plain = patternBytes(c.plainSize);
        encrypt(plain);
        const std::string file = readFile(encPath);
        EXPECT_EQ(file.size(), 24 + c.plainSize + 17 * c.chunks);

        ASSERT_FALSE(gf_decryptFile(encPath, backPath, defaultDataFileKey));
        EXPECT_EQ(readFile(backPath), plain);

        bool sawFinal = false;
        const auto programView = readAsProgramDoes(file, defaultDataFileKey, &sawFinal);
        ASSERT_TRUE(programView);
        EXPECT_TRUE(sawFinal);
        EXPECT_EQ(*programView, plain);
    }
}

TEST_F(DatakitStream, EachEncryptionUsesAFreshHeader) {
    encrypt("same text");
    const std::string first = readFile(encPath);
    encrypt("same text");
    EXPECT_NE(readFile(encPath).substr(0, 24), first.substr(0, 24));
}

TEST_F(DatakitStream, WrongKeyFailsAndLeavesNoOutput) {
    encrypt(patternBytes(5000), {}, otherKey());
    const StreamError error = gf_decryptFile(encPath, backPath, defaultDataFileKey);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Decryption failed in chunk 1"), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(backPath));
    EXPECT_FALSE(gf_decryptFile(encPath, backPath, otherKey()));
}

TEST_F(DatakitStream, DecryptRefusesEveryBrokenForm) {
    // Two full chunks and a short third: 24 + 4113 + 4113 + 117 bytes encrypted.
    const std::size_t plainSize = 2 * 4096 + 100;
    const std::uint64_t size = 24 + 2 * 4113 + 117;
    struct Case {
        const char* name;
        std::size_t plainSize;
        StreamDamage damage;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no final chunk", plainSize, noFinal(), "No final chunk"},
        {"flipped header byte", plainSize, flipAt(3), "Decryption failed in chunk 1"},
        {"flipped byte in a middle chunk", plainSize, flipAt(24 + 4113 + 50), "Decryption failed in chunk 2"},
        {"flipped last byte", plainSize, flipAt(size - 1), "Decryption failed in chunk 3"},
        {"truncated inside a chunk", plainSize, cutTo(size - 40), "Decryption failed in chunk 3"},
        {"truncated at a chunk boundary", plainSize, cutTo(24 + 2 * 4113), "No final chunk"},
        // Garbage after a short last chunk is read as part of that chunk.
        {"trailing garbage after a short chunk", plainSize, garbage(9), "Decryption failed in chunk 3"},
        {"trailing garbage after a full chunk", 2 * 4096, garbage(9), "after the final chunk 2"},
        {"trailing garbage of a whole chunk", 2 * 4096, garbage(4113), "after the final chunk 2"},
        {"header only", plainSize, cutTo(24), "No final chunk"},
        {"short header", plainSize, cutTo(10), "File too short"},
        {"empty file", plainSize, cutTo(0), "File too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        encrypt(patternBytes(c.plainSize), c.damage);
        const StreamError error = gf_decryptFile(encPath, backPath, defaultDataFileKey);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find(c.message), std::string::npos) << *error;
        EXPECT_FALSE(std::filesystem::exists(backPath));
        EXPECT_FALSE(std::filesystem::exists(folder / "back.xml.part"));
    }
}

TEST_F(DatakitStream, NoFinalFileStillReadsAsTheProgramReadsItButWithoutTheFinalTag) {
    const std::string plain = patternBytes(4097);
    encrypt(plain, noFinal());
    bool sawFinal = true;
    const auto programView = readAsProgramDoes(readFile(encPath), defaultDataFileKey, &sawFinal);
    ASSERT_TRUE(programView);
    EXPECT_FALSE(sawFinal);
    EXPECT_EQ(*programView, plain);
}

TEST_F(DatakitStream, FailedDecryptKeepsAnExistingOutputUntouched) {
    encrypt("plain", flipAt(30));
    writeFile(backPath, "earlier result");
    EXPECT_TRUE(gf_decryptFile(encPath, backPath, defaultDataFileKey));
    EXPECT_EQ(readFile(backPath), "earlier result");
}

TEST_F(DatakitStream, DamageOutsideTheOutputIsRefusedAndWritesNothing) {
    writeFile(plainPath, "abc");
    for (const StreamDamage& damage : {flipAt(44), cutTo(45)}) {
        const StreamError error = gf_encryptFile(plainPath, encPath, defaultDataFileKey, damage);
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("44 bytes"), std::string::npos) << *error;
        EXPECT_FALSE(std::filesystem::exists(encPath));
    }
}

TEST_F(DatakitStream, MissingInputIsReported) {
    const StreamError error = gf_decryptFile(folder / "missing.enc", backPath, defaultDataFileKey);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Could not open input file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(backPath));
}

TEST(DatakitKeyHex, AcceptsOnlySixtyFourHexDigits) {
    const std::string good = "077cb8cf5405d1f20787dff3e992100b15e8cce2d422b48a3ed342632f60d048";
    const auto key = gf_parseKeyHex(good);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, defaultDataFileKey);
    std::string upper = good;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(gf_parseKeyHex(upper), key);
    for (const std::string& bad :
         {std::string{}, good.substr(0, 62), good + "00", good.substr(0, 63) + "g", " " + good.substr(1)}) {
        EXPECT_FALSE(gf_parseKeyHex(bad)) << bad;
    }
}

class DatakitCommandLine : public DatakitStream {
protected:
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

    const std::string hex(64, 'a');
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--key", hex}), 0) << err.str();
    std::filesystem::remove(backPath);
    EXPECT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 1);
    EXPECT_NE(err.str().find("Decryption failed"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(backPath));
    EXPECT_EQ(run({"decrypt", "--key", hex, encPath.string(), backPath.string()}), 0) << err.str();
    EXPECT_EQ(readFile(backPath), "<root/>");
}

TEST_F(DatakitCommandLine, DamageOptionsReachTheOutput) {
    writeFile(plainPath, "abc");
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--trailing-garbage", "5"}), 0);
    EXPECT_EQ(std::filesystem::file_size(encPath), 24u + 20u + 5u);
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--truncate", "30"}), 0);
    EXPECT_EQ(std::filesystem::file_size(encPath), 30u);
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--no-final"}), 0);
    EXPECT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 1);
    EXPECT_NE(err.str().find("No final chunk"), std::string::npos);

    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string()}), 0);
    const std::string clean = readFile(encPath);
    ASSERT_EQ(run({"encrypt", plainPath.string(), encPath.string(), "--flip-byte", "0"}), 0);
    const std::string flipped = readFile(encPath);
    ASSERT_EQ(flipped.size(), clean.size());
    EXPECT_EQ(run({"decrypt", encPath.string(), backPath.string()}), 1);
}

TEST_F(DatakitCommandLine, BadUsageExitsWithTwoAndNeverEchoesAKey) {
    const std::string secretish = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeZ";
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"verify", "a", "b"},
        {"encrypt", "only-one"},
        {"encrypt", "a", "b", "c"},
        {"encrypt", "a", "b", "--key"},
        {"encrypt", "a", "b", "--key", secretish},
        {"encrypt", "a", "b", "--truncate", "-3"},
        {"encrypt", "a", "b", "--flip-byte", "12x"},
        {"encrypt", "a", "b", "--unknown"},
        {"decrypt", "a", "b", "--no-final"},
        {"decrypt", "a", "b", "--trailing-garbage", "3"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(err.str().find("usage:"), std::string::npos);
        EXPECT_EQ(err.str().find(secretish), std::string::npos);
    }
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("encrypt IN.xml OUT.enc"), std::string::npos);
}

}  // namespace
