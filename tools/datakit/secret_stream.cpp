// Encrypting and decrypting the data-file container with libsodium's secret stream.
#include "tools/datakit/secret_stream.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>
#include <vector>

// Turns plain files into the encrypted container and back, one chunk at a time, without holding a
// whole file in memory. The file functions hand a work object to lf_writeThroughPart, which
// streams the input through it into a temporary file, runs its finish step and then renames the
// result. For encryption finish applies the requested damage; for decryption it does nothing.
// Failures travel as a StreamError, and the later steps are skipped once one is set. The asserts
// make the build fail if the container's sizes stop matching libsodium's.
static_assert(streamHeaderBytes == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(cipherChunkBytes == plainChunkBytes + crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(std::tuple_size_v<DataFileKey> == crypto_secretstream_xchacha20poly1305_KEYBYTES);

namespace {

// sodium_init returns 1 when the library is already set up, so only a negative value is a failure
// and repeated calls are fine.
StreamError lf_initSodium() {
    if (sodium_init() < 0) return "libsodium could not be initialised";
    return std::nullopt;
}

// Reads up to size bytes; returns how many arrived (fewer only at the end of the stream).
std::size_t lf_readUpTo(std::istream& in, unsigned char* buffer, std::size_t size) {
    // A short read sets the fail and end bits, which is normal for a last chunk, so the chunk
    // loops test bad() to find real read errors.
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount());
}

// Peeking finds the end before another read is tried, so the encrypting loop knows a chunk is the
// last while it can still tag it.
bool lf_atEnd(std::istream& in) { return in.peek() == std::istream::traits_type::eof(); }

// Appends to the file name, so data.bin becomes data.bin.part in the same directory.
std::filesystem::path lf_partPath(const std::filesystem::path& out) {
    std::filesystem::path part = out;
    part += ".part";
    return part;
}

void lf_removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Flips first and cuts second, so the flip offset is checked against the full length: in a file of
// 200 bytes, flipByte 100 with truncateTo 50 succeeds, and the cut then drops the changed byte.
StreamError lf_applyDamage(const std::filesystem::path& path, const StreamDamage& damage) {
    std::error_code ec;
    if (damage.flipByte) {
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) return fmt::format("Could not size {}: {}", path.string(), ec.message());
        if (*damage.flipByte >= size)
            return fmt::format("--flip-byte {} lies beyond the output's {} bytes", *damage.flipByte, size);
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>(*damage.flipByte));
        const int byte = file.get();
        // Reading moved the position on by one, and a file stream needs a seek between reading and
        // writing.
        file.seekp(static_cast<std::streamoff>(*damage.flipByte));
        file.put(static_cast<char>(~byte));
        if (!file) return fmt::format("Could not change byte {} of {}", *damage.flipByte, path.string());
    }
    if (damage.truncateTo) {
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) return fmt::format("Could not size {}: {}", path.string(), ec.message());
        // resize_file would lengthen the file if asked for more bytes than it has, so that is
        // refused; the exact size passes and changes nothing.
        if (*damage.truncateTo > size)
            return fmt::format("--truncate {} is longer than the output's {} bytes", *damage.truncateTo, size);
        std::filesystem::resize_file(path, *damage.truncateTo, ec);
        if (ec) return fmt::format("Could not truncate {}: {}", path.string(), ec.message());
    }
    return std::nullopt;
}

// Runs work into the temporary file beside out, then renames it into place; removes it on error.
template <typename Work>
StreamError lf_writeThroughPart(const std::filesystem::path& in, const std::filesystem::path& out, Work&& work) {
    std::ifstream input(in, std::ios::binary);
    if (!input) return "Could not open input file: " + in.string();
    const std::filesystem::path part = lf_partPath(out);
    StreamError error;
    try {
        {
            std::ofstream output(part, std::ios::binary | std::ios::trunc);
            if (!output) return "Could not open output file: " + out.string();
            error = work(input, output);
            // Closing flushes the last buffered bytes, so a full disk may show only here, and the
            // state is tested again before the rename.
            output.close();
            if (!error && !output) error = "Could not write output file: " + out.string();
        }
        // Runs on the closed file and before the rename, so a failure here leaves nothing under
        // the final name.
        if (!error) error = work.finish(part);
        if (!error) {
            std::error_code ec;
            std::filesystem::rename(part, out, ec);
            if (ec) error = fmt::format("Could not move {} into place: {}", out.string(), ec.message());
        }
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", out.string(), e.what());
    }
    if (error) lf_removeQuietly(part);
    return error;
}

}  // namespace

std::optional<DataFileKey> gf_parseKeyHex(std::string_view hex) {
    if (hex.size() != 2 * std::tuple_size_v<DataFileKey>) return std::nullopt;
    if (lf_initSodium()) return std::nullopt;
    DataFileKey key{};
    std::size_t length = 0;
    const char* end = nullptr;
    // sodium_hex2bin stops at the first character that is not a hex digit and, given an end
    // pointer, still reports success. 62 digits followed by zz would give a length of 31, hence
    // the checks of length and end.
    if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        length != key.size() || end != hex.data() + hex.size()) {
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    return key;
}

