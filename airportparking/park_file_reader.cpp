// Reading the park airport's file.
#include "airportparking/park_file_reader.h"

#include "airportparking/apf_finder.h"
#include "airportparking/learned_file.h"
#include "airportparking/learned_path.h"
#include "airportparking/park_file_hooks.h"
#include "airportparking/park_settings.h"
#include "airportparking/parkpos_reader.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/meta_info.h"
#include "foundation/settings_buttons.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/user_error.h"
#include "foundation/windows_path.h"
#include "foundation/xml_helpers.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <exception>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Loads one airport parking file into the stand table and publishes what goes with it: header
// values, quality factors, per-airport settings and window texts. Control runs from the name check
// through download, XML load, meta check and header to the stands, which are gathered in a local
// list, merged with the learned file, numbered, checked for overlaps and only then installed. The
// helpers pass results on through the shared park-file state, so its marks are cleared before the
// merge and shown after it. Once the user's settings have been kept, an exception puts them back.
constexpr std::string_view functionName = "gf_readApf";
constexpr std::size_t reservedStands = 512;

// An unset hook gives the empty code, which gf_readApf turns into an error text before it touches
// a file.
FixedCode<4> lf_parkAirportIcao() {
    const auto& hook = gf_parkFileHooks().parkAirportIcao;
    return hook ? hook() : FixedCode<4>{};
}

void lf_logValue(std::string_view key, std::string_view value) { gf_logIndented(fmt::format("{:24}: {}", key, value)); }

// The file's header values; the altitude is required.
void lf_readHeader(const pugi::xml_document& document, const std::string& name, ParkFileHeader& header) {
    RtTrafficWeek = gf_findIntParameter(document, "RT_traffic_week").value_or(0);
    header.fileName = name;
    header.publisher = gf_findStringParameter(document, "publisher").value_or("");
    const std::optional<std::int32_t> altitude = gf_findIntParameter(document, "altitude");
    // This leaves through the UserErrorException handler of gf_readApf. The user's settings have
    // not been kept yet at that point, so nothing is restored.
    if (!altitude) throw vel::gf_userError(vel::user_error::parameterNotFound, "altitude");
    header.altitude = *altitude;
    if (const auto& hook = gf_parkFileHooks().setParkAirportElevation) hook(*altitude);
    header.airportName = gf_findStringParameter(document, "airport_name").value_or("");
}

// The learned file when there is one, else the defaults of an airport without one. The path
// of the learned file (empty when none was read).
fs::path lf_mergeLearnedFile(const std::string& name, const ParkFileHeader& header, const FixedCode<4>& icao,
                             StandList& stands) {
    // Cleared before the search, so that an airport without a learned file does not hold on to the
    // unmatched stands of the one read before.
    UnmatchedLearnedStands.reset();
    const fs::path derived = gf_learnedApfPath(name, header.publisher);
    // Found by Windows rules, as a file the user renamed would be there.
    const fs::path learnedFolder = gf_fixedPaths().airports / "learned";
    const std::optional<fs::path> found =
        derived.empty() ? std::nullopt
                        : gf_findPathNoCase(learnedFolder, derived.lexically_relative(learnedFolder).generic_string());
    if (!found) {
        gf_logLineFlush("learned does not exist");
        // The defaults rest on Qf_real and Qf_soft, which gf_readApf took from the airport file if
        // it has both.
        gf_takeDefaultParkSettings(ParkQualityFactors, icao);
        return {};
    }
    const fs::path learned = *found;
    const LearnedMerge merge = gf_readLearned(learned, header, stands);
    ParkFileHandmade = merge.handmade;
    ParkLearnedFileIncomplete = !merge.complete;
    // Scored again from the merged list, replacing the factors the airport file named.
    ParkQualityFactors = gf_qualityFactors(stands);
    if (ParkFileHandmade) gf_logLine("A handmade airport file overruled the archived file!");
    return learned;
}

