// Link files and generated airport files of the add-on airport scan.
#include "airportparking/addon_airport_files.h"

#include "aircraftdata/dbase.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/scan_reports.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/apf_finder.h"
#include "airportparking/scan_written_files.h"
#include "foundation/safe_save.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/text_file.h"
#include "foundation/text_helpers.h"

#include <fmt/format.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Turns one scanned airport into a file on disk. gf_linkArchivedAirport settles the publisher,
// asks one of the two archive lookups for a name and puts that name into a link file, while
// gf_generateApf writes the airport's own stands as XML. Both choose the folder by comparing the
// publisher with simaddon, and both write through gf_writeScanFile, which receives the full
// content together with the function that saves it.
constexpr std::string_view simaddon = "simaddon";

// Writes the link file; false when it could not be (the scan log says why).
bool lf_writeLink(const fs::path& folder, const FixedCode<4>& icao, const std::string& name) {
    const fs::path path = folder / gf_apfLinkFilePath(icao);
    const ScanFileWrite result =
        gf_writeScanFile(path, name + "\n", [&](const fs::path& p) { return gf_writeTextFile(name, p); });
    if (result == ScanFileWrite::failed)
        gf_addScanLogLine(fmt::format("{}Linking {} did not succeed", "===> ", gf_logPathText(path)));
    // Any result other than written returns false, but only failed adds a line to the scan log.
    return result == ScanFileWrite::written;
}

}  // namespace

std::optional<std::string> gf_archivedSimaddonApf(const FixedCode<4>& icao) {
    if (gf_dbase().simaddonAirports.contains(icao.toString()))
        return fmt::format("archive/{}/{}.xml", simaddon, icao.toString());
    gf_addScanLogLine(fmt::format("{} does not exist as simaddon", icao.toString()));
    return std::nullopt;
}

std::optional<std::string> gf_archivedThirdPartyApf(const std::string& publisher, const FixedCode<4>& icao,
                                                    std::int32_t& stands) {
    const auto& entries = gf_dbase().thirdPartyAirports;
    // The publisher has to match exactly, blanks included, and only the first entry with that name
    // is consulted.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const ThirdPartyEntry& e) { return e.publisher == publisher; });
    if (entry != entries.end()) {
        // The matcher works on this copy, so the caller's stands keeps its value unless a listed
        // airport matches.
        int count = stands;
        const ThirdPartyAirportTest lists = matchThirdPartyAirport(publisher, icao, count);
        if (std::any_of(entry->airports.begin(), entry->airports.end(), lists)) {
            stands = count;
            std::string folder;
            // Only blanks are encoded, so "Blue Sky" becomes "Blue%20Sky"; other characters pass
            // through unchanged.
            for (const char c : publisher) folder += c == ' ' ? std::string("%20") : std::string(1, c);
            return fmt::format("archive/thirdparty/{}/{}.xml", folder, icao.toString());
        }
    }
    gf_addScanLogLine(fmt::format("thirdparty {} {} does not exist", publisher, icao.toString()));
    return std::nullopt;
}

bool gf_linkArchivedAirport(AirportFile& airport, std::int32_t& archivedStands, const fs::path& bglPath) {
    airport.bglPath = gf_logPathText(bglPath);
    // A publisher that is already set wins over the path. If the path yields none either, there is
    // no archive to ask and the airport stays unlinked.
    if (airport.publisher.empty()) airport.publisher = gf_publisherFromFilename(bglPath, gf_addScanLogLine);
    if (airport.publisher.empty()) return false;
    const ParkingPaths& paths = gf_parkingPaths();
    if (airport.publisher == simaddon) {
        const std::optional<std::string> name = gf_archivedSimaddonApf(airport.icao);
        if (!name || !lf_writeLink(paths.myOrbx, airport.icao, *name)) return false;
        gf_addScanLogLine(fmt::format("{} airport {} linked to {}\n", simaddon, airport.icao.toString(), *name));
        return true;
    }
    // Only this branch can change archivedStands; a simaddon link leaves it as the caller set it.
    const std::optional<std::string> name = gf_archivedThirdPartyApf(airport.publisher, airport.icao, archivedStands);
    if (!name || !lf_writeLink(paths.myThirdparty, airport.icao, *name)) return false;
    gf_addScanLogLine(fmt::format("thirdparty airport {} linked to {}\n", airport.icao.toString(), *name));
    return true;
}

void gf_generateApf(AirportFile& airport, std::int32_t helipads) {
    if (airport.stands.empty()) return;
    const ParkingPaths& paths = gf_parkingPaths();
    const fs::path path =
        (airport.publisher == simaddon ? paths.myOrbx : paths.myThirdparty) / gf_apfFilePath(airport.icao);
    const auto count = static_cast<std::int64_t>(airport.stands.size());
    const std::string ofHelipads =
        helipads > 0 ? fmt::format(", of which {} helipad{}\n", helipads, gf_plural(helipads)) : std::string();
    gf_addScanLogLine(fmt::format("Generated {}: {} position{}{}", gf_apfFileName(airport.icao), count,
                                  gf_plural(count), ofHelipads));
    // Sorts the caller's own vector, so indices or references into stands taken before this call
    // no longer fit. Stands with equal names end up in no particular order.
    std::sort(airport.stands.begin(), airport.stands.end(),
              [](const Stand& a, const Stand& b) { return a.name < b.name; });
    const std::optional<std::string> text = gf_apfText(airport, ApfWriteMode::generated, metaSimNumber.load());
    // Without a text the document could not be built; this counts as failed and nothing is written
    // to disk.
    const ScanFileWrite result =
        text ? gf_writeScanFile(path, *text, [&](const fs::path& p) { return gf_saveFileSafely(p, *text); })
             : ScanFileWrite::failed;
    if (result == ScanFileWrite::failed)
        gf_addScanLogLine(fmt::format("{}Generating {} did not succeed", "===> ", gf_logPathText(path)));
}
