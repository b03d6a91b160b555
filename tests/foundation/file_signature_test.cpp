// File signatures: what the program signs another Ed25519ph verifier accepts and the other way
// round, a changed file, key or signature is refused, and hex texts.
#include "foundation/file_signature.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using testing_support::writeFile;

std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// libsodium's multi-part signing in one piece, beside the program's piecewise file reading.
FileSignature signInOnePiece(const std::string& bytes, const SigningSecretKey& key) {
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    FileSignature signature{};
    crypto_sign_final_create(&state, signature.data(), nullptr, key.data());
    return signature;
}

class FileSignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto pair = gf_makeSigningKeyPair();
        ASSERT_TRUE(pair);
        keys = *pair;
        file = folder.path() / "archive.zip";
        writeFile(file, bytes);
    }

    testing_support::TempFolder folder;
    SigningKeyPair keys;
    fs::path file;
    const std::string bytes = patternBytes(200001);  // several read pieces
};

TEST_F(FileSignatureTest, SignatureMatchesOneMadeInOnePieceBothWays) {
    FileSignature signature{};
    ASSERT_EQ(gf_signFile(file, keys.secretKey, signature), std::nullopt);
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(crypto_sign_final_verify(&state, signature.data(), keys.publicKey.data()), 0);

    EXPECT_EQ(gf_verifyFileSignature(file, signInOnePiece(bytes, keys.secretKey), keys.publicKey), std::nullopt);
}

TEST_F(FileSignatureTest, EmptyFileSignsAndVerifies) {
    writeFile(file, "");
    FileSignature signature{};
    ASSERT_EQ(gf_signFile(file, keys.secretKey, signature), std::nullopt);
    EXPECT_EQ(gf_verifyFileSignature(file, signature, keys.publicKey), std::nullopt);
}

TEST_F(FileSignatureTest, ChangedFileKeyOrSignatureIsRefused) {
    const FileSignature signature = signInOnePiece(bytes, keys.secretKey);
    const std::optional<std::string> mismatch("the signature does not match the file");

    std::string changed = bytes;
    changed[150000] ^= 0x01;
    writeFile(file, changed);
    EXPECT_EQ(gf_verifyFileSignature(file, signature, keys.publicKey), mismatch);
    writeFile(file, bytes + "x");
    EXPECT_EQ(gf_verifyFileSignature(file, signature, keys.publicKey), mismatch);
    writeFile(file, bytes);

    const auto other = gf_makeSigningKeyPair();
    ASSERT_TRUE(other);
    EXPECT_EQ(gf_verifyFileSignature(file, signature, other->publicKey), mismatch);
    FileSignature flipped = signature;
    flipped[10] ^= 0x80;
    EXPECT_EQ(gf_verifyFileSignature(file, flipped, keys.publicKey), mismatch);

    // Plain Ed25519 over the same bytes is another scheme.
    FileSignature plain{};
    crypto_sign_detached(plain.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         keys.secretKey.data());
    EXPECT_EQ(gf_verifyFileSignature(file, plain, keys.publicKey), mismatch);
}

TEST_F(FileSignatureTest, MissingFileCannotBeSignedOrVerified) {
    const fs::path missing = folder.path() / "missing.zip";
    FileSignature signature{};
    EXPECT_EQ(gf_signFile(missing, keys.secretKey, signature), "cannot open " + missing.string());
    EXPECT_EQ(gf_verifyFileSignature(missing, signature, keys.publicKey), "cannot open " + missing.string());
}

TEST(HexText, RoundTripsAndRefusesAnyOtherText) {
    const std::array<unsigned char, 4> bytes{0x00, 0xab, 0x7f, 0xff};
    EXPECT_EQ(gf_hexText(bytes), "00ab7fff");
    EXPECT_EQ(gf_parseHex<4>("00ab7fff"), bytes);
    EXPECT_EQ(gf_parseHex<4>("00AB7FFF"), bytes);
    for (const char* bad : {"", "00ab7ff", "00ab7fff0", "00ab7ffg", "00 ab7ff", "0xab7fff"})
        EXPECT_EQ(gf_parseHex<4>(bad), std::nullopt) << bad;
}

}  // namespace
