// The livery index. The tables are not built yet; what holds without them is the scan's result
// read once per process and its titles handed to the matcher.
#include "aircraftdata/livery_index.h"

#include "aircraftdata/liveries_scanned_file.h"
#include "aircraftdata/livery_data.h"
#include "aircraftdata/livery_matching.h"
#include "foundation/log.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// Set once the titles are taken; cleared by a rescan.
std::atomic<bool> built{false};

}  // namespace

void gf_processScannedLiveries() {
    if (built.load()) {
        gf_logLine("Processing scanned liveries skipped; already done in previous start-up");
        ScannedLiveries.clear();
        return;
    }
    gf_readLiveriesScanned();
    std::vector<std::string> titles;
    titles.reserve(ScannedLiveries.size());
    for (const LiveryData& livery : ScannedLiveries) titles.push_back(livery.title);
    gf_setInstalledLiveryTitles(titles);
    ScannedLiveries.clear();
    built.store(true);
}

void gf_clearLiveryTables() {
    gf_setInstalledLiveryTitles({});
    built.store(false);
}

void gf_reserveLiveryTables() {}
