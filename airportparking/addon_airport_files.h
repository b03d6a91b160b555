// The files the add-on airport scan makes of one airport: a link file that names the archived
// file of the download site, or, when there is none, a generated airport file of the scenery's
// own stands.
#pragma once

#include "airportparking/airport_file.h"
#include "foundation/fixed_code.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Sets the airport's BGL path and, when it has none, its publisher (from the path). Links the
// airport when the download site keeps a file of it for that publisher: the link file in
// "my_ORBX" (publisher "simaddon") or "my_thirdparty" names it. The archived file's stand count,
// where the dbase states one, goes to archivedStands. False (scan log) when there is no such file
// or the link file could not be written.
bool gf_linkArchivedAirport(AirportFile& airport, std::int32_t& archivedStands, const std::filesystem::path& bglPath);

// "archive/simaddon/EHAM.xml" when the dbase lists the airport among the simulator's add-on
// airports; else nothing (scan log).
std::optional<std::string> gf_archivedSimaddonApf(const FixedCode<4>& icao);

// "archive/thirdparty/<publisher with %20 for blanks>/EHRD.xml" when the dbase's entry of exactly
// that publisher lists the airport (the number after its code goes to stands); else nothing
// (scan log).
std::optional<std::string> gf_archivedThirdPartyApf(const std::string& publisher, const FixedCode<4>& icao,
                                                    std::int32_t& stands);

// Writes the airport's generated file into "my_ORBX" (publisher "simaddon") or "my_thirdparty",
// its stands sorted by name; nothing for an airport without stands. Failures go to the scan log.
void gf_generateApf(AirportFile& airport, std::int32_t helipads);
