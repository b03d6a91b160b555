// The encrypted container of the reference data files: a libsodium secret stream
// (XChaCha20-Poly1305) of a 24-byte header and chunks of at most 4096 plain bytes,
// the last chunk tagged final. Encrypting, strict decrypting, and damaged forms for tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

using DataFileKey = std::array<unsigned char, 32>;

inline constexpr std::size_t streamHeaderBytes = 24;
inline constexpr std::size_t plainChunkBytes = 4096;
inline constexpr std::size_t cipherChunkBytes = plainChunkBytes + 17;

// Deliberate faults in an encrypted output, so tests can check that a reader refuses it.
struct StreamDamage {
    bool noFinal = false;                     // no chunk carries the final tag
    std::optional<std::uint64_t> flipByte;    // offset of one byte whose bits are all inverted
    std::optional<std::uint64_t> truncateTo;  // the output is cut to this many bytes
    std::uint64_t trailingGarbage = 0;        // random bytes appended after the last chunk
};

// Empty when the operation succeeded, otherwise what went wrong.
using StreamError = std::optional<std::string>;

// 64 hex digits (either case) to a key; nothing for any other text.
std::optional<DataFileKey> gf_parseKeyHex(std::string_view hex);

// Streams in into out. With noFinal every chunk is tagged as an ordinary message.
StreamError gf_encryptStream(std::istream& in, std::ostream& out, const DataFileKey& key, bool noFinal = false);

// Strict: a short header, a chunk that does not authenticate, a stream without a final chunk
// and bytes after the final chunk are all errors. Plain bytes are written as they are verified,
// so the caller discards out on error.
StreamError gf_decryptStream(std::istream& in, std::ostream& out, const DataFileKey& key);

// File forms. The output appears only when the whole operation succeeded: the work goes to a
// temporary file beside it that is renamed at the end and removed on any failure, so an
// existing output is left untouched by a failed run.
StreamError gf_encryptFile(const std::filesystem::path& in, const std::filesystem::path& out, const DataFileKey& key,
                           const StreamDamage& damage = {});
StreamError gf_decryptFile(const std::filesystem::path& in, const std::filesystem::path& out, const DataFileKey& key);
