// The add-on airport scan: walks the add-on scenery folders that "afolder0" to "afolder9" name,
// runs one scan task per BGL file with an airport section, fills "my_ORBX" and "my_thirdparty"
// afresh with link files and generated airport files, writes "AirportsScanLog.txt" and zips the
// airports that no archived file covers into "tblo/tblo.zip" for the maker.
#pragma once

#include "airportparking/tblo_archive.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// Files in "my_thirdparty" after the last scan; the scan shows it as the window's "# thirdp".
// Written by the scan on the worker's thread.
inline std::atomic<std::int64_t> ThirdPartyFileCount{0};

// The scan, called by the start-up worker while SCAN_AIRPORTS is on; switches SCAN_AIRPORTS off.
// Throws vel::UserErrorException 49 (no afolder set; the manual's and the parameter file's
// folders are opened) or 42 (an afolder in the stock airports folder) before it touches a file;
// a folder whose status cannot be read raises its std::filesystem::filesystem_error.
void gf_scanAddonAirports();

// The folders of the set afolder settings, in their order; throws 42 as above.
std::vector<std::filesystem::path> gf_addonAirportFolders();

// Scans and reports, replacing the files of the last scan (those it does not write again are
// removed); then SCAN_AIRPORTS is switched off and saved. Returns what became of "tblo".
TbloZip gf_runAirportScan(const std::vector<std::filesystem::path>& folders);

struct AirportScanReport {
    bool thirdPartyFiles = false;  // the scan wrote files into "my_thirdparty" that are still there
    TbloZip zip = TbloZip::nothingToZip;
};
// The scan proper, the scan log, "tblo" and its zip. Returns once no task of the scan runs.
AirportScanReport gf_scanAirportsAndReport(const std::vector<std::filesystem::path>& folders);

void gf_scanAirportFolders(const std::vector<std::filesystem::path>& folders);

// Walks one folder (not into the stock airports folder) and runs a scan task per BGL file with an
// airport section; failures of tasks and of the walk go to the scan log and the walk goes on.
void gf_scanAirportFolder(const std::filesystem::path& folder);

// The window's count of zipped airports, and ZippedCount, back to 0.
void gf_clearZippedAirportsCount();

// What tests replace: how long the scan waits for a task, and the task body (gf_processBGLfile
// unless set).
struct AirportScanSeams {
    std::chrono::milliseconds resultWait{std::chrono::seconds(10)};
    std::function<void(const std::filesystem::path& file)> taskBody;
};
void gf_setAirportScanSeams(AirportScanSeams seams);
void gf_resetAirportScanSeams();
