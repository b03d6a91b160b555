// Reading "airports.xml" into the airports table, and the searches over it.
#include "aircraftdata/airport_table.h"

#include "aircraftdata/data_file_decrypt.h"
#include "foundation/log.h"
#include "foundation/text_conversion.h"
#include "foundation/user_error.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// Turns the encrypted airport file into one table in memory and answers searches over it. A
// reading decrypts into a plain file, parses that, sorts the airports by ICAO bytes and removes
// the plain file once parsing has ended, well or badly. The table is shared by the whole process
// without a lock, so reading or resetting must not overlap with a search. The searches return
// pointers into its vector, which a reset makes invalid.
constexpr double closestLimitNm = 5.0;
// Lies above closestLimitNm, so the first airport inside the limit is accepted whatever its
// distance.
constexpr double searchStartNm = 100.0;
// The same value that a stand lookup returns for an airport without stands, so a missing lookup
// and missing stands weigh the same.
constexpr double noStandNm = 100.0;
constexpr std::size_t reservedAirports = 15000;

AirportTable airportTable;

// Packs the four code bytes into one integer for the hash set. Its value depends on the byte order
// of the machine, so it is a key for this process and not for storing. An empty code becomes four
// blanks and so shares the key of a blank code.
std::uint32_t lf_codeKey(const FixedCode<4>& icao) {
    std::array<char, 4> bytes = icao.isEmpty() ? std::array<char, 4>{' ', ' ', ' ', ' '} : icao.bytes;
    std::uint32_t key = 0;
    std::memcpy(&key, bytes.data(), sizeof key);
    return key;
}

// Log lines show an empty code as four blanks.
std::string lf_codeText(const FixedCode<4>& icao) { return icao.isEmpty() ? std::string(4, ' ') : icao.toString(); }

// Adds one airport or logs why not. Position and altitude are required; without "s" the airport is
// kept with 0 stands, and without "i" it gets the "XXX" code.
void lf_readAirport(const pugi::xml_node& ap, const FixedCode<4>& icao) {
    const std::string code = lf_codeText(icao);
    const pugi::xml_attribute la = ap.attribute("la");
    const pugi::xml_attribute lo = ap.attribute("lo");
    if (!la || !lo) {
        gf_logError(fmt::format("Missing latLons for airport '{}'", code));
        return;
    }
    const pugi::xml_attribute a = ap.attribute("a");
    if (!a) {
        gf_logError(fmt::format("Missing alt for airport '{}'", code));
        return;
    }
    const pugi::xml_attribute s = ap.attribute("s");
    if (!s) gf_logError(fmt::format("Missing stands for airport '{}'", code));
    const pugi::xml_attribute i = ap.attribute("i");
    try {
        Airport airport;
        airport.icao = icao;
        airport.stands = s.as_int(0);
        airport.altitude = a.as_float(0.0f);
        airport.lat = la.as_double(0.0);
        airport.lon = lo.as_double(0.0);
        // A position that is no number would poison every distance to it.
        if (!std::isfinite(airport.lat) || !std::isfinite(airport.lon) || !std::isfinite(airport.altitude)) {
            gf_logError(fmt::format("Invalid position {},{} alt {} for airport '{}', skipped", airport.lat, airport.lon,
                                    airport.altitude, code));
            return;
        }
        // Built before the two insertions, so a code that throws leaves vector and set untouched
        // and costs this one airport, whereas a bad ICAO code in the caller ends the whole
        // reading.
        airport.iata = i ? FixedCode<3>(i.as_string()) : gf_noIata();
        airportTable.airports.push_back(airport);
        // A code that occurs twice gives two airports but a single entry here.
        airportTable.codes.insert(lf_codeKey(icao));
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("Error storing airport '{}' '{}': {}", code, i.as_string(), e.what()));
    }
}

void lf_readAirportFile(const std::filesystem::path& plain) {
    airportTable.airports.reserve(reservedAirports);
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_file(plain.c_str());
    if (!loaded) {
        gf_removeIfExists(plain);
        throw std::runtime_error(path_to_utf8(plain) + " not loaded: " + loaded.description());
    }
    const pugi::xml_node airports = document.child("root").child("airports");
    if (!airports) {
        gf_removeIfExists(plain);
        throw std::runtime_error("Missing <airports> root in: " + path_to_utf8(plain));
    }
    for (const pugi::xml_node ap : airports.children("ap")) {
        const FixedCode<4> icao(ap.attribute("c").as_string());  // a bad code ends the reading
        lf_readAirport(ap, icao);
    }
    // gf_airportByIcao searches by halves and relies on this order, so its comparison must agree
    // with this one. Being stable, the sort keeps equal codes in file order, and the look-up then
    // finds the first of them.
    std::stable_sort(airportTable.airports.begin(), airportTable.airports.end(),
                     [](const Airport& x, const Airport& y) { return x.icao.bytes < y.icao.bytes; });
    gf_logLine(fmt::format("{:5} airports read", airportTable.airports.size()));
}

}  // namespace