void lf_showReadFile(const std::string& readFrom, const ParkFileHeader& header, std::size_t standCount) {
    gf_logLine(fmt::format("Airport file read from '{}' for {}", readFrom, header.airportName));
    // Window and log share this text: real 30 and soft 12 give "30/12", real 60 gives just "60".
    const std::string qualityText = gf_qualityFactorText(ParkQualityFactors);
    mainWindow.parkingFileHandMade = ParkFileHandmade;
    gf_setStatusText(&StatusTexts::parkingFile, header.publisher);
    gf_setStatusText(&StatusTexts::qualityFactor, qualityText);
    gf_repaintStatisticsBand();
    lf_logValue("publisher", header.publisher);
    gf_logIndented(fmt::format("{:24}: {} ft", "altitude", header.altitude));
    lf_logValue("num_parkpos", std::to_string(standCount));
    lf_logValue("quality factor", qualityText);
    lf_logValue("RT traffic week", std::to_string(RtTrafficWeek.load()));
}

}  // namespace

std::string gf_readApf(const std::string& name, ParkFileHeader& header) {
    if (name.empty()) return fmt::format("{}: xml is empty", functionName);
    const FixedCode<4> icao = lf_parkAirportIcao();
    if (icao.isEmpty()) return fmt::format("{}: no park airport set", functionName);

    bool userSettingsKept = false;
    try {
        fs::path path(name);
        // For a name that does not start with "airports" the archived file is downloaded to the
        // park-airport path and that copy is read. A download error ends the read before any of
        // the park-file state has changed.
        if (!name.starts_with("airports")) {
            path = gf_parkingPaths().parkAirportFile;
            if (std::string error = gf_downloadArchivedApf(name, path); !error.empty()) return error;
        }
        // The merge sets these marks only when it finds a learned file, so without this reset
        // those of the previous airport would stay.
        ParkFileHandmade = false;
        ParkLearnedFileIncomplete = false;
        pugi::xml_document document;
        if (!document.load_file(path.c_str()))
            return fmt::format("{}: could not load file: {}", name, path.generic_string());
        if (!gf_readMeta(document, false)) return fmt::format("{}: refused to load", name);
        lf_readHeader(document, name, header);

        StandList stands;
        stands.reserve(reservedStands);
        gf_readParkpositions(document, stands);
        const auto qfReal = gf_findIntParameter(document, "Qf_real");
        const auto qfSoft = gf_findIntParameter(document, "Qf_soft");
        // Half a pair is ignored: with only Qf_real present, neither value is taken.
        if (qfReal && qfSoft) ParkQualityFactors = {*qfReal, *qfSoft};

        // Must come before the merge step, whose defaults overwrite the live settings. The flag
        // follows at once, so the handlers below restore only what this call has kept.
        gf_keepUserParkSettings();
        userSettingsKept = true;
        const fs::path learned = lf_mergeLearnedFile(name, header, icao, stands);

        const std::size_t standCount = stands.size();
        mainWindow.standCount = static_cast<std::int32_t>(standCount);
        gf_repaintStatisticsBand();
        gf_numberStands(stands);
        gf_findOverlaps(stands);
        gf_installStands(stands);

        // A learned file is named as the source only when it is hand-made; one that was merely
        // merged in still logs the airport file's name.
        lf_showReadFile(ParkFileHandmade ? learned.generic_string() : name, header, standCount);
        if (settings::flushStaticButton.window != nullptr)
            ui::gf_enableControl(settings::flushStaticButton.window, true);
        if (const auto& hook = gf_parkFileHooks().setReaderParkElevation) hook(header.altitude);
        ParkFileRead = true;
        // A file without stands still counts as read: the empty list is installed, and the
        // airport's settings stay in force although a text is returned.
        return standCount > 0 ? std::string() : std::string("no stands found");
    } catch (const vel::UserErrorException&) {
        if (userSettingsKept) gf_restoreUserParkSettings();
        throw;
    } catch (const std::exception& e) {
        // The airport's values must not outlive a read that failed.
        if (userSettingsKept) gf_restoreUserParkSettings();
        return fmt::format("{}: {}", functionName, e.what());
    }
}
