// Reading the parkpositions of airport parking files, which every reading path shares, and
// the link files that stand in for an airport file.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "airportparking/stand_table.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// <root> when the document has one, else the document itself.
pugi::xml_node gf_apfRoot(const pugi::xml_node& document);

// Appends every parkpos to the list with fromAirportFile 1; nothing without parkpositions.
// Raises vel::UserErrorException 93 for a missing or empty id and 94 for an id seen before
// (ids are compared trimmed); the stands read before it stay in the list.
void gf_readParkpositions(const pugi::xml_node& document, StandList& stands);

// Appends the stand of one parkpos under the given name with its opt entries. A stand at
// exactly 0/0 or at a position or size that is no finite number is skipped (logged): false.
bool gf_readParkpos(const pugi::xml_node& parkpos, const std::string& name, std::int32_t fromAirportFile,
                    StandList& stands);

struct OptKeys {
    std::string callsign1;
    std::string callsign2;
    AircraftIdentity identity;
    friend bool operator==(const OptKeys&, const OptKeys&) = default;
};

// The callsigns of cs ("a:b" gives both), and the identity of the registration's dbase record,
// else of the airl and type codes.
OptKeys gf_readOptKeys(const pugi::xml_node& opt);

// The archived file's name a link file holds: its first line without trailing white space,
// when that is at least 4 characters long and ends in ".xml" in any case. Nothing when the file
// is missing, unreadable or empty.
std::optional<std::string> gf_readApfLink(const std::filesystem::path& linkPath);