// The stored code is a real "XXX" and not an empty one, so an airport whose file entry says "XXX"
// also counts as having none.
const FixedCode<3>& gf_noIata() {
    static const FixedCode<3> none("XXX");
    return none;
}

const AirportTable& gf_airportTable() { return airportTable; }

// Also clears done, which lets the next reading run.
void gf_resetAirportTable() { airportTable = AirportTable{}; }

bool gf_readAirports() {
    const DataFilePaths& paths = gf_dataFilePaths();
    return gf_readAirportsFrom(paths.airportsEnc, paths.airportsXml);
}

bool gf_readAirportsFrom(const std::filesystem::path& encrypted, const std::filesystem::path& plain) {
    // Set only after a complete reading, so a failed one can be tried again.
    if (airportTable.done) return !airportTable.airports.empty();
    try {
        // A failed decryption leaves no plain file, so the load below reports it.
        gf_streamDecrypt(encrypted, plain);
    } catch (const std::exception& e) {
        gf_logError(fmt::format("{} exception : {}", "gf_readAirports", e.what()));
        throw;
    }
    try {
        lf_readAirportFile(plain);
    } catch (const std::exception& e) {
        gf_removeIfExists(plain);
        // Drops what was read before the failure; otherwise a second try would append to it and
        // hold those airports twice.
        airportTable.airports.clear();
        airportTable.codes.clear();
        throw vel::gf_userError(vel::user_error::airportsDatabase, e.what());
    }
    gf_removeIfExists(plain);
    airportTable.airports.shrink_to_fit();
    // A file with a valid but empty list also counts as done: later calls return false without
    // reading it again.
    airportTable.done = true;
    return !airportTable.airports.empty();
}

const Airport* gf_closestAirport(const LatLon& position, const ClosestStandLookup& closestStand) {
    double bestDistance = searchStartNm;
    const Airport* best = nullptr;
    const Airport* neighbour = nullptr;
    for (const Airport& airport : airportTable.airports) {
        const double d = gf_distanceNm(position, LatLon{airport.lat, airport.lon});
        // Exactly 5 NM still counts. At equal distances the airport met first stays, which is the
        // one earlier in code order.
        if (d <= closestLimitNm && d < bestDistance) {
            // The neighbour is the candidate just displaced, so it depends on the table order:
            // distances met as 4, 3, 2 leave the 3 as neighbour, while 2, 3 leave none.
            if (best) neighbour = best;
            best = &airport;
            bestDistance = d;
        }
    }
    // With a single candidate the stands are not looked up at all.
    if (!best || !neighbour) return best;

    gf_logLine(
        fmt::format("Airport {} is closest, neighbour is {}", lf_codeText(best->icao), lf_codeText(neighbour->icao)));
    std::string bestStand;
    std::string neighbourStand;
    const double bestStandNm = closestStand ? closestStand(best->icao, position, bestStand) : noStandNm;
    const double neighbourStandNm = closestStand ? closestStand(neighbour->icao, position, neighbourStand) : noStandNm;
    // A tie keeps the nearest airport; without a lookup both sides are 100 and it wins too.
    if (bestStandNm <= neighbourStandNm) return best;
    // 1852 metres make a nautical mile, so 0.25 NM is logged as 463 meters.
    gf_logLine(
        fmt::format("Airport {} is closest, but stand {} at neighbouring airport {} is closer at {:.0F} meters ...",
                    lf_codeText(best->icao), neighbourStand, lf_codeText(neighbour->icao), neighbourStandNm * 1852.0));
    return neighbour;
}

bool gf_isSupportedAirport(const FixedCode<4>& icao) { return airportTable.codes.contains(lf_codeKey(icao)); }

const Airport* gf_airportByIcao(const FixedCode<4>& icao) {
    const std::vector<Airport>& airports = airportTable.airports;
    const auto it = std::lower_bound(airports.begin(), airports.end(), icao,
                                     [](const Airport& a, const FixedCode<4>& code) { return a.icao < code; });
    // lower_bound gives the first code not below the one sought, which may be a different airport
    // or the end, hence both tests.
    return it != airports.end() && it->icao == icao ? &*it : nullptr;
}

// The two codes are tested separately, so an airport with only an IATA code reads like "? (AMS)".
std::string airportText(const Airport& airport) {
    std::string text = airport.icao.isEmpty() ? std::string("?") : airport.icao.toString();
    if (airport.iata != gf_noIata()) text += " (" + airport.iata.toString() + ")";
    return text;
}
