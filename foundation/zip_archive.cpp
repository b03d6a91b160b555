// The zip archive wrapper over libzip.
#include "foundation/zip_archive.h"

#include <fmt/format.h>
#include <zip.h>

#include <memory>
#include <vector>

namespace {

// When zip_open fails there is no archive to ask for a message, only the code, so a temporary
// error object turns it into text. The text is copied before zip_error_fini, which may free it.
std::string lf_openErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Lets the unique_ptr in readEntry close the entry on each of its return paths.
struct EntryFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

void PrintTo(const ZipEntry& entry, std::ostream* out) {
    *out << "{" << entry.index << ", \"" << entry.name << "\", " << entry.size << "}";
}

ZipArchive::~ZipArchive() {
    // zip_discard drops pending additions without writing. It runs before the member buffers_ is
    // destroyed, so libzip lets go of the bytes while they still exist.
    if (archive_ != nullptr) zip_discard(archive_);
}

ZipError ZipArchive::open(const std::filesystem::path& path, ZipMode mode) {
    // Opening over a held archive would lose its handle; close() has to come first.
    if (archive_ != nullptr) return "an archive is open already";
    // Reading checks the archive's consistency up front, so that a damaged directory fails here.
    const int flags = mode == ZipMode::read ? ZIP_RDONLY | ZIP_CHECKCONS : ZIP_CREATE | ZIP_TRUNCATE;
    int code = 0;
    archive_ = zip_open(path.c_str(), flags, &code);
    if (archive_ == nullptr) return lf_openErrorText(code);
    mode_ = mode;
    return std::nullopt;
}

ZipError ZipArchive::listEntries(std::vector<ZipEntry>& entries) const {
    entries.clear();
    // An unopened archive counts as an empty list here, whereas readEntry and addBuffer report it
    // as an error.
    if (archive_ == nullptr) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // On an error the entries collected so far remain in the vector, so the returned error has
        // to be checked before the list is used.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &stat) != 0)
            return fmt::format("entry {}: {}", i, zip_strerror(archive_));
        // libzip marks in `valid` which fields it filled in; the others hold no usable value.
        if ((stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0 || stat.name == nullptr)
            return fmt::format("entry {} states no name or size", i);
        entries.push_back({static_cast<std::uint64_t>(i), stat.name, stat.size});
    }
    return std::nullopt;
}

ZipError ZipArchive::readEntry(const ZipEntry& entry, const std::function<bool(std::string_view)>& sink) const {
    if (archive_ == nullptr) return "no archive is open";
    // The entry is found by its index alone, so it should come from listEntries on this same
    // archive. The name serves the messages and the size the check of the length.
    const std::unique_ptr<zip_file_t, EntryFileCloser> file(zip_fopen_index(archive_, entry.index, 0));
    if (!file) return fmt::format("{}: {}", entry.name, zip_strerror(archive_));
    std::vector<char> buffer(zipReadChunkBytes);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) return fmt::format("{}: {}", entry.name, zip_file_strerror(file.get()));
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        // More than stated means the directory and the data disagree; stop before taking it.
        if (total > entry.size) break;
        if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return fmt::format("{}: the bytes could not be taken", entry.name);
    }
    // Catches both directions. With 100 bytes stated, data that ends at 80 arrives here with 80; a
    // read that lifts the total to 120 leaves the loop before the sink sees it and is reported as
    // 120.
    if (total != entry.size) return fmt::format("{}: {} bytes read, {} stated", entry.name, total, entry.size);
    return std::nullopt;
}

ZipError ZipArchive::addBuffer(std::string_view name, std::string bytes, ZipCompression compression) {
    if (archive_ == nullptr) return "no archive is open";
    if (mode_ != ZipMode::write) return "the archive is open for reading";
    // libzip keeps a pointer to these bytes and reads them only in zip_close. A deque does not
    // move its elements when it grows at the end, so pointers from earlier calls stay valid.
    std::string& kept = buffers_.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
    if (source == nullptr) {
        buffers_.pop_back();
        return fmt::format("{}: {}", name, zip_strerror(archive_));
    }
    const std::string entryName(name);
    // On success the archive takes over the source, so it is freed here only after a failure.
    // Without the overwrite flag a name already present makes the call fail.
    const zip_int64_t index = zip_file_add(archive_, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        buffers_.pop_back();
        return fmt::format("{}: {}", entryName, zip_strerror(archive_));
    }
    // The entry already belongs to the archive at this point, so its buffer stays even when the
    // level cannot be set.
    if (compression == ZipCompression::fast &&
        zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) != 0)
        return fmt::format("{}: {}", entryName, zip_strerror(archive_));
    return std::nullopt;
}

ZipError ZipArchive::close() {
    if (archive_ == nullptr) return std::nullopt;
    ZipError error;
    if (zip_close(archive_) != 0) {
        // The message belongs to the archive, so it is copied before zip_discard frees it. A
        // failed zip_close leaves the archive allocated, which makes the discard necessary.
        error = zip_strerror(archive_);
        zip_discard(archive_);
    }
    archive_ = nullptr;
    // The bytes may go only now, since zip_close reads them while writing.
    buffers_.clear();
    return error;
}
