// Reading parkpositions, parkpos and opt elements, and link files.
#include "airportparking/parkpos_reader.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/text_file.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <exception>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Turns the parkpositions XML of an airport parking file into stands with their entries, and takes
// the archived file's name out of a link file. gf_readParkpositions checks the ids and hands each
// parkpos to gf_readParkpos, which checks the numbers, builds the entries and appends the stand;
// gf_readOptKeys supplies the callsigns and identity of an entry. The failures differ in reach: a
// bad id raises an error and ends the reading, a bad position or size skips one stand with a log
// line, and an entry without hours or with a bad day is dropped silently.
constexpr std::size_t reservedIds = 512;

AircraftIdentity lf_readAirlineType(const pugi::xml_node& opt) {
    AircraftIdentity identity;
    // A missing attribute reads as an empty text, never as null, so the interning gets "" for it.
    identity.airlineId = gf_internAirline(opt.attribute("airl").as_string());
    identity.modelId = gf_internModel(opt.attribute("type").as_string());
    return identity;
}

bool lf_isTrue(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_bool(false); }

}  // namespace

pugi::xml_node gf_apfRoot(const pugi::xml_node& document) {
    const pugi::xml_node root = document.child("root");
    return root ? root : document;
}

void gf_readParkpositions(const pugi::xml_node& document, StandList& stands) {
    const pugi::xml_node parkpositions = gf_apfRoot(document).child("parkpositions");
    if (!parkpositions) return;
    std::unordered_set<std::string> seen;
    seen.reserve(reservedIds);
    int count = 0;
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        // Counts elements from 1, including stands that are skipped later, so an error about a
        // missing id can tell which parkpos it means.
        ++count;
        const pugi::xml_attribute id = parkpos.attribute("id");
        if (!id) throw vel::gf_userError(vel::user_error::missingParkingAttribute, count, "id");
        std::string name = gf_trim(id.as_string());
        if (name.empty()) throw vel::gf_userError(vel::user_error::emptyStandAttribute, count, "id");
        // The insert reports false for an id already in the set. Case matters here: "a1" and "A1"
        // are two stands.
        if (!seen.insert(name).second) throw vel::gf_userError(vel::user_error::duplicateStand, name);
        // The result is not needed: a stand that was skipped does not stop the file. Its id stays
        // in the set, so a second parkpos with that id still raises.
        gf_readParkpos(parkpos, name, 1, stands);
    }
}

bool gf_readParkpos(const pugi::xml_node& parkpos, const std::string& name, std::int32_t fromAirportFile,
                    StandList& stands) {
    // A missing coordinate reads as 0.0. Only both at zero reject the stand, so latitude 0 with
    // longitude 9.4 is kept.
    const double lat = parkpos.attribute("latitude").as_double(0.0);
    const double lon = parkpos.attribute("longitude").as_double(0.0);
    // "nan" and "inf" parse as numbers, but no stand stands there.
    if ((lat == 0.0 && lon == 0.0) || !std::isfinite(lat) || !std::isfinite(lon)) {
        gf_logError(fmt::format("stand {} has no valid lat/lon", name));
        return false;
    }
    const double radiusMeters = parkpos.attribute("radius").as_double(0.0);
    const double headingDegrees = parkpos.attribute("heading").as_double(0.0);
    if (!std::isfinite(radiusMeters) || !std::isfinite(headingDegrees)) {
        gf_logError(fmt::format("stand {} has no valid radius or heading", name));
        return false;
    }
    // Keeps the low 16 bits as a signed number: 65535 becomes -1, and 65536 becomes 0, which then
    // counts as untyped.
    const auto type = static_cast<std::int16_t>(parkpos.attribute("type").as_int(0) & 0xFFFF);
    bool cargo = false;
    bool ramp = false;
    // A typed stand ignores both flags; ramp stays false for it, and cargo does too unless
    // cargo_change is set.
    if (type == 0) {
        cargo = lf_isTrue(parkpos, "cargo");
        ramp = lf_isTrue(parkpos, "ramp");
    }
    // A learned change of the cargo flag holds for typed stands too.
    const bool cargoChanged = lf_isTrue(parkpos, "cargo_change");
    if (cargoChanged) cargo = lf_isTrue(parkpos, "cargo");
    const bool heli = lf_isTrue(parkpos, "heli");

    std::vector<ParkDataEntry> options;
    // Walks the opt elements once to count them. This is an upper bound, since entries may be
    // dropped below; shrink_to_fit may then give back the rest.
    options.reserve(
        static_cast<std::size_t>(std::distance(parkpos.children("opt").begin(), parkpos.children("opt").end())));
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        const std::string hours = opt.attribute("hh").as_string();
        const unsigned day = opt.attribute("day").as_uint(0);
        if (hours.empty() || day < 1 || day > 7) continue;
        OptKeys keys = gf_readOptKeys(opt);
        ParkDataEntry entry;
        entry.identity = keys.identity;
        entry.reg = opt.attribute("reg").as_string();
        entry.callsign1 = std::move(keys.callsign1);
        entry.callsign2 = std::move(keys.callsign2);
        entry.hh = gf_hours2bitset(hours);
        // Numbers the kept entries from 1: when the first opt is dropped, the second gets 1. The
        // numbering must not start at 0, because gf_qualityFactors passes over entries of order 0.
        entry.order = static_cast<std::int32_t>(options.size()) + 1;
        entry.day = static_cast<std::int32_t>(day);
        entry.fromAirportFile = fromAirportFile;
        entry.real = lf_isTrue(opt, "soft") ? 0 : 1;
        entry.cpl = lf_isTrue(opt, "cpl");
        options.push_back(std::move(entry));
    }
    options.shrink_to_fit();

    Stand& stand =
        stands.emplace_back(name, std::move(options), StandPosition{lat, lon, headingDegrees * degreesToRadians},
                            radiusMeters, type, cargo, ramp, heli);
    stand.cargoChanged = cargoChanged;
    stand.radiusChanged = lf_isTrue(parkpos, "radius_change");
    return true;
}

OptKeys gf_readOptKeys(const pugi::xml_node& opt) {
    OptKeys keys;
    try {
        const std::string_view cs = opt.attribute("cs").as_string();
        // Only the first colon splits: "AB1:CD2:E" gives "AB1" and "CD2:E". Without a colon
        // callsign2 stays empty.
        const auto colon = cs.find(':');
        if (colon == std::string_view::npos) {
            keys.callsign1 = std::string(cs);
        } else {
            keys.callsign1 = std::string(cs.substr(0, colon));
            keys.callsign2 = std::string(cs.substr(colon + 1));
        }
        const std::string_view reg = opt.attribute("reg").as_string();
        const std::optional<AircraftIdentity> found = reg.empty() ? std::nullopt : gf_findRegistration(reg);
        keys.identity = found ? *found : lf_readAirlineType(opt);
    } catch (const std::exception&) {
        // What was read so far stands.
    }
    return keys;
}

std::optional<std::string> gf_readApfLink(const std::filesystem::path& linkPath) {
    TextFile file{linkPath, {}};
    const TextFileLines read = file.readAll(2);
    if (!read.ok() || read.lines.empty()) return std::nullopt;
    std::string name = read.lines.front();
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    // The length has to be tested first: for a shorter name size() - 4 would wrap to a huge offset
    // and substr would throw.
    if (name.size() < 4 || !gf_equalsUpper(std::string_view(name).substr(name.size() - 4), ".XML")) return std::nullopt;
    return name;
}
