// Files that must reach the disk whole: exclusive creation of a new file and the flushes that
// make its data and its name durable before it replaces an older file.
#pragma once

#include <cstdio>
#include <filesystem>

namespace files {

// Opens a new file for binary writing. Null when the path exists already or cannot be created,
// so a left-over file or a planted link is never written through.
std::FILE* gf_createNewFile(const std::filesystem::path& path);

// Pushes the stream's buffer and the file's data to the disk. False when either fails (a full
// disk shows here at the latest).
bool gf_syncFileToDisk(std::FILE* file);

// Makes the names in a folder durable (after a rename into it). False when the folder cannot be
// opened or synced; some file systems do not support it, which callers may ignore.
bool gf_syncFolderToDisk(const std::filesystem::path& folder);

}  // namespace files
