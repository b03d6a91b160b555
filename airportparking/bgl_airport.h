// One airport record of a BGL file: its altitude, name and stands, and what the add-on airport
// scan makes of it (a link to the archived file, or a generated airport file).
#pragma once

#include "airportparking/airport_file.h"
#include "airportparking/bgl_words.h"
#include "foundation/fixed_code.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Record and subrecord ids; the newer layout has its own airport and parking ids.
inline constexpr std::uint16_t bglAirportId = 60;
inline constexpr std::uint16_t bglNewerAirportId = 171;
inline constexpr std::uint16_t bglNameId = 25;
inline constexpr std::uint16_t bglHelipadId = 38;
inline constexpr std::uint16_t bglTaxiwayParkingId = 61;
inline constexpr std::uint16_t bglNewerTaxiwayParkingId = 173;
// Every walk over records or subrecords stops after this many.
inline constexpr std::size_t bglWalkLimit = 9000;

// The airport record at word `index`, `lengthWords` long, of a supported airport: linked to its
// archived file when the download site has one, else its stands are decoded and written as a
// generated airport file. Malformed subrecords end the walk (logged); throws std::out_of_range
// when a field of a helipad or parking spot lies outside the file.
void gf_processAirportRecord(std::size_t index, const BglWords& words, bool newerLayout, std::size_t lengthWords,
                             const FixedCode<4>& icao, const std::filesystem::path& bglPath);

// The altitude (feet; signed, and 0 outside -20 to 10000 ft) and the name of the airport record;
// several NAME subrecords that differ leave the name empty, a third sets it again. Throws
// std::out_of_range when the altitude lies outside the file.
AirportFile gf_decodeAirportBasics(std::size_t index, const BglWords& words, bool newerLayout, std::size_t lengthWords);

// The text of the NAME subrecord at word `index`: at most 45 bytes, cut where the file ends
// (logged), without trailing NULs, as UTF-8 (bytes that are no UTF-8 are read in the ANSI code
// page) with control characters shown as "?".
std::string gf_decodeAirportNAME(const BglWords& words, std::size_t index);
