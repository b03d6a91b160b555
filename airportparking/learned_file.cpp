// Merging and writing learned files.
#include "airportparking/learned_file.h"

#include "airportparking/park_settings.h"
#include "airportparking/parkpos_reader.h"
#include "foundation/file_generations.h"
#include "foundation/log.h"
#include "foundation/meta_info.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/version_data.h"
#include "foundation/xml_helpers.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Overlays an airport's learned file on the stands already read from its airport file, and writes
// such a file back. Reading checks version and airport name, takes the settings, then either
// replaces the whole stand list or merges into it by stand name. An exception on the way leaves
// the result marked incomplete, and writing is refused while the shared flag
// ParkLearnedFileIncomplete is set.
constexpr double manualPositionTolerance = 0.0001;  // degrees

std::string lf_pathText(const fs::path& path) { return path.generic_string(); }

// Compares these three ids alone; other parts of the identity do not make two aircraft differ.
bool lf_sameAircraft(const AircraftIdentity& a, const AircraftIdentity& b) {
    return a.airlineId == b.airlineId && a.operatorId == b.operatorId && a.modelId == b.modelId;
}

// One learned parkpos merged into the stand of its name: its changes, and unless the file is of
// an older version its entries that the stand does not hold yet.
void lf_mergeLearnedStand(const std::string& id, const pugi::xml_node& parkpos, bool oldVersion, Stand& stand) {
    // A value replaces the stand's own just when its change flag is set, so a radius without the
    // flag is ignored. The file's radius is scaled by nmPerMeter before it is stored.
    if (parkpos.attribute("radius_change").as_bool(false)) {
        stand.radius = parkpos.attribute("radius").as_double(0.0) * nmPerMeter;
        stand.radiusChanged = true;
    }
    if (parkpos.attribute("cargo_change").as_bool(false)) {
        stand.cargo = parkpos.attribute("cargo").as_bool(false);
        stand.cargoChanged = true;
    }
    // The return comes after the radius and cargo changes, so those survive from an older file
    // while its uses are dropped.
    if (oldVersion) return;
    // Numbering continues from the last use: after order 7 the first learned one gets 8, and an
    // empty stand starts at 1. This relies on the last entry holding the highest order.
    std::int32_t order = stand.options.empty() ? 1 : stand.options.back().order + 1;
    for (const pugi::xml_node opt : parkpos.children("opt")) {
        OptKeys keys = gf_readOptKeys(opt);
        const HalfHourSet hh = gf_hours2bitset(opt.attribute("hh").as_string());
        // A use without any half hour could not overlap another, so the duplicate test below would
        // let it through every time.
        if (hh.none()) {
            gf_logError("empty bit set");
            continue;
        }
        ParkDataEntry candidate;
        candidate.identity = keys.identity;
        candidate.reg = opt.attribute("reg").as_string();
        candidate.callsign1 = std::move(keys.callsign1);
        candidate.callsign2 = std::move(keys.callsign2);
        candidate.hh = hh;
        candidate.order = order;
        candidate.day = opt.attribute("day").as_int(0);
        candidate.fromAirportFile = 0;
        // The flag is inverted: soft="true" stores 0, and a missing attribute stores 1.
        candidate.real = opt.attribute("soft").as_bool(false) ? 0 : 1;
        candidate.cpl = opt.attribute("cpl").as_bool(false);
        // Duplicates need the same day, real value, registration and aircraft, plus at least one
        // shared half hour: 08:00-10:00 clashes with 09:30-11:00, but not with 10:30-11:00. Call
        // signs are not compared. Uses accepted earlier in this loop are already in the list, so
        // repeats within the learned file are caught too.
        const bool duplicate = std::any_of(stand.options.begin(), stand.options.end(), [&](const ParkDataEntry& e) {
            return e.day == candidate.day && e.real == candidate.real && e.reg == candidate.reg &&
                   lf_sameAircraft(e.identity, candidate.identity) && (e.hh & candidate.hh).any();
        });
        if (duplicate) {
            gf_logError(fmt::format("learned {}: day:{} {} {} cs:{} reg:{} already in airport file", id, candidate.day,
                                    gf_bitset2hours(candidate.hh).value_or(""), identityText(candidate.identity),
                                    candidate.callsign1, candidate.reg));
            continue;
        }
        stand.options.push_back(std::move(candidate));
        // Advances for accepted uses only, so skipped ones leave no gap in the order.
        ++order;
    }
}

