// Saving the park airport's learned file.
#include "traffic/learned_save.h"

#include "airportparking/airport_file.h"
#include "airportparking/learned_file.h"
#include "airportparking/learned_path.h"
#include "airportparking/learned_updates.h"
#include "airportparking/park_file_state.h"
#include "airportparking/quality_factors.h"
#include "airportparking/stand_table.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/time_texts.h"
#include "foundation/windows_path.h"
#include "traffic/park_airports.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The learned file as the reader finds it (by Windows name rules), else where it belongs.
fs::path lf_learnedPath() {
    const fs::path derived = gf_learnedApfPath(parkFileHeader.fileName, parkFileHeader.publisher);
    if (derived.empty()) return derived;
    const fs::path learnedFolder = gf_fixedPaths().learned;
    const std::optional<fs::path> found =
        gf_findPathNoCase(learnedFolder, derived.lexically_relative(learnedFolder).generic_string());
    return found ? *found : derived;
}

// What a learned stand keeps: its own uses (not those of the airport file, not dropped ones; an
// entry passed by because its aircraft was present stays), and whether that is worth writing.
bool lf_keepLearned(Stand& stand) {
    std::erase_if(stand.options, [](const ParkDataEntry& e) { return e.fromAirportFile == 1 || e.order == 0; });
    return stand.manual || !stand.options.empty() || stand.radiusChanged || stand.cargoChanged;
}

void lf_zeroCount() {
    LearnedUpdateCount = 0;
    mainWindow.learnedUpdates.store(0);
    gf_repaintStatisticsBand();
}

}  // namespace

bool gf_saveParkAirportFile() {
    AirportFile file;
    file.icao = parkAirport.icao;
    file.airportName = parkFileHeader.airportName;
    file.publisher = parkFileHeader.publisher;
    file.altitude = parkFileHeader.altitude;
    if (ParkFileHandmade) {
        file.stands = standTable.stands;
        const QualityFactors factors = gf_qualityFactors(file.stands);
        file.qfReal = factors.real;
        file.qfSoft = factors.soft;
    } else {
        file.stands.reserve(standTable.stands.size());
        for (const Stand& stand : standTable.stands) {
            Stand learned = stand;
            if (lf_keepLearned(learned)) file.stands.push_back(std::move(learned));
        }
        file.carriedStands = UnmatchedLearnedStands;
    }
    const std::string time = gf_timeOfDayText();
    const fs::path path = lf_learnedPath();
    if (path.empty()) {
        gf_logError(fmt::format("{} {}: no learned file belongs to '{}', nothing saved", time, file.icao.toString(),
                                parkFileHeader.fileName));
        return false;
    }
    const bool carried = file.carriedStands.child("parkpos");
    if (!ParkFileHandmade && file.stands.empty() && !carried) {
        // An empty table must not wipe out what an earlier run learned.
        gf_logLine(fmt::format("{} nothing learned to save in '{}'", time, path.generic_string()));
        lf_zeroCount();
        return false;
    }
    if (!gf_writeLearnedApf(file, path, metaSimNumber.load())) {
        gf_logError(fmt::format("{} saving '{}' did not succeed", time, path.generic_string()));
        return false;
    }
    gf_logLine(fmt::format("{}{} '{}' saved with {} update{}", time, ParkFileHandmade ? " handmade" : "",
                           path.generic_string(), LearnedUpdateCount, gf_plural(LearnedUpdateCount)));
    lf_zeroCount();
    return true;
}
