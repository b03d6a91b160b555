// The generated airport files of airports that no archived file covers: copied into the folder
// "tblo" and zipped into "tblo/tblo.zip", which the user sends to the maker.
#pragma once

#include "foundation/zip_archive.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The maker's address for "tblo.zip".
inline constexpr std::string_view makerAirportsMail = "airports@tarnwick.example";

// Airport files in "tblo.zip" after the last scan, 0 when none. Written by the scan on the
// worker's thread; gf_clearZippedAirportsCount clears it with the window's copy.
inline std::atomic<std::int64_t> ZippedCount{0};

// Copies this scan's generated files in "my_thirdparty" of airports the airports database lists
// into "tblo". A generated file of an airport that a link file in "my_thirdparty" serves is
// removed instead, so that the link stays the airport's only source. Failures are logged.
void gf_copyUnlinkedToTblo();

enum class TbloZip {
    nothingToZip,  // every airport is covered by an archived file
    zipped,        // "tblo.zip" written, the copies removed, the "tblo.zip" button enabled
    failed,        // logged; the copies stay in "tblo"
};
TbloZip gf_zipTblo();

// Zips the files directly in "tblo" into the zip at that path. False (logged) when "tblo" is no
// folder, the archive cannot be made, a file cannot be read or added, or no non-empty zip results.
bool gf_zipFolder(const std::filesystem::path& zipPath);

// Closes the archive and logs what it holds; true when it closed, files were added and the zip
// exists as a file that is not empty.
bool gf_finishZip(ZipArchive& archive, const std::filesystem::path& zipPath, std::size_t filesAdded);

// The whole file; nothing when it cannot be opened or its size cannot be read. A read that ends
// early at the end of the file gives what was read.
std::optional<std::string> gf_readFileBytes(const std::filesystem::path& path);
