// Helipads and parking spots of BGL airport records.
#include "airportparking/bgl_parking.h"

#include "airportparking/airport_scan_log.h"
#include "airportparking/stand.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>

namespace {

// Turns helipad and parking subrecords into stands appended to the airport being built. Entries
// with unusable positions, sizes or headings are skipped with a log line, and the rest of the
// airport goes on. The caller owns the state that makes entries unique: the helipad positions
// seen, the helipad count and the stand names used. It must pass the same objects for the whole of
// one airport and fresh ones for the next.
constexpr double fullCircle = 6.283185307179586;
constexpr double nearZero = 0.0001;
constexpr double samePosition = 1e-8;
// Parking types 1 to 11, 14 and 15 stay; 0, 12 and 13 are dropped.
constexpr std::uint32_t keptParkingTypes = 0xCFFE;
constexpr std::size_t olderSpotWords = 9;
constexpr std::size_t newerSpotWords = 10;

constexpr std::array<std::string_view, 12> namedPrefixes = {"",   "r",   "p",  "np",  "ep", "sep",
                                                            "sp", "swp", "wp", "nwp", "g",  ""};

// A position the scenery cannot have meant: outside the globe, or at 0/0.
bool lf_isInvalidPosition(double lat, double lon) {
    return lat < -90.0 || lat > 90.0 || lon < -180.0 || lon > 180.0 ||
           (std::abs(lat) < nearZero && std::abs(lon) < nearZero);
}

std::string lf_positionText(double lat, double lon) { return fmt::format("{:.6f},{:.6f}", lat, lon); }

}  // namespace

std::string gf_parkingNamePrefix(std::uint32_t code) {
    if (code < namedPrefixes.size()) return std::string(namedPrefixes[code]);
    // Code 12 gives "A" and code 37 gives "Z". The caller's 6-bit field can hold up to 63, and
    // codes from 38 on give no prefix, leaving the bare number as the name.
    if (code <= 37) return std::string(1, static_cast<char>('A' + (code - 12)));
    return {};
}

void gf_decodeHelipad(std::size_t index, const BglWords& words, AirportFile& airport, std::vector<LatLon>& seen,
                      std::int32_t& helipads) {
    const double lon = gf_bglLongitude(gf_bglWord(words, index + 3));
    const double lat = gf_bglLatitude(gf_bglWord(words, index + 4));
    const float width = gf_bglFloat(words, index + 7);    // metres
    const float heading = gf_bglFloat(words, index + 8);  // degrees
    if (lf_isInvalidPosition(lat, lon)) {
        gf_addScanLogLine("lat/lon helipad incorrect (skipped): " + lf_positionText(lat, lon));
        return;
    }
    // A size or heading that is no number would reach the file as "nan", which no reader takes.
    if (!std::isfinite(width) || !std::isfinite(heading)) {
        gf_addScanLogLine("helipad without a valid size or heading (skipped): " + lf_positionText(lat, lon));
        return;
    }
    // Positions count as equal when latitude and longitude both differ by less than 1e-8 degrees,
    // so rounding in the conversion does not matter.
    for (const LatLon& taken : seen) {
        if (std::abs(taken.lat - lat) < samePosition && std::abs(taken.lon - lon) < samePosition) {
            gf_addScanLogLine("double helipad " + airport.airportName + " (skipped) " + lf_positionText(lat, lon));
            return;
        }
    }
    // Recorded and counted only after all checks, so skipped helipads leave no gap: the names run
    // helipad1, helipad2 and so on.
    seen.push_back(LatLon{lat, lon});
    ++helipads;
    // The stand takes a radius in metres and a heading in radians: a width of 20 becomes 10.
    airport.stands.emplace_back(fmt::format("helipad{}", helipads), std::vector<ParkDataEntry>{},
                                StandPosition{lat, lon, heading * degreesToRadians}, width / 2.0, std::int16_t{0},
                                false, false, true);
}

void gf_decodeTaxiwayParking(std::size_t index, const BglWords& words, AirportFile& airport, StandNames& usedNames,
                             bool newerLayout, const std::string& bglPath) {
    // The spot count is the upper half of the word: 0x00050000 means 5 spots.
    const std::uint32_t spots = gf_bglWord(words, index + 1) >> 16;
    const std::size_t spotWords = newerLayout ? newerSpotWords : olderSpotWords;
    std::size_t spot = index + 2;
    for (std::uint32_t i = 0; i < spots; ++i) {
        const std::uint32_t head = gf_bglWord(words, spot);
        const float radius = gf_bglFloat(words, spot + 1);   // metres
        const float heading = gf_bglFloat(words, spot + 2);  // degrees
        const double lon = gf_bglLongitude(gf_bglWord(words, spot + 7));
        const double lat = gf_bglLatitude(gf_bglWord(words, spot + 8));
        // A head of 0x0200580C holds name code 12, type 8, number 5 and 2 extra words. The stand
        // is called "A5", and the next spot lies 9 + 2 = 11 words on, or 12 in the newer layout.
        const std::uint32_t nameCode = head & 0x3Fu;
        const std::uint32_t type = (head >> 8) & 0xFu;
        const std::uint32_t number = (head >> 12) & 0xFFFu;
        // Moves on before the checks, because each of them may continue the loop; advancing later
        // would read a skipped spot again. The fields needed have been read by now.
        spot += spotWords + (head >> 24);

        // Written so that a radius that is no number is skipped too.
        if (!(radius > 1.0f && radius < 200.0f)) {
            gf_addScanLogLine(fmt::format("Skipped position with radius {:.1F} m in {}", radius, bglPath));
            continue;
        }
        const std::string name = gf_parkingNamePrefix(nameCode) + std::to_string(number);
        // Bit n of the mask stands for type n: shifting by 8 leaves a 1 in the lowest bit,
        // shifting by 12 a 0. Dropped types are not logged.
        if (((keptParkingTypes >> type) & 1u) == 0) continue;
        if (lf_isInvalidPosition(lat, lon)) {
            gf_addScanLogLine(fmt::format("LatLon {} invalid (skipped)", lf_positionText(lat, lon)));
            continue;
        }
        if (!std::isfinite(heading)) {
            gf_addScanLogLine(fmt::format("Skipped position {} without a valid heading in {}", name, bglPath));
            continue;
        }
        // Asked for last, so that a spot skipped by an earlier check does not use up a name.
        const std::optional<std::string> unique = gf_uniqueStandName(name, usedNames, bglPath);
        if (!unique) continue;
        // A heading of exactly 0 is stored as a full turn, which is the same direction; 90 degrees
        // becomes about 1.5708.
        const double radians = heading == 0.0f ? fullCircle : heading * degreesToRadians;
        airport.stands.emplace_back(*unique, std::vector<ParkDataEntry>{}, StandPosition{lat, lon, radians},
                                    static_cast<double>(radius), static_cast<std::int16_t>(type), false, false, false);
    }
}

std::optional<std::string> gf_uniqueStandName(const std::string& name, StandNames& usedNames,
                                              const std::string& bglPath) {
    // insert reports whether the name was new, so testing and reserving are one step. Repeats of
    // "A5" become "A5a" to "A5j", each reserved too, so a twelfth "A5" gets no name and the caller
    // drops that spot.
    if (usedNames.insert(name).second) return name;
    for (char suffix = 'a'; suffix <= 'j'; ++suffix) {
        std::string candidate = name + suffix;
        if (usedNames.insert(candidate).second) return candidate;
    }
    gf_addScanLogLine(fmt::format("{}Warning: more than 10 duplicate IDs {} in {}", "===> ", name, bglPath));
    return std::nullopt;
}
