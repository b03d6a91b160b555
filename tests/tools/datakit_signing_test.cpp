// The data kit's keygen and sign: a key pair whose secret stays in its file, and signatures that
// libsodium's Ed25519ph check accepts. (The program's check takes them too: tests/app.)
#include "support/temp_folder.h"
#include "tools/datakit/command_line.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <array>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using PublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;

// Decodes exactly N bytes or gives nothing. The length test comes first, so a 128-digit string
// fits only N = 64. With no ignore set and no end pointer passed, sodium_hex2bin refuses a string
// with any other character in it instead of stopping there, so a stray space or line end counts as
// a failure.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> fromHex(const std::string& hex) {
    std::array<unsigned char, N> bytes{};
    std::size_t length = 0;
    if (hex.size() != 2 * N ||
        sodium_hex2bin(bytes.data(), N, hex.data(), hex.size(), nullptr, &length, nullptr) != 0 || length != N)
        return std::nullopt;
    return bytes;
}

using testing_support::readFile;
using testing_support::writeFile;

struct ToolRun {
    int code = 0;
    std::string out;
    std::string err;
};

// Runs the tool inside the test process with fresh streams, so each ToolRun holds the exit code
// and text of one command line only.
ToolRun datakit(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = gf_runDatakit(args, out, err);
    return {code, out.str(), err.str()};
}

class DatakitSigning : public ::testing::Test {
protected:
    // sodium_init gives 0 the first time and 1 when the library is already set up, as it is once
    // an earlier test or the tool has called it. Only a negative value is a failure.
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }

    // The public key keygen printed, with its secret file.
    PublicKey makeKeys() {
        // The checks here are EXPECT because ASSERT needs a function that returns void. After a
        // failure the test therefore goes on, with an all-zero key if the output could not be
        // decoded.
        const ToolRun run = datakit({"keygen", secretFile.string()});
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_TRUE(run.out.ends_with("\n"));
        const auto key = fromHex<32>(run.out.substr(0, run.out.size() - 1));
        EXPECT_TRUE(key) << run.out;
        return key.value_or(PublicKey{});
    }

    // Must stay above the two paths: members are initialised in the order they are declared, and
    // both paths call folder.path().
    testing_support::TempFolder folder;
    const fs::path secretFile = folder.path() / "maker.key";
    const fs::path archive = folder.path() / "latest_version.zip";
};

TEST_F(DatakitSigning, KeygenKeepsTheSecretInAnOwnerOnlyFileAndPrintsThePublicKey) {
    const PublicKey publicKey = makeKeys();
    const std::string text = readFile(secretFile);
    // 64 secret bytes as 128 hex digits, plus the line end.
    ASSERT_EQ(text.size(), 129u);
    EXPECT_EQ(text.back(), '\n');
    const auto secret = fromHex<64>(text.substr(0, 128));
    ASSERT_TRUE(secret);
    PublicKey derived{};
    // An Ed25519 secret key in libsodium's form carries its public key in the last 32 bytes. This
    // takes it out, so the next check ties the secret in the file to the key that was printed.
    crypto_sign_ed25519_sk_to_pk(derived.data(), secret->data());
    EXPECT_EQ(derived, publicKey);
    // Masking with perms::all leaves out the set-id and sticky bits, so the comparison is with
    // mode 0600 exactly.
    EXPECT_EQ(fs::status(secretFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DatakitSigning, KeygenNeverReplacesAKeyFile) {
    writeFile(secretFile, "the first key");
    const ToolRun run = datakit({"keygen", secretFile.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(readFile(secretFile), "the first key");
}

TEST_F(DatakitSigning, SignPrintsSizeAndASignatureThatVerifies) {
    const PublicKey publicKey = makeKeys();
    std::string bytes(300000, 'z');
    bytes[1234] = 'a';
    writeFile(archive, bytes);

    const ToolRun run = datakit({"sign", archive.string(), secretFile.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json printed = nlohmann::json::parse(run.out);
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed.at("size").get<std::size_t>(), bytes.size());
    const auto signature = fromHex<64>(printed.at("signature").get<std::string>());
    ASSERT_TRUE(signature);
    // The first 128 characters of the key file are the secret without its line end. They must not
    // turn up anywhere in what sign prints.
    EXPECT_EQ(run.out.find(readFile(secretFile).substr(0, 128)), std::string::npos);

    // The multi-part calls are Ed25519ph, which signs a SHA-512 hash of the message. A plain
    // Ed25519 signature of the same bytes would fail here, so the tool and this check must keep to
    // the same variant.
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(crypto_sign_final_verify(&state, signature->data(), publicKey.data()), 0);
}

TEST_F(DatakitSigning, SignFailsWithoutAnArchiveOrAKeyAndNeverEchoesTheKeyFile) {
    writeFile(archive, "archive");
    writeFile(secretFile, "not a key but maybe secret");
    ToolRun run = datakit({"sign", archive.string(), secretFile.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err.find("maybe secret"), std::string::npos) << run.err;

    // keygen refuses to write over a file, so the broken key has to go before makeKeys can run.
    // With a good key in place, the missing archive is the only reason left for the second
    // failure.
    fs::remove(secretFile);
    makeKeys();
    run = datakit({"sign", (folder.path() / "missing.zip").string(), secretFile.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.empty());
}

TEST_F(DatakitSigning, MissingArgumentsAreBadUsage) {
    // The first entry names its type because the element type of the list is deduced from it. The
    // bare braces after it then convert to the same type.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"keygen"}, {"sign", "a.zip"}, {"sign"}, {"keygen", "a", "b"}}) {
        const ToolRun run = datakit(args);
        // Exit code 2 is for a command line that can't be used; work that was tried and failed
        // gives 1, as in the tests above.
        EXPECT_EQ(run.code, 2) << args.size();
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_FALSE(fs::exists(folder.path() / "a"));
}

}  // namespace