// The learned parkpos elements stand by stand; manual ones become stands of their own.
void lf_mergeStands(const pugi::xml_node& document, const fs::path& path, bool oldVersion, StandList& stands) {
    // Maps names to positions rather than pointers, because adding a manual stand can reallocate
    // the list. If a name occurs twice, emplace keeps the first.
    std::unordered_map<std::string, std::size_t> byName;
    byName.reserve(stands.size());
    for (std::size_t i = 0; i < stands.size(); ++i) byName.emplace(stands[i].name, i);

    const pugi::xml_node parkpositions = gf_apfRoot(document).child("parkpositions");
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        const std::string id = parkpos.attribute("id").as_string();
        const auto known = byName.find(id);
        if (!parkpos.attribute("manual").as_bool(false)) {
            if (known == byName.end()) {
                gf_logLine(fmt::format("learned stand {} in {} not found?", id, lf_pathText(path)));
                // Copied because the node belongs to a document that is destroyed when
                // gf_readLearned returns.
                UnmatchedLearnedStands.append_copy(parkpos);
            } else {
                lf_mergeLearnedStand(id, parkpos, oldVersion, stands[known->second]);
            }
            continue;
        }
        // A manual stand does not override an existing one of the same name, whether from the
        // airport file or from earlier in this loop.
        if (known != byName.end()) {
            gf_logError(fmt::format("manually created standid {} already exists in {}", id, lf_pathText(path)));
            continue;
        }
        const double lat = parkpos.attribute("latitude").as_double(0.0);
        const double lon = parkpos.attribute("longitude").as_double(0.0);
        const double radius = parkpos.attribute("radius").as_double(0.0);
        // Missing attributes read as 0, so both coordinates near 0 count as missing. One alone may
        // be near 0: latitude 0.00005 with longitude 9.4 passes.
        if ((std::abs(lat) <= manualPositionTolerance && std::abs(lon) <= manualPositionTolerance) || radius == 0.0) {
            gf_logError(
                fmt::format("manually created standid {} misses correct attributes in {}", id, lf_pathText(path)));
            continue;
        }
        if (gf_readParkpos(parkpos, id, 0, stands)) {
            // The stand just read is the last in the list. Indexing it makes a later manual
            // element of the same id a duplicate, and lets a later ordinary one merge into it.
            stands.back().manual = true;
            byName.emplace(id, stands.size() - 1);
        }
    }
}

}  // namespace

LearnedMerge gf_readLearned(const fs::path& path, const ParkFileHeader& header, StandList& stands) {
    LearnedMerge merge;
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_file(path.c_str());
    if (!loaded) {
        gf_save1GenerationOf(path);
        gf_logError(fmt::format("{} found, but could not be loaded, saved as *.0.xml: {}", lf_pathText(path),
                                loaded.description()));
        return merge;
    }
    try {
        gf_logLineFlush(fmt::format("Read from learned airport file: '{}'", lf_pathText(path)));
        const std::optional<MetaInfo> meta = gf_readMeta(document, true);
        if (!meta) return merge;
        // Parsed versions are compared because as text "11.9.0" would sort after "11.10.0".
        const bool oldVersion = VersionData::parse(meta->version) < VersionData::parse(firstLearnedFileVersion);
        if (oldVersion)
            gf_logLine(
                "\nThis learned file was created with and older TRWK version than 11.10.0,\nAll flights will be "
                "cleared, except for a handmade file\n");

        const std::string learnedName = gf_findStringParameter(document, "airport_name").value_or("");
        // A difference only warns and the merge goes on. A missing name counts as empty.
        if (learnedName != header.airportName) {
            const std::string warning =
                fmt::format("Warning: learned file airport name: '{}' differs from archived file airport name: '{}'",
                            learnedName, header.airportName);
            gf_showNotice(warning, true);
        }

        // Taken before the branch below, so hand-made files supply their settings too.
        gf_takeLearnedParkSettings(document);

        if (const auto handmade = gf_findStringParameter(document, "handmade")) {
            // Set before the list is cleared, so the result still says hand-made if reading the
            // new stands throws.
            merge.handmade = true;
            stands.clear();
            gf_readParkpositions(document, stands);
            gf_logIndented(fmt::format("{:24}: {}", "handmade", *handmade));
            return merge;
        }
        lf_mergeStands(document, path, oldVersion, stands);
    } catch (const std::exception& e) {
        // Stands merged before the exception stay changed; nothing is rolled back, and this flag
        // is how the caller learns of it.
        merge.complete = false;
        gf_logLine(fmt::format("{}: {}", "lf_readLearned", e.what()));
        gf_logError(fmt::format("{} was not read whole: it is kept as it is and not written back", lf_pathText(path)));
    }
    return merge;
}

bool gf_writeLearnedApf(const AirportFile& file, const fs::path& path, std::int32_t simNumber) {
    // Tested before the generation is saved, so a refusal leaves the existing files untouched.
    if (ParkLearnedFileIncomplete) {
        gf_logError(fmt::format("{} was not read whole: not overwritten", lf_pathText(path)));
        return false;
    }
    // The old file must be kept before the write below replaces it.
    if (!gf_save1GenerationOf(path)) {
        gf_logError(fmt::format("{} could not be kept as its 0 generation: not overwritten", lf_pathText(path)));
        return false;
    }
    return gf_writeApf(file, path, ApfWriteMode::learned, simNumber);
}
