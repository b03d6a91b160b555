// Checking the Ed25519 signature of a whole file piece by piece (libsodium's multi-part form,
// Ed25519ph) so that no file is held in memory whole, and the hex texts that keys and signatures
// are written in.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

using SigningPublicKey = std::array<unsigned char, 32>;
using FileSignature = std::array<unsigned char, 64>;

// Empty when the operation succeeded, otherwise what went wrong.
using SignatureError = std::optional<std::string>;

// Empty only when the file's bytes carry the signature under the key; a file that cannot be read
// or does not match is an error.
SignatureError gf_verifyFileSignature(const std::filesystem::path& path, const FileSignature& signature,
                                      const SigningPublicKey& publicKey);

// Exactly two hex digits (either case) per byte of `bytes`; false for any other text, and then
// `bytes` holds zeros.
bool gf_parseHexInto(std::string_view hex, std::span<unsigned char> bytes);

template <std::size_t N>
std::optional<std::array<unsigned char, N>> gf_parseHex(std::string_view hex) {
    std::array<unsigned char, N> bytes{};
    if (!gf_parseHexInto(hex, bytes)) return std::nullopt;
    return bytes;
}

// Lower-case hex digits, two per byte.
std::string gf_hexText(std::span<const unsigned char> bytes);
