// Which airport file serves an airport, and fetching archived files from the download site.
#pragma once

#include "foundation/download.h"
#include "foundation/fixed_code.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Folders and files of the parking data (relative to the program's folder).
struct ParkingPaths {
    std::filesystem::path myThirdparty{"airports/my_thirdparty"};
    std::filesystem::path myOrbx{"airports/my_ORBX"};
    std::filesystem::path parkAirportFile{"airports/park_airport.xml"};
    std::filesystem::path otherAirportFile{"airport.xml"};
    // What the add-on airport scan wrote into "my_ORBX" and "my_thirdparty", and its log.
    std::filesystem::path scanWrittenFiles{"airports/AddonScanFiles.txt"};
    std::filesystem::path airportsScanLog{"output/info/AirportsScanLog.txt"};
};
const ParkingPaths& gf_parkingPaths();

// The name of the airport file to use, the first that applies: the name a valid link file in
// "my_thirdparty" holds, that folder's airport file, the same two in "my_ORBX", then the archived
// stock file when the airports database lists the airport with a stand. Empty when none applies.
// A file-system error other than a missing file is raised (std::filesystem::filesystem_error).
std::string gf_findApf(const FixedCode<4>& icao);

// Whether the airport has an airport file: by the same rule as gf_findApf.
bool gf_hasApf(const FixedCode<4>& icao);

// The download site's address of an archived file: the base (ending in "/downloads/"), "P3D/"
// and the name, with every character that a URL path does not carry plainly written as %XX.
std::string gf_archivedApfUrl(std::string_view base, std::string_view name);

// The largest archived file taken: far above the largest airport's, so a site that sends more
// sends no parking file.
inline constexpr std::int64_t archivedApfMaxBytes = std::int64_t{64} << 20;

// Fetches the archived file of that name into the local path, replacing it only with a whole
// transfer within the limits. Empty on success; else "failed to download: '<address>'" (logged).
std::string gf_downloadArchivedApf(std::string_view name, const std::filesystem::path& localPath,
                                   const DownloadLimits& limits = {.maxBytes = archivedApfMaxBytes});
