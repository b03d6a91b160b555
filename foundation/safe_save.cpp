// Whole-file replacement through a synced temporary file and a rename.
#include "foundation/safe_save.h"

#include "platform/fs/durable_file.h"

#include <fmt/format.h>

#include <exception>
#include <random>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Hidden, and unique enough that saves of one file from several threads never meet.
fs::path lf_uniqueTempPath(const fs::path& target) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    fs::path name = ".";
    name += target.filename();
    name += fmt::format(".{:016x}.tmp", generator());
    // The temporary file shares the target's folder, so the later rename stays within one file
    // system and need not copy. A target "a.xml" gives ".a.xml.", 16 hex digits and ".tmp".
    return target.parent_path() / name;
}

// The new file takes the old one's permissions, so a replacement changes content only.
void lf_copyPermissions(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const fs::file_status status = fs::status(from, error);
    // With no old file the new one keeps the permissions it was created with. A failed change is
    // ignored and does not fail the save.
    if (!error && fs::is_regular_file(status)) fs::permissions(to, status.permissions(), error);
}

}  // namespace

FileReplacement::FileReplacement(fs::path target, fs::path tempPath)
    : target_(std::move(target)), tempPath_(std::move(tempPath)) {
    std::error_code ignored;
    if (tempPath_.empty()) {
        // Up to four random names are tried; if none can be created, file_ stays null, which
        // failed() reports.
        for (int attempt = 0; attempt < 4 && file_ == nullptr; ++attempt) {
            tempPath_ = lf_uniqueTempPath(target_);
            file_ = files::gf_createNewFile(tempPath_);
        }
    } else {
        fs::remove(tempPath_, ignored);
        file_ = files::gf_createNewFile(tempPath_);
    }
    if (file_ != nullptr) lf_copyPermissions(target_, tempPath_);
}

FileReplacement::~FileReplacement() {
    if (!committed_) discard();
}

bool FileReplacement::write(std::string_view bytes) {
    if (failed()) return false;
    // A short write sets failed_ for good, so a file with a gap can't be committed later. Empty
    // input skips fwrite, since an empty view's data pointer may be null.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    return !failed_;
}

bool FileReplacement::commit() {
    // A second commit() after a successful one also returns false, but discard() then removes
    // nothing because committed_ is set.
    if (committed_ || failed()) {
        discard();
        return false;
    }
    // The sync needs the open handle and must precede the rename, or a crash could leave the
    // target's name on content that never reached the disk. The close runs even after a failed
    // sync, so the handle is released either way.
    const bool synced = files::gf_syncFileToDisk(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!synced || !closed) {
        failed_ = true;
        discard();
        return false;
    }
    std::error_code error;
    fs::rename(tempPath_, target_, error);
    if (error) {
        failed_ = true;
        discard();
        return false;
    }
    committed_ = true;
    // The content is safe already; a folder that cannot be synced only delays the new name.
    files::gf_syncFolderToDisk(target_.parent_path());
    return true;
}

void FileReplacement::discard() {
    // Closed before the removal, because Windows normally refuses to delete an open file. Clearing
    // the pointer makes repeated calls harmless.
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!committed_ && !tempPath_.empty()) {
        std::error_code ignored;
        fs::remove(tempPath_, ignored);
    }
    failed_ = true;
}

bool gf_saveFileSafely(const fs::path& target, const ContentWriter& writeContent) {
    try {
        // Every early return below, and an exception from the writer, runs the destructor, which
        // removes the temporary file.
        FileReplacement replacement(target);
        if (!replacement.isOpen()) return false;
        // The second test catches a writer that returns true although one of its writes failed.
        if (!writeContent(replacement) || replacement.failed()) return false;
        return replacement.commit();
    } catch (const std::exception&) {
        return false;
    }
}

bool gf_saveFileSafely(const fs::path& target, std::string_view content) {
    return gf_saveFileSafely(target, [content](FileReplacement& file) { return file.write(content); });
}
