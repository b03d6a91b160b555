// Reading the demo airport's stands and the demo fleets.
#include "tools/routegen/demo_inputs.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace routegen {

// Reads the stands from an XML file and the fleets from a text table into plain vectors for the
// demo hour. Both readers throw std::runtime_error naming the file when it cannot be read, and a
// malformed fleet row stops the reading instead of being skipped.
std::vector<DemoStand> gf_readDemoStands(const std::string& parkingFile) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(parkingFile.c_str());
    if (!parsed) throw std::runtime_error(fmt::format("{}: {}", parkingFile, parsed.description()));
    std::vector<DemoStand> stands;
    // A missing element yields an empty node in pugixml, so a file of another structure gives no
    // stands and ends in the error below. Missing numbers read as 0.
    for (const pugi::xml_node stand : document.child("root").child("parkpositions").children("parkpos")) {
        DemoStand s;
        s.name = stand.attribute("id").as_string();
        s.at = {stand.attribute("latitude").as_double(), stand.attribute("longitude").as_double()};
        s.headingDeg = stand.attribute("heading").as_double();
        s.radiusMetres = stand.attribute("radius").as_double();
        if (!s.name.empty()) stands.push_back(std::move(s));
    }
    if (stands.empty()) throw std::runtime_error(fmt::format("{}: no parkpos entries", parkingFile));
    return stands;
}

std::vector<DemoFleetAircraft> gf_readDemoFleets(const std::string& fleetTable) {
    std::ifstream in(fleetTable);
    if (!in) throw std::runtime_error(fleetTable + ": cannot be read");
    std::vector<DemoFleetAircraft> fleets;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counts skipped lines too, so the error message gives the line's real place in the file.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        std::istringstream fields(line);
        std::string airline, operatorCode, model, cargo, pattern;
        if (!(fields >> airline >> operatorCode >> model >> cargo >> pattern) ||
            pattern.find("{}") == std::string::npos)
            throw std::runtime_error(
                fmt::format("{}:{}: not \"airline operator model cargo pattern tokens\"", fleetTable, number));
        const std::size_t slot = pattern.find("{}");
        // Each remaining token makes one aircraft: pattern PH-{} with token ABC gives PH-ABC. A
        // row without tokens adds none.
        for (std::string token; fields >> token;)
            fleets.push_back({airline, model, pattern.substr(0, slot) + token + pattern.substr(slot + 2)});
    }
    return fleets;
}

}  // namespace routegen
