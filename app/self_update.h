// The start-up version check: the download site's version list against the running program and
// the local data, with the downloads and scans it calls for, and the program update.
#pragma once

#include "foundation/download.h"

#include <cstdint>
#include <string_view>

// In the program's folder while it is read.
inline constexpr std::string_view versionListName = "versions.json";

// Bounds of what the site may send.
inline constexpr std::int64_t versionListMaxBytes = std::int64_t{1} << 20;
inline constexpr std::int64_t dataFileMaxBytes = std::int64_t{256} << 20;
inline constexpr std::int64_t releaseNotesMaxBytes = std::int64_t{64} << 20;

// The whole check (first run of the process, and production mode). False only when a new
// program version lies ready in "new_version" and the stop "NEW VERSION" is requested; true
// otherwise, also when the site cannot be reached (logged). A version list that is no JSON or
// holds a version without whole numbers raises its error; a failed program update raises
// vel::UserErrorException 112. Data files are replaced only by downloads that decrypt; a failed
// one leaves the old file and its version setting as they were. `limits` bound every download
// (tests shorten them); the sizes are capped by the bounds above and the archive's stated size.
bool gf_checkVersions(const DownloadLimits& limits = {});
