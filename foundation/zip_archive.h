// Zip archives through libzip: opening one for reading or for writing, listing its entries,
// reading an entry piece by piece and adding a buffer as an entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct zip;

// Empty when the operation succeeded, otherwise what went wrong.
using ZipError = std::optional<std::string>;

// Pieces of an entry handed to a reader.
inline constexpr std::size_t zipReadChunkBytes = 524288;

struct ZipEntry {
    std::uint64_t index = 0;
    std::string name;        // as stored (UTF-8 guessed from the archive's flags); never a path to trust
    std::uint64_t size = 0;  // uncompressed bytes, as the archive states them

    friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};
void PrintTo(const ZipEntry& entry, std::ostream* out);

// How an added entry is packed: libzip's usual deflate, or its fastest level.
enum class ZipCompression { standard, fast };

enum class ZipMode {
    read,
    // A new archive in place of any file at the path; it appears only when close() succeeds.
    write,
};

// One open archive; closed (write mode: discarded) when destroyed. Not copyable.
class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Fails when an archive is already open here, or libzip cannot open or create the file (the
    // text says why, e.g. "Not a zip archive").
    ZipError open(const std::filesystem::path& path, ZipMode mode);
    bool isOpen() const { return archive_ != nullptr; }

    // Every entry in archive order; empty for an empty or unopened archive. An entry whose name
    // or size the archive does not state is an error.
    ZipError listEntries(std::vector<ZipEntry>& entries) const;

    // Hands the entry's bytes to `sink` in pieces of at most zipReadChunkBytes. Fails when the
    // entry cannot be opened, a read fails (a damaged entry fails its checksum at the latest with
    // its last piece), the sink returns false, or the bytes read differ from the stated size.
    // The sink may have received bytes before a failure: callers discard them.
    ZipError readEntry(const ZipEntry& entry, const std::function<bool(std::string_view)>& sink) const;

    // Adds the bytes as an entry of that name (write mode). The archive keeps the bytes until
    // close(). A second entry of the same name is an error.
    ZipError addBuffer(std::string_view name, std::string bytes, ZipCompression compression = ZipCompression::standard);

    // Closes the archive; in write mode this writes it, and a failure leaves no archive file
    // (nor does an archive without entries: libzip writes none). Closed afterwards either way.
    ZipError close();

private:
    zip* archive_ = nullptr;
    ZipMode mode_ = ZipMode::read;
    std::deque<std::string> buffers_;  // the bytes of added entries, until close(); never moved
};
