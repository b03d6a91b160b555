// The liveries scan: walks the livery folders that "lfolder0" to "lfolder9" name, reads every
// aircraft.cfg and sim.cfg in a scan task of its own, and writes the liveries found into
// "LiveriesScanned.xml" with the scan reports.
#pragma once

#include "aircraftdata/livery_data.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <vector>

enum class LiveryScanOutcome {
    written,     // "LiveriesScanned.xml" and the reports written; SCAN_LIVERIES off
    stopped,     // the run is stopping: nothing written, "LiveriesScanned.xml" gone; SCAN_LIVERIES off
    saveFailed,  // a file could not be written (logged); SCAN_LIVERIES stays on
};

// The scan, called by the start-up worker. After `stopped` the scan result must not be
// processed: its file was removed. Throws vel::UserErrorException 48 (no livery folder set),
// 243 (a set folder does not exist) or 53 (no livery found); a walk that cannot test a folder
// raises its filesystem error.
LiveryScanOutcome gf_scanLiveries();

// The set livery folders in the order of their settings; throws 243 for one that does not exist.
std::vector<std::filesystem::path> gf_liveryFolders();

enum class FolderScanResult { nothingFound, stopped, written, saveFailed };

// The scan proper over the folders; returns once no task of it runs any more.
FolderScanResult gf_scanLiveryFolders(const std::vector<std::filesystem::path>& folders);

// Walks one folder, runs a task per livery file and appends the tasks' liveries to
// ScannedLiveries; a task that fails or does not finish in time loses its liveries (logged).
void gf_searchLiveriesInFolder(std::uint16_t folderIndex, const std::filesystem::path& folder);

// Keeps of each airline, operator and model only the liveries of the lowest folder index.
void gf_prioritizeLiveries(std::list<LiveryData>& liveries);

// What tests replace: how long the scan waits for a task's result, and the task body (the
// ordinary or IVAO reader unless set; `ivao` says which the file is for).
struct LiveryScanSeams {
    std::chrono::milliseconds resultWait{std::chrono::seconds(10)};
    std::function<std::list<LiveryData>(std::uint16_t folderIndex, const std::filesystem::path& file, bool ivao)>
        taskBody;
};
void gf_setLiveryScanSeams(LiveryScanSeams seams);
void gf_resetLiveryScanSeams();
