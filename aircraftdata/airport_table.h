// The airports database: every airport with its codes, position, elevation and number of stands,
// read once per process from "airports.enc", and the nearest-airport search.
#pragma once

#include "foundation/fixed_code.h"
#include "foundation/geo.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

struct Airport {
    FixedCode<4> icao;
    FixedCode<3> iata;  // gf_noIata() when the airport has none
    double lat = 0.0;
    double lon = 0.0;
    float altitude = 0.0f;  // feet
    std::int32_t stands = 0;
};

struct AirportTable {
    std::vector<Airport> airports;            // by icao, byte order
    std::unordered_set<std::uint32_t> codes;  // the four bytes of each ICAO code
    bool done = false;
};

// "XXX": the IATA code of an airport that has none.
const FixedCode<3>& gf_noIata();

const AirportTable& gf_airportTable();
// Empties the table, so that the next gf_readAirports reads again (restarts of the process, tests).
void gf_resetAirportTable();

// Reads "airports.enc" of the folder "input" once per process; later calls only report. True when
// the table is not empty. Raises vel::UserErrorException 88 when the file cannot be read.
bool gf_readAirports();
// The same from the given encrypted file, decrypted into the given plain file.
bool gf_readAirportsFrom(const std::filesystem::path& encrypted, const std::filesystem::path& plain);

// Distance in nautical miles from the position to the nearest stand of the airport, with that
// stand's name; 100 when the airport has none. Supplied by the parking-file code.
using ClosestStandLookup =
    std::function<double(const FixedCode<4>& icao, const LatLon& position, std::string& standName)>;

// The nearest airport within 5 NM of the position, or nullptr. When a nearer airport displaced an
// earlier candidate, the one whose nearest stand is closer to the position wins.
const Airport* gf_closestAirport(const LatLon& position, const ClosestStandLookup& closestStand);

bool gf_isSupportedAirport(const FixedCode<4>& icao);
// The airport with that code; nullptr when the database does not hold it.
const Airport* gf_airportByIcao(const FixedCode<4>& icao);

// "EHAM (AMS)"; "EHAM" when the IATA code is "XXX"; "?" for an empty ICAO code.
std::string airportText(const Airport& airport);
