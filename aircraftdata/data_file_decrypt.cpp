// Decrypting the reference data files (libsodium secret stream, XChaCha20-Poly1305) into their
// plain files, the key they are read with, and removing the plain files again.
#include "aircraftdata/data_file_decrypt.h"

#include "aircraftdata/data_file_key.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/text_conversion.h"

#include <fmt/format.h>
#include <sodium.h>

#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Turns an encrypted reference file into its plain file and deletes plain files again.
// gf_streamDecrypt is the way in: it copies the shared key under keyMutex, hands it to
// lf_streamDecryptFile and turns every standard exception from there into a log line, the removal
// of the plain file and false. The worker reads the header first and then fixed-size chunks in
// file order, because each chunk advances the cipher state the next one needs. A key set later
// affects the next decryption, not one already running.
constexpr std::size_t headerBytes = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr std::size_t plainChunkBytes = 4096;
// Each sealed chunk is 17 bytes longer than its text, so 4096 plain bytes occupy 4113 in the file;
// 10000 plain bytes make chunks of 4113, 4113 and 1825.
constexpr std::size_t cipherChunkBytes = plainChunkBytes + crypto_secretstream_xchacha20poly1305_ABYTES;

static_assert(headerBytes == 24);
// The library takes the key as a bare pointer and reads this many bytes from it, so a shorter key
// type would be read past its end.
static_assert(std::tuple_size_v<DataFileKey> == crypto_secretstream_xchacha20poly1305_KEYBYTES);

std::mutex keyMutex;
DataFileKey currentKey = defaultDataFileKey;

// Log texts must not fail on a path that is no valid UTF-8.
std::string lf_pathText(const std::filesystem::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return path.string();
    }
}

// Going through char8_t makes the path class read the bytes as UTF-8; a plain char string would be
// taken in the platform's narrow encoding.
std::filesystem::path lf_pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::size_t lf_readUpTo(std::ifstream& in, unsigned char* buffer, std::size_t size) {
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
    // Reaching the end of the file sets the fail and end bits but not the bad bit, so a short last
    // read is no error here; gcount tells how much arrived, and a further call returns 0.
    if (in.bad()) throw std::runtime_error("Could not read input file");
    return static_cast<std::size_t>(in.gcount());
}

// Wipes the decryption state and key copy however the worker ends.
struct SecretScope {
    crypto_secretstream_xchacha20poly1305_state state{};
    DataFileKey key{};
    ~SecretScope() {
        sodium_memzero(&state, sizeof state);
        sodium_memzero(key.data(), key.size());
    }
};

void lf_streamDecryptFile(const DataFileKey& key, const std::string& inputPath, const std::string& outputPath) {
    // A repeated call returns 1, so only negative values mean failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    std::ifstream in(lf_pathFromUtf8(inputPath), std::ios::binary);
    if (!in) throw std::runtime_error("Could not open input file: " + inputPath);
    std::ofstream out(lf_pathFromUtf8(outputPath), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Could not open output file: " + outputPath);

    SecretScope secret;
    secret.key = key;
    std::array<unsigned char, headerBytes> header{};
    if (lf_readUpTo(in, header.data(), header.size()) != header.size())
        throw std::runtime_error("Incomplete header: the file is shorter than the stream header");
    if (crypto_secretstream_xchacha20poly1305_init_pull(&secret.state, header.data(), secret.key.data()) != 0)
        throw std::runtime_error("Invalid header or key");

    std::vector<unsigned char> cipher(cipherChunkBytes);
    std::vector<unsigned char> plain(plainChunkBytes);
    // A stream is complete only with its final chunk: running out of bytes before it means the
    // file was cut short, and bytes after it mean it is not the file that was made.
    for (;;) {
        const std::size_t got = lf_readUpTo(in, cipher.data(), cipher.size());
        if (got == 0) throw std::runtime_error("Incomplete file: the stream ends without its final chunk");
        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        // Pull checks the chunk's authentication before yielding text, and it must get exactly the
        // bytes of one sealed chunk. Only the last chunk may therefore be shorter than
        // cipherChunkBytes.
        if (crypto_secretstream_xchacha20poly1305_pull(&secret.state, plain.data(), &plainLength, &tag, cipher.data(),
                                                       got, nullptr, 0) != 0)
            throw std::runtime_error("Decryption failed");
        out.write(reinterpret_cast<const char*>(plain.data()), static_cast<std::streamsize>(plainLength));
        if (!out) throw std::runtime_error("Could not write output file: " + outputPath);
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) break;
    }
    // A final chunk of full size ends the read before the end of the file is noticed, so it has to
    // be probed for.
    if (in.peek() != std::ifstream::traits_type::eof())
        throw std::runtime_error("Unexpected data after the final chunk");
    sodium_memzero(plain.data(), plain.size());
    // Closing flushes the buffered rest, so a full disk may show only now.
    out.close();
    if (!out) throw std::runtime_error("Could not write output file: " + outputPath);
}

}  // namespace

const DataFilePaths& gf_dataFilePaths() {
    static const DataFilePaths paths = [] {
        const auto& input = gf_fixedPaths().input;
        // The values fill the struct by position and must keep the order of its members.
        return DataFilePaths{input / "dbase.enc",    input / "dbase.xml",        input / "airports.enc",
                             input / "airports.xml", input / "AIG-regcodes.enc", gf_fixedPaths().aigRegcodes};
    }();
    return paths;
}

DataFileKey gf_dataFileKey() {
    std::lock_guard lock(keyMutex);
    return currentKey;
}

void gf_setDataFileKey(const DataFileKey& key) {
    std::lock_guard lock(keyMutex);
    currentKey = key;
}

// Takes no lock itself, since the setter locks the non-recursive mutex.
void gf_resetDataFileKey() { gf_setDataFileKey(defaultDataFileKey); }

bool gf_streamDecrypt(const std::filesystem::path& encrypted, const std::filesystem::path& plain) {
    try {
        SecretScope secret;
        secret.key = gf_dataFileKey();
        lf_streamDecryptFile(secret.key, path_to_utf8(encrypted), path_to_utf8(plain));
        return true;
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{} exception: {}", "gf_streamDecrypt", e.what()));
    }
    // The worker's streams are closed by now, so an open handle of its own cannot block the
    // removal. A plain file left from an earlier run goes too, even when the encrypted one could
    // not be opened.
    gf_removeIfExists(plain);
    return false;
}

void gf_removeIfExists(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error code overload a missing file is no error, so only real failures are logged.
    std::filesystem::remove(path, ec);
    if (ec) gf_logError(fmt::format("Warning: could not remove {}, errorcode: {}", lf_pathText(path), ec.message()));
}
