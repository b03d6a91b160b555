// Replacing a file whole or not at all: the new content goes to a new file beside the target,
// which is flushed to disk and then renamed over the target, so a crash or a full disk never
// leaves a truncated file behind.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>

// A new file beside its target, written piece by piece. commit() puts it in the target's place;
// destroyed uncommitted (a failure, an exception) it is removed and the target stays untouched.
class FileReplacement {
public:
    // With an empty tempPath a unique name beside the target is made up. An existing file at
    // tempPath (left over from a crash) is removed first.
    explicit FileReplacement(std::filesystem::path target, std::filesystem::path tempPath = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // False when the new file could not be created; every later step then fails.
    bool isOpen() const { return file_ != nullptr; }
    // Appends bytes. Once a write has failed, the replacement stays failed.
    bool write(std::string_view bytes);
    bool failed() const { return failed_ || file_ == nullptr; }
    // Flushes, syncs and closes the new file and renames it over the target. False when any step
    // fails; the new file is then removed and the target is as it was.
    bool commit();
    // Gives up: removes the new file, the target stays as it was.
    void discard();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& tempPath() const { return tempPath_; }

private:
    std::filesystem::path target_;
    std::filesystem::path tempPath_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool committed_ = false;
};

// Fills a replacement; false abandons the save.
using ContentWriter = std::function<bool(FileReplacement&)>;

// Replaces the target with what the writer writes. True only when the new file is in place;
// otherwise the old file (if any) is whole and no temporary file is left. Never throws.
bool gf_saveFileSafely(const std::filesystem::path& target, const ContentWriter& writeContent);
bool gf_saveFileSafely(const std::filesystem::path& target, std::string_view content);
