// Writing airport parking files.
#include "airportparking/airport_file.h"

#include "aircraftdata/code_pools.h"
#include "airportparking/park_file_state.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/meta_info.h"
#include "foundation/settings_catalogue.h"
#include "foundation/version_data.h"
#include "foundation/xml_helpers.h"

#include <fmt/format.h>
#include <gsl/narrow>
#include <pugixml.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Turns an AirportFile into XML, which gf_writeApf saves to a path and gf_apfText returns as text;
// both build it through lf_buildDocument. The document holds the meta data, a block of parameters
// and one parkpos per stand. The mode decides the content: generated files give positions only,
// learned files give settings, changes and opt entries. The shared flag ParkFileHandmade makes a
// learned file carry full positions too. Headings are held in radians and radii in nautical miles,
// and are converted only on writing.
constexpr double metersPerNm = 1852.0;

bool lf_appendParameters(pugi::xml_node root, const AirportFile& file, ApfWriteMode mode) {
    pugi::xml_node parameters = root.append_child("parameters");
    if (!parameters) return false;
    // Generated files are written by the scan, never for a park airport.
    const bool handmade = mode == ApfWriteMode::learned && ParkFileHandmade;
    bool ok = gf_appendStringParameter(parameters, "airport_name", file.airportName);
    // Each append stands to the left of "&& ok", so it still runs after an earlier failure, while
    // the result stays false and the whole document is given up.
    ok = gf_appendStringParameter(parameters, "publisher", file.publisher) && ok;
    if (handmade) ok = gf_appendBoolParameter(parameters, "handmade", true) && ok;
    if (handmade || mode == ApfWriteMode::generated)
        ok = gf_appendIntParameter(parameters, "altitude", file.altitude) && ok;
    if (mode == ApfWriteMode::generated)
        ok = gf_appendIntParameter(parameters, "num_parkpos", static_cast<std::int32_t>(file.stands.size())) && ok;
    if (handmade) {
        ok = gf_appendIntParameter(parameters, "Qf_real", file.qfReal) && ok;
        ok = gf_appendIntParameter(parameters, "Qf_soft", file.qfSoft) && ok;
    }
    if (file.publisher.empty()) ok = gf_appendStringParameter(parameters, "BGLpath", file.bglPath) && ok;
    if (mode == ApfWriteMode::learned) {
        using namespace settings;
        // A setting of 2.5 gives 5 - 1 = 4, and 1.0 gives 1. Rounding has to come first, because
        // gsl::narrow throws for a value with a fraction or outside the 32-bit range.
        const auto maxFit = gsl::narrow<std::int32_t>(std::round(2.0 * MAX_FIT_FL.value.load())) - 1;
        ok = gf_appendIntParameter(parameters, "RANGE", RANGE.value) && ok;
        ok = gf_appendBoolParameter(parameters, "AUTO_RANGE", AUTO_RANGE.value) && ok;
        ok = gf_appendBoolParameter(parameters, "WEEK", WEEK.value) && ok;
        ok = gf_appendBoolParameter(parameters, "PARK_SOFT", PARK_SOFT.value) && ok;
        ok = gf_appendIntParameter(parameters, "parking_percentage", parking_percentage.value) && ok;
        ok = gf_appendBoolParameter(parameters, "INITIAL_LOAD_ONLY", INITIAL_LOAD_ONLY.value) && ok;
        ok = gf_appendIntParameter(parameters, "MAX_FIT", maxFit) && ok;
        ok = gf_appendIntParameter(parameters, "MAX_LIVE_SEL", MAX_LIVE_SEL.value) && ok;
    }
    return ok;
}

void lf_appendTrue(pugi::xml_node node, std::string_view name) { gf_appendAttribute(node, name, "true"); }

// Position, size and kind; cargo and ramp only where the reader takes them (untyped stands).
void lf_appendPosition(pugi::xml_node parkpos, const Stand& stand) {
    // Six decimals of a degree keep latitude to about 0.1 metres.
    gf_appendStringAttribute(parkpos, "latitude", fmt::format("{:.6f}", stand.lat));
    gf_appendStringAttribute(parkpos, "longitude", fmt::format("{:.6f}", stand.lon));
    gf_appendStringAttribute(parkpos, "heading", fmt::format("{:.1f}", stand.heading * radiansToDegrees));
    // A radius of 0.0108 nautical miles is written as "20.0" metres.
    gf_appendStringAttribute(parkpos, "radius", fmt::format("{:.1f}", stand.radius * metersPerNm));
    // A helipad carries heli in place of a type number.
    if (stand.heli)
        lf_appendTrue(parkpos, "heli");
    else
        gf_appendStringAttribute(parkpos, "type", fmt::format("{}", stand.type));
    if (stand.manual) lf_appendTrue(parkpos, "manual");
    if (stand.heli || stand.type == 0) {
        // A changed flag is left to lf_appendChanges; writing it here too would put cargo on the
        // stand twice.
        if (stand.cargo && !stand.cargoChanged) lf_appendTrue(parkpos, "cargo");
        if (stand.ramp) lf_appendTrue(parkpos, "ramp");
    }
}

