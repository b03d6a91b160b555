// What the add-on airport scan wrote into "my_ORBX" and "my_thirdparty". Users keep airport and
// link files of their own there too, and a parking file of the user's looks like a generated one,
// so the scan keeps a record of its files ("airports/AddonScanFiles.txt": each path with the
// size and checksum of what was written) and a later scan removes those and nothing else.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

// A new scan: its own record starts empty, and the files the record names become the last scan's.
// Entries that name anything but a file directly in one of the two folders are passed over.
void gf_beginScanFiles();

// Removes the last scan's files that this scan did not write again and that still hold what the
// scan wrote; a file changed since is the user's now and stays (logged). Called once no task
// writes any more.
void gf_removeFilesOfLastScan();

enum class ScanFileWrite {
    written,
    kept,    // a file of the user's lies at that name (in any case): left alone, scan log line
    failed,  // the writer failed
};

// Writes one of this scan's files through `write` and records it; a file of the last scan is
// replaced in place unless it was changed since (then it is the user's and kept). Writes of the same file name
// are serialised, since two BGL files may hold the same airport; other airports' files are
// written at the same time. The file's folder is created when missing. Throws std::filesystem::filesystem_error when
// the folder cannot be listed.
// `write` puts exactly `bytes` at the path; it is not called when the scan's file there holds them
// already.
ScanFileWrite gf_writeScanFile(const std::filesystem::path& path, std::string_view bytes,
                               const std::function<bool(const std::filesystem::path&)>& write);

// This scan's files directly in the folder, in name order.
std::vector<std::filesystem::path> gf_scanFilesIn(const std::filesystem::path& folder);

// Removes one of this scan's files and its record entry; false (error line) when the removal fails.
bool gf_removeScanFile(const std::filesystem::path& path);

// Replaces the record with this scan's files; false (error line) when it cannot be written.
bool gf_saveScanFileRecord();

// This scan's record empty (tests).
void gf_resetScanWrittenFiles();
