// The list of candidate park airports and the user's file of them.
#include "traffic/park_airport_list.h"

#include "aircraftdata/airport_table.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/text_file.h"
#include "foundation/text_helpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the list of airports where the aircraft may park, ordered so that the head is the current
// choice. Reading clears the list and fills it from the user's file, then from the file names in
// the third-party folder; sorting measures distances from the user and brings the nearest to the
// front, unless a destination is set. A destination is moved or inserted at the head, and writing
// saves the head alone, so the head must be in place before the file is written. The list and the
// position of the last sort are shared by these functions.
constexpr std::string_view fileName = "my_park_airports.txt";
// Above this number the user gets a warning; the list is not cut.
constexpr std::size_t manyAirports = 3000;
constexpr double samePositionDegrees = 1e-8;

// Empty until the first sort, and again after a reset, so that the next sort is not skipped as
// unmoved.
std::optional<LatLon> lastSortPosition;

// Split at "," with each field trimmed of blanks, tabs, CR and LF; a blank line gives none.
std::vector<std::string> lf_fields(std::string_view line) {
    std::vector<std::string> fields;
    if (gf_trim(line).empty()) return fields;
    std::size_t start = 0;
    // The field is stored before the end is tested, so a trailing comma yields an empty last
    // field: "ABCD," gives two fields, "ABCD" and an empty one.
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(gf_trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

bool lf_listed(const FixedCode<4>& icao) {
    return std::any_of(parkAirportList.begin(), parkAirportList.end(),
                       [&](const ParkAirport& p) { return p.icao == icao; });
}

// Turns the exception for text that does not fit a code into an empty result, so a stray file name
// is passed over instead of ending the scan.
std::optional<FixedCode<4>> lf_codeOf(std::string_view text) {
    try {
        FixedCode<4> code(text);
        if (code.isEmpty()) return std::nullopt;
        return code;
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

void lf_addThirdPartyParkAirports() {
    const fs::path& folder = gf_fixedPaths().myThirdparty;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    // The error_code forms keep a folder that cannot be read from throwing; the loop just ends.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        // A name that is no airport code is not an airport file of this folder.
        const std::optional<FixedCode<4>> code = lf_codeOf(it->path().stem().string());
        // The user's file is read first, so its entry with the stand wins over a file here, and
        // two files with the same stem give one entry.
        if (!code || lf_listed(*code)) continue;
        const Airport* airport = gf_airportByIcao(*code);
        if (airport == nullptr) continue;
        parkAirportList.push_back({"", {airport->lat, airport->lon}, 0.0, *code});
    }
}

std::string lf_firstField(const std::string& line) {
    const std::vector<std::string> fields = lf_fields(line);
    return fields.empty() ? std::string() : fields.front();
}

}  // namespace

// False means an unknown airport or a malformed code; a missing file, a line with too many fields
// and a double are logged but leave the result true. The list may hold entries after false too.
bool gf_readMyParkAirports() {
    parkAirportList.clear();
    bool result = true;
    TextFile file{gf_fixedPaths().myParkAirports, {}};
    if (!file.readAll(256).ok()) {
        gf_logLine(fmt::format("{} not found", fs::absolute(file.path).generic_string()));
    } else {
        std::set<std::string> read;
        for (const std::string& line : file.lines) {
            const std::vector<std::string> fields = lf_fields(line);
            if (fields.empty()) continue;
            if (fields.size() > 2) {
                gf_logError(fmt::format("{}:{} wrong syntax, skipped", fileName, line));
                continue;
            }
            const std::string& first = fields.front();
            // Just accepted codes are in this set, so the first valid line of an airport wins and
            // an unknown one is reported each time it appears.
            if (read.contains(first)) {
                gf_logError(fmt::format("{}:{} double, skipped", fileName, first));
                continue;
            }
            FixedCode<4> icao;
            try {
                icao = FixedCode<4>(first);
            } catch (const std::invalid_argument& e) {
                gf_logError(fmt::format("{}: {}", "lf_readMyParkAirports", e.what()));
                // Unlike an unknown airport, a malformed code ends the read at once: entries so
                // far stay, later lines and the third-party folder are not added.
                return false;
            }
            const Airport* airport = gf_airportByIcao(icao);
            if (airport == nullptr) {
                gf_showNotice(fmt::format("airport {} is unknown", first), true);
                result = false;
                continue;
            }
            parkAirportList.push_back(
                {fields.size() == 2 ? fields[1] : std::string(), {airport->lat, airport->lon}, 0.0, icao});
            read.insert(first);
        }
        if (!parkAirportList.empty()) {
            const std::size_t count = parkAirportList.size();
            gf_logLine(fmt::format("\n{:5} park airport{} read from '{}'", count,
                                   gf_plural(static_cast<std::int64_t>(count)), fileName));
            if (count > manyAirports)
                gf_showNotice(fmt::format("Warning: There are a lot of airports ({}), that will cost TRWK much cpu "
                                          "time and may cause stutters",
                                          count),
                              true);
        }
    }
    lf_addThirdPartyParkAirports();
    return result;
}

void gf_writeMyParkAirport() {
    if (parkAirportList.empty()) return;
    const ParkAirport& head = parkAirportList.front();
    // A line without code would sort first and end every later read of the file.
    if (head.icao.isEmpty()) return;
    const std::string code = head.icao.toString();
    // The form lf_fields splits again on reading: "ABCD" without a stand, "ABCD,12" with one.
    const std::string line = head.stand.empty() ? code : code + "," + head.stand;
    const fs::path& path = gf_fixedPaths().myParkAirports;
    std::vector<std::string> lines;
    TextFile file{path, {}};
    if (file.readAll(256).ok()) {
        lines = std::move(file.lines);
        // Compares the code alone, so an entry with another stand is replaced as a whole; a head
        // without a stand also clears the stand in the file.
        const auto same =
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return lf_firstField(l) == code; });
        if (same != lines.end()) {
            *same = line;
            gf_logLine(fmt::format("{}:{} updated stand", fileName, line));
        } else {
            lines.insert(lines.begin(), line);
            gf_logLine(fmt::format("{}:{} new entry", fileName, line));
        }
    } else {
        lines = {line};
        gf_logLine(fmt::format("{} created with {}", fileName, line));
    }
    std::erase_if(lines, [](const std::string& l) { return gf_trim(l).empty(); });
    // std::unique drops just neighbouring equals, so the sort has to come first. It also makes the
    // place where a new line was inserted irrelevant.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (!gf_writeLines(lines, path)) gf_logError(fmt::format("{} could not be written", path.generic_string()));
}