// Each pass encrypts up to 4096 bytes and adds 17. An input of 10000 bytes gives chunks of 4096,
// 4096 and 1808, written as 4113, 4113 and 1825 bytes, or 10075 with the header; an empty input
// gives 41.
StreamError gf_encryptStream(std::istream& in, std::ostream& out, const DataFileKey& key, bool noFinal) {
    if (auto error = lf_initSodium()) return error;
    crypto_secretstream_xchacha20poly1305_state state;
    std::array<unsigned char, streamHeaderBytes> header{};
    crypto_secretstream_xchacha20poly1305_init_push(&state, header.data(), key.data());
    out.write(reinterpret_cast<const char*>(header.data()), header.size());

    std::vector<unsigned char> plain(plainChunkBytes);
    std::vector<unsigned char> cipher(cipherChunkBytes);
    // Even an empty input gives one (empty) chunk, so the stream always has its final tag.
    for (;;) {
        const std::size_t got = lf_readUpTo(in, plain.data(), plain.size());
        // Must come before the end test: a stream with a read error also looks ended, and the part
        // read so far would be tagged as complete.
        if (in.bad()) return "Could not read input";
        const bool last = lf_atEnd(in);
        const unsigned char tag = last && !noFinal ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                   : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        unsigned long long cipherLength = 0;
        crypto_secretstream_xchacha20poly1305_push(&state, cipher.data(), &cipherLength, plain.data(), got, nullptr, 0,
                                                   tag);
        out.write(reinterpret_cast<const char*>(cipher.data()), static_cast<std::streamsize>(cipherLength));
        if (!out) return "Could not write output";
        if (last) break;
    }
    sodium_memzero(&state, sizeof state);
    sodium_memzero(plain.data(), plain.size());
    return std::nullopt;
}

StreamError gf_decryptStream(std::istream& in, std::ostream& out, const DataFileKey& key) {
    if (auto error = lf_initSodium()) return error;
    std::array<unsigned char, streamHeaderBytes> header{};
    const std::size_t headerLength = lf_readUpTo(in, header.data(), header.size());
    if (headerLength != header.size())
        return fmt::format("File too short: {} of the {} header bytes", headerLength, header.size());
    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header.data(), key.data()) != 0)
        return "Invalid header or key";

    std::vector<unsigned char> cipher(cipherChunkBytes);
    std::vector<unsigned char> plain(plainChunkBytes);
    StreamError error;
    for (std::uint64_t chunk = 1;; ++chunk) {
        const std::size_t got = lf_readUpTo(in, cipher.data(), cipher.size());
        if (in.bad()) {
            error = "Could not read input";
            break;
        }
        // Reached when the chunk before was not tagged final, as after a cut on a chunk boundary
        // or an encryption with noFinal, or when the file holds only a header.
        if (got == 0) {
            error = "No final chunk: the file ends early (truncated?)";
            break;
        }
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        // The state moves on with each chunk, so a chunk that was dropped, repeated or moved fails
        // here just like a damaged one.
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plainLength, &tag, cipher.data(), got,
                                                       nullptr, 0) != 0) {
            error = fmt::format("Decryption failed in chunk {} (wrong key or damaged file)", chunk);
            break;
        }
        out.write(reinterpret_cast<const char*>(plain.data()), static_cast<std::streamsize>(plainLength));
        if (!out) {
            error = "Could not write output";
            break;
        }
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            // Finds extra bytes only after a final chunk of the full 4113 bytes. After a shorter
            // one they are read together with it and the pull fails instead: 1825 bytes plus 10
            // extra arrive as a chunk of 1835 that does not authenticate.
            if (!lf_atEnd(in)) error = fmt::format("Unexpected data after the final chunk {}", chunk);
            break;
        }
    }
    // Failures leave the loop by break, not return, so the key state and the last plain bytes are
    // wiped then too.
    sodium_memzero(&state, sizeof state);
    sodium_memzero(plain.data(), plain.size());
    return error;
}

namespace {

constexpr std::size_t garbagePieceBytes = 65536;

struct EncryptWork {
    const DataFileKey& key;
    const StreamDamage& damage;
    StreamError operator()(std::istream& in, std::ostream& out) const {
        if (auto error = gf_encryptStream(in, out, key, damage.noFinal)) return error;
        // In pieces: the count may be far larger than memory, and a full disk ends it early.
        std::array<unsigned char, garbagePieceBytes> piece{};
        for (std::uint64_t left = damage.trailingGarbage; left > 0;) {
            // The minimum is taken in 64 bits before narrowing. A count of 150000 goes out as
            // 65536, 65536 and 18928 bytes.
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
            randombytes_buf(piece.data(), size);
            out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(size));
            if (!out) return "Could not write output";
            left -= size;
        }
        return std::nullopt;
    }
    // Comes after the trailing garbage is written, so the flip and cut offsets count those bytes
    // as well.
    StreamError finish(const std::filesystem::path& part) const { return lf_applyDamage(part, damage); }
};

struct DecryptWork {
    const DataFileKey& key;
    StreamError operator()(std::istream& in, std::ostream& out) const { return gf_decryptStream(in, out, key); }
    StreamError finish(const std::filesystem::path&) const { return std::nullopt; }
};

}  // namespace

StreamError gf_encryptFile(const std::filesystem::path& in, const std::filesystem::path& out, const DataFileKey& key,
                           const StreamDamage& damage) {
    return lf_writeThroughPart(in, out, EncryptWork{key, damage});
}

StreamError gf_decryptFile(const std::filesystem::path& in, const std::filesystem::path& out, const DataFileKey& key) {
    return lf_writeThroughPart(in, out, DecryptWork{key});
}
