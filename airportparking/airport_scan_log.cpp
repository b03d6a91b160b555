// The add-on airport scan's log lines.
#include "airportparking/airport_scan_log.h"

#include "foundation/text_file.h"

#include <utility>

namespace {

// Keeps the scan's lines in one shared list that each function here locks before touching, so scan
// tasks can add lines in parallel. The driver begins the log, lets the tasks add, then writes it.
constexpr std::size_t reservedLines = 2048;

}  // namespace

void gf_addScanLogLine(std::string_view text) {
    std::lock_guard lock(airportScanLog.mutex);
    airportScanLog.lines.emplace_back(text);
}

void gf_beginScanLog() {
    std::lock_guard lock(airportScanLog.mutex);
    airportScanLog.lines.clear();
    airportScanLog.lines.reserve(reservedLines);
}

std::vector<std::string> gf_scanLogLines() {
    std::lock_guard lock(airportScanLog.mutex);
    return airportScanLog.lines;
}

bool gf_writeScanLog(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(airportScanLog.mutex);
        // Takes the lines out under the lock, so tasks adding lines do not wait for the disk.
        lines = std::exchange(airportScanLog.lines, {});
    }
    return gf_writeLines(lines, path);
}

void gf_resetAirportScanLog() {
    std::lock_guard lock(airportScanLog.mutex);
    airportScanLog.lines = {};
}