// The learned changes of a stand: the new radius, the new cargo flag.
void lf_appendChanges(pugi::xml_node parkpos, const Stand& stand, bool withRadius) {
    if (stand.radiusChanged) {
        lf_appendTrue(parkpos, "radius_change");
        // Callers pass withRadius as false when lf_appendPosition has already written the radius.
        if (withRadius) gf_appendStringAttribute(parkpos, "radius", fmt::format("{:.1f}", stand.radius * metersPerNm));
    }
    if (stand.cargoChanged) {
        lf_appendTrue(parkpos, "cargo_change");
        // Written for false as well, since a stand that lost its cargo flag must say so
        // explicitly.
        gf_appendAttribute(parkpos, "cargo", stand.cargo ? "true" : "false");
    }
}

void lf_appendOpt(pugi::xml_node parkpos, const ParkDataEntry& entry) {
    // This test and the hours are settled before the opt node is appended, so an entry that is
    // dropped leaves no empty node behind.
    if (entry.order == 0 || entry.reg.empty()) return;
    // A contiguous run as "first:last", anything else as the list the readers also take.
    std::optional<std::string> hours = gf_bitset2range(entry.hh);
    if (!hours) hours = gf_bitset2hours(entry.hh);
    if (!hours) {
        gf_logError(fmt::format("bit set problem: {} {} {}", entry.reg, entry.callsign1, identityText(entry.identity)));
        return;
    }
    pugi::xml_node opt = parkpos.append_child("opt");
    gf_appendStringAttribute(opt, "reg", entry.reg);
    if (entry.identity.fromDbase == 0) {
        gf_appendAttribute(opt, "airl", gf_airlineCode(entry.identity.airlineId));
        gf_appendAttribute(opt, "type", gf_modelCode(entry.identity.modelId));
    }
    if (entry.real == 0) lf_appendTrue(opt, "soft");
    gf_appendStringAttribute(opt, "day", fmt::format("{}", entry.day));
    gf_appendStringAttribute(opt, "hh", *hours);
    // Callsigns "AB12" and "AB34" are joined to "AB12:AB34"; with the first one empty the text
    // starts with the colon, and with both empty there is no cs at all.
    if (!entry.callsign2.empty())
        gf_appendStringAttribute(opt, "cs", entry.callsign1 + ":" + entry.callsign2);
    else if (!entry.callsign1.empty())
        gf_appendStringAttribute(opt, "cs", entry.callsign1);
    if (entry.cpl) lf_appendTrue(opt, "cpl");
}

void lf_appendStand(pugi::xml_node parkpositions, const Stand& stand, ApfWriteMode mode, bool handmade) {
    pugi::xml_node parkpos = parkpositions.append_child("parkpos");
    gf_appendStringAttribute(parkpos, "id", stand.name);
    // Returns before the changes and options, so a generated file never contains either, even if
    // the stand has them.
    if (mode == ApfWriteMode::generated) {
        lf_appendPosition(parkpos, stand);
        return;
    }
    // A hand-made file replaces the archived stands, so its stands always carry their position.
    if (stand.manual || handmade) {
        lf_appendPosition(parkpos, stand);
        lf_appendChanges(parkpos, stand, false);
    } else {
        // No position is written on this path, so a changed radius has to be included with the
        // change itself.
        lf_appendChanges(parkpos, stand, true);
    }
    for (const ParkDataEntry& entry : stand.options) lf_appendOpt(parkpos, entry);
}

// The whole file: header, parameters and stands.
bool lf_buildDocument(pugi::xml_document& document, const AirportFile& file, ApfWriteMode mode,
                      std::int32_t simNumber) {
    MetaInfo meta;
    meta.version = g_programVersion.toString();
    meta.sim = simNumber;
    if (!gf_writeMeta(document, meta)) return false;
    pugi::xml_node root = document.child("root");
    // Takes over the root that gf_writeMeta left, if there is one, because an XML document has a
    // single root element.
    if (!root) root = document.append_child("root");
    if (!root || !lf_appendParameters(root, file, mode)) return false;
    pugi::xml_node parkpositions = root.append_child("parkpositions");
    if (!parkpositions) return false;
    // Must follow the same condition as in lf_appendParameters, or a file could be marked handmade
    // while its stands lack positions.
    const bool handmade = mode == ApfWriteMode::learned && ParkFileHandmade;
    for (const Stand& stand : file.stands) lf_appendStand(parkpositions, stand, mode, handmade);
    return true;
}

}  // namespace

std::string gf_apfFileName(const FixedCode<4>& icao) { return icao.toString() + ".xml"; }

fs::path gf_apfFilePath(const FixedCode<4>& icao) { return fs::path(gf_apfFileName(icao)); }

// The other extension keeps both files of an airport apart in one folder, EHAM.txt beside
// EHAM.xml.
fs::path gf_apfLinkFilePath(const FixedCode<4>& icao) { return fs::path(icao.toString() + ".txt"); }

bool gf_writeApf(const AirportFile& file, const fs::path& path, ApfWriteMode mode, std::int32_t simNumber) {
    pugi::xml_document document;
    if (!lf_buildDocument(document, file, mode, simNumber)) return false;
    if (path.has_parent_path()) {
        std::error_code error;
        // A failure here is not examined; the result of the save decides what the caller gets.
        fs::create_directories(path.parent_path(), error);
    }
    return gf_saveXml(document, path);
}

// Touches no disk, which lets the caller compare or save the text itself; nothing is returned only
// when the document could not be built.
std::optional<std::string> gf_apfText(const AirportFile& file, ApfWriteMode mode, std::int32_t simNumber) {
    pugi::xml_document document;
    if (!lf_buildDocument(document, file, mode, simNumber)) return std::nullopt;
    return gf_xmlText(document);
}
