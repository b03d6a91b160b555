// Checking Ed25519ph signatures of files with libsodium, and hex texts.
#include "foundation/file_signature.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// Verifies Ed25519ph signatures of files and converts between bytes and hex text. lf_hashFile
// starts a crypto_sign_state and feeds it the file, and gf_verifyFileSignature then finishes that
// same state against signature and key. An error text from the first step is passed straight to
// the caller.
static_assert(std::tuple_size_v<SigningPublicKey> == crypto_sign_PUBLICKEYBYTES);
static_assert(std::tuple_size_v<FileSignature> == crypto_sign_BYTES);

constexpr std::size_t readPieceBytes = 65536;

// Feeds the whole file into the state.
SignatureError lf_hashFile(const std::filesystem::path& path, crypto_sign_state& state) {
    // Gives 1 when already initialised, so repeated calls are fine and only a negative result is a
    // failure.
    if (sodium_init() < 0) return "libsodium could not be initialised";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open " + path.string();
    crypto_sign_init(&state);
    std::vector<unsigned char> piece(readPieceBytes);
    while (in) {
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        if (in.bad()) return "cannot read " + path.string();
        // The last read usually falls short and ends the loop, but its bytes still count: 70000
        // bytes arrive as 65536 and 4464.
        const auto got = static_cast<unsigned long long>(in.gcount());
        if (got > 0) crypto_sign_update(&state, piece.data(), got);
    }
    return std::nullopt;
}

}  // namespace

SignatureError gf_verifyFileSignature(const std::filesystem::path& path, const FileSignature& signature,
                                      const SigningPublicKey& publicKey) {
    crypto_sign_state state;
    if (auto error = lf_hashFile(path, state)) return error;
    if (crypto_sign_final_verify(&state, signature.data(), publicKey.data()) != 0)
        return "the signature does not match the file";
    return std::nullopt;
}

bool gf_parseHexInto(std::string_view hex, std::span<unsigned char> bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    if (hex.size() != 2 * bytes.size() || sodium_init() < 0) return false;
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin can stop at a non-hex character and still report
    // success, so length and end are compared too.
    if (sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        length != bytes.size() || end != hex.data() + hex.size()) {
        sodium_memzero(bytes.data(), bytes.size());
        return false;
    }
    return true;
}

std::string gf_hexText(std::span<const unsigned char> bytes) {
    // One character extra for the terminating zero that sodium_bin2hex writes; it is removed
    // below.
    std::string text(2 * bytes.size() + 1, '\0');
    if (sodium_init() < 0) return {};
    sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
    text.pop_back();
    return text;
}
