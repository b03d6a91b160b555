// The add-on airport scan's own log, "AirportsScanLog.txt": the lines every scan task adds while
// the scan runs, written out once at its end.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Filled by the scan tasks and the scan's driver, written and emptied by the driver; the lines
// are guarded by the mutex. gf_resetAirportScanLog empties it (tests).
struct AirportScanLog {
    std::mutex mutex;
    std::vector<std::string> lines;
};
inline AirportScanLog airportScanLog;

// Appends one line; any thread.
void gf_addScanLogLine(std::string_view text);

// A new scan: the lines of an earlier one dropped, room for 2048 reserved.
void gf_beginScanLog();

// The lines so far, copied under the mutex.
std::vector<std::string> gf_scanLogLines();

// Writes every line, one per line, and empties the log. False when the file cannot be written
// (the lines are dropped all the same: the next scan starts afresh).
bool gf_writeScanLog(const std::filesystem::path& path);

void gf_resetAirportScanLog();