// Ranks the list by distance from the user. When the user has not moved or a destination is set,
// the order stays and just the head gets a new distance; the others keep their old ones.
void gf_sortParkAirports(const LatLon& user) {
    if (parkAirportList.empty()) return;
    ParkAirport& head = parkAirportList.front();
    const bool same = lastSortPosition && std::fabs(lastSortPosition->lat - user.lat) <= samePositionDegrees &&
                      std::fabs(lastSortPosition->lon - user.lon) <= samePositionDegrees;
    // The head's distance decides the choice in the air, also for a destination that is not sorted.
    if (same || !settings::DESTINATION.value.load().empty()) {
        head.distance = gf_distanceNm(head.position, user);
        if (!same) lastSortPosition = user;
        return;
    }
    lastSortPosition = user;
    for (ParkAirport& airport : parkAirportList) airport.distance = gf_distanceNm(airport.position, user);
    // The list's sort is stable, so airports at equal distance keep their order.
    parkAirportList.sort([](const ParkAirport& a, const ParkAirport& b) { return a.distance < b.distance; });
}

void gf_setDestinationFirst(const FixedCode<4>& icao, const LatLon& position) {
    const auto it = std::find_if(parkAirportList.begin(), parkAirportList.end(),
                                 [&](const ParkAirport& p) { return p.icao == icao; });
    if (it != parkAirportList.end()) {
        // Splicing moves the entry itself, so its stand and distance are kept and nothing is
        // written to the file. The position passed in is used just for a new entry.
        parkAirportList.splice(parkAirportList.begin(), parkAirportList, it);
        return;
    }
    parkAirportList.push_front({"", position, 0.0, icao});
    // Saves the entry just put at the front, as writing takes the head.
    gf_writeMyParkAirport();
}

void gf_resetParkAirportList() {
    parkAirportList.clear();
    lastSortPosition.reset();
}
