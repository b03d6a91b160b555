// The stands of a BGL airport record: its helipads and the parking spots of its TAXIWAY_PARKING
// subrecord, each with a name that is unique within the airport.
#pragma once

#include "airportparking/airport_file.h"
#include "airportparking/bgl_words.h"
#include "foundation/geo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

using StandNames = std::unordered_set<std::string>;

// The HELIPAD subrecord at word `index` becomes the stand "helipad<n>" (n counts the airport's
// helipads from 1), unless its position is invalid, it repeats one already taken, or its width
// or heading is no number (each in the scan log). Throws std::out_of_range for a field outside
// the file.
void gf_decodeHelipad(std::size_t index, const BglWords& words, AirportFile& airport, std::vector<LatLon>& seen,
                      std::int32_t& helipads);

// Every spot of the TAXIWAY_PARKING subrecord at word `index` (spots of 10 words in the newer
// layout, 9 in the older, each followed by its airline codes) that has a radius above 1 m and
// below 200 m, a parking type that counts, a valid position, a heading and a unique name
// becomes a stand; the skipped ones are named in the scan log (but for the parking types).
// Throws std::out_of_range for a field outside the file.
void gf_decodeTaxiwayParking(std::size_t index, const BglWords& words, AirportFile& airport, StandNames& usedNames,
                             bool newerLayout, const std::string& bglPath);

// The name when it is new for the airport, else the name with the first of "a" to "j" that is;
// nothing (scan log) when all ten are taken. The name given is recorded as used.
std::optional<std::string> gf_uniqueStandName(const std::string& name, StandNames& usedNames,
                                              const std::string& bglPath);

// The start of a spot's name by its name code: "r", "p", "np", ... "g", "A" to "Z", or empty.
std::string gf_parkingNamePrefix(std::uint32_t code);
