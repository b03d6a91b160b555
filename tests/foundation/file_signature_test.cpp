// File signatures: what libsodium's Ed25519ph signs in one piece the program's piecewise check
// accepts, a changed file, key or signature is refused, and hex texts.
#include "foundation/file_signature.h"

#include "support/pattern_bytes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using testing_support::writeFile;
using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;

using testing_support::patternBytes;

// Signs test data with libsodium directly and hands the result to the program's own file check, so
// the two must agree on the scheme. The fixture makes a fresh key pair and writes the data to a
// file before a test runs; a test then alters the file, the key or the signature and compares the
// returned error text, where no value means accepted. The hex test at the end stands apart and
// needs no key.
FileSignature signInOnePiece(const std::string& bytes, const SecretKey& key) {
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
        // sodium_init gives 0 the first time and 1 when it has already run, so both pass; -1 is a
        // failure and stops the test before a key is made.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey.data(), secretKey.data());
        file = folder.path() / "archive.zip";
        writeFile(file, bytes);
    }

    testing_support::TempFolder folder;
    SigningPublicKey publicKey{};
    SecretKey secretKey{};
    fs::path file;
    const std::string bytes = patternBytes(200001);  // several read pieces
    // Held as an optional so that it compares directly with the result of the check.
    const std::optional<std::string> mismatch{"the signature does not match the file"};
};

TEST_F(FileSignatureTest, SignatureMadeInOnePieceVerifiesPieceByPiece) {
    EXPECT_EQ(gf_verifyFileSignature(file, signInOnePiece(bytes, secretKey), publicKey), std::nullopt);
    // An empty file is a valid message too and needs its own signature, made over zero bytes.
    writeFile(file, "");
    EXPECT_EQ(gf_verifyFileSignature(file, signInOnePiece("", secretKey), publicKey), std::nullopt);
}

TEST_F(FileSignatureTest, ChangedFileKeyOrSignatureIsRefused) {
    const FileSignature signature = signInOnePiece(bytes, secretKey);
    std::string changed = bytes;
    // Flips one bit far into the data and keeps the length, so a check that read just the
    // beginning would miss it. The next write does the opposite: the old bytes are intact and one
    // is added.
    changed[150000] ^= 0x01;
    writeFile(file, changed);
    EXPECT_EQ(gf_verifyFileSignature(file, signature, publicKey), mismatch);
    writeFile(file, bytes + "x");
    EXPECT_EQ(gf_verifyFileSignature(file, signature, publicKey), mismatch);
    // Restores the signed content, so the refusals below can come from nothing but the key or the
    // signature.
    writeFile(file, bytes);

    SigningPublicKey otherPublic{};
    SecretKey otherSecret{};
    crypto_sign_keypair(otherPublic.data(), otherSecret.data());
    EXPECT_EQ(gf_verifyFileSignature(file, signature, otherPublic), mismatch);
    FileSignature flipped = signature;
    flipped[10] ^= 0x80;
    EXPECT_EQ(gf_verifyFileSignature(file, flipped, publicKey), mismatch);
}

// The plain signature is valid for these bytes in its own scheme. Ed25519ph signs a hash of the
// message under a separate prefix, so the two must not be interchangeable.
TEST_F(FileSignatureTest, PlainEd25519OfTheSameBytesIsAnotherSchemeAndRefused) {
    FileSignature plain{};
    crypto_sign_detached(plain.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         secretKey.data());
    EXPECT_EQ(gf_verifyFileSignature(file, plain, publicKey), mismatch);
}

TEST_F(FileSignatureTest, MissingFileIsRefused) {
    const fs::path missing = folder.path() / "missing.zip";
    // The signature given is the right one for empty content, so treating an unopened file as
    // empty would wrongly succeed here.
    EXPECT_EQ(gf_verifyFileSignature(missing, signInOnePiece("", secretKey), publicKey),
              "cannot open " + missing.string());
}

TEST(HexText, RoundTripsAndRefusesAnyOtherText) {
    const std::array<unsigned char, 4> bytes{0x00, 0xab, 0x7f, 0xff};
    EXPECT_EQ(gf_hexText(bytes), "00ab7fff");
    EXPECT_EQ(gf_parseHex<4>("00ab7fff"), bytes);
    EXPECT_EQ(gf_parseHex<4>("00AB7FFF"), bytes);
    // The bad texts are one digit short, one digit long, or eight characters with a "g", a space
    // or an "x" among them; the first has no digits. Case is free when reading, while writing
    // gives lower case.
    for (const char* bad : {"", "00ab7ff", "00ab7fff0", "00ab7ffg", "00 ab7ff", "0xab7fff"})
        EXPECT_EQ(gf_parseHex<4>(bad), std::nullopt) << bad;
}

}  // namespace
