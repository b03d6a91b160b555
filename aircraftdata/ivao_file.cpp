// IVAO model-matching files: model from the folder name, airline from the title.
#include "aircraftdata/ivao_file.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/livery_key_lines.h"
#include "aircraftdata/livery_section.h"
#include "aircraftdata/scan_reports.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "foundation/windows_path.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view folderPrefix = "IVAO_";
constexpr std::size_t airlineCodeLength = 3;

// Plain ASCII ranges, so the result does not depend on the locale. A space, a hyphen or a byte
// above 127 is refused.
bool lf_isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The sizes are compared first, because std::equal is given no end for b and would read past it if
// a were longer.
bool lf_equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return gf_toUpperByte(x) == gf_toUpperByte(y); });
}

// Both tests respect case: "B738w" becomes "B738", while "B738W" stays as it is. A name ending in
// 'w' is returned at once and does not reach the table, which matches whole names only.
std::string lf_adjustName(std::string name) {
    static const std::array<std::pair<std::string_view, std::string_view>, 9> renames{{
        {"B744F", "B744"},
        {"T154M", "T154"},
        {"T154B2", "T154"},
        {"GLID_SH", "GLID"},
        {"GLID_A13", "GLID"},
        {"GLID_A25", "GLID"},
        {"GLID_KA6", "GLID"},
        {"GLID_KA8", "GLID"},
        {"GLID_L13", "GLID"},
    }};
    if (name.ends_with('w')) {
        name.pop_back();
        return name;
    }
    for (const auto& [variant, model] : renames)
        if (name == variant) return std::string(model);
    return name;
}

// Something stands before the set's folder in the path text, as "...\IVAO_MTL" demands.
bool lf_hasTextBefore(const fs::path& setFolder) {
    // The 1 stands for the separator before the folder name. "\IVAO_MTL" has 9 characters, not
    // more than 8 + 1, and fails; "C:\IVAO_MTL" has 11 and passes.
    return setFolder.native().size() > setFolder.filename().native().size() + 1;
}

// An empty field means "not read yet". The reading loop relies on this to tell the first
// occurrence of a key from a repeat.
struct IvaoValues {
    std::string title;
    std::string parkingTypes;
    std::string registration;
    std::string model;
    std::string sim;
    std::string texture;
};

bool lf_contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// False when a repeated key ends the section (reported).
bool lf_readIvaoSection(const SectionLines& section, const std::string& folderText, IvaoValues& v) {
    // Needs a section with at least one line; the caller returns early on an empty one.
    const std::string& header = section.front();
    const auto reject = [&](std::string text) {
        gf_addIncompleteSection(std::move(text));
        return false;
    };
    // A line taken by one key skips the tests for the others. A key that left its field empty does
    // not count as read, so a later line with the same key can still fill it.
    for (const std::string& line : section) {
        if (v.title.empty()) {
            if (gf_readKeyLine(line, LiveryKey::title, v.title)) continue;
        } else if (gf_keyValue(line, LiveryKey::title)) {
            return reject(fmt::format("{} {} has more than one title key", folderText, header));
        }
        if (v.parkingTypes.empty()) {
            if (gf_readKeyLine(line, LiveryKey::atcParkingTypes, v.parkingTypes)) {
                gf_tidyCommaList(v.parkingTypes);
                std::transform(v.parkingTypes.begin(), v.parkingTypes.end(), v.parkingTypes.begin(), gf_toUpperByte);
                continue;
            }
        } else if (lf_contains(line, "atc_parking_types")) {
            return reject(fmt::format("{} {} has more than one atc_parking_types key", folderText, header));
        }
        if (v.registration.empty()) {
            if (const auto id = gf_keyValue(line, LiveryKey::atcId)) {
                // An atc_id that yields no registration is reported but does not end the section:
                // the title may still supply the airline.
                if (const auto registration = gf_registrationFromAtcId(*id))
                    v.registration = *registration;
                else
                    gf_addIncompleteSection(fmt::format("invalid atc_id={} in {}", *id, v.title));
                continue;
            }
        } else if (lf_contains(line, "atc_id=")) {
            return reject(fmt::format("{}, {}, has more than one atc_id key", folderText, header));
        }
        // For these three keys the first non-empty value stays and repeats are passed over, unlike
        // title, where a repeat rejects the section.
        if (v.model.empty() && gf_readKeyLine(line, LiveryKey::model, v.model)) continue;
        if (v.sim.empty() && gf_readKeyLine(line, LiveryKey::sim, v.sim)) continue;
        if (v.texture.empty()) gf_readKeyLine(line, LiveryKey::texture, v.texture);
    }
    return true;
}

}  // namespace

// Expects a path such as "C:\x\IVAO_MTL\IVAO_B738w\aircraft.cfg", which gives "B738w" and, once
// adjusted, "B738". The fixed parts are compared without regard to case. A path of another shape
// is reported and gives an empty string, on which the caller skips the file.
std::string gf_ivaoModelFromPath(const fs::path& file) {
    const fs::path aircraftFolder = file.parent_path();
    const fs::path setFolder = aircraftFolder.parent_path();
    const std::string folderName = aircraftFolder.filename().string();
    // The size test guards substr, which throws when the start lies beyond the end, as it would
    // for a folder name shorter than the prefix.
    const std::string name = folderName.size() > folderPrefix.size() ? folderName.substr(folderPrefix.size()) : "";
    const bool matches = lf_equalsNoCase(file.filename().string(), "aircraft.cfg") &&
                         lf_equalsNoCase(std::string_view(folderName).substr(0, folderPrefix.size()), folderPrefix) &&
                         !name.empty() && std::all_of(name.begin(), name.end(), lf_isWordCharacter) &&
                         lf_equalsNoCase(setFolder.filename().string(), "IVAO_MTL") && lf_hasTextBefore(setFolder);
    if (!matches) {
        gf_addInvalidModelCode("  ", file);
        return {};
    }
    return gf_usableModelCode(lf_adjustName(name), file);
}

// With model "B738", the title "B738 KLM Royal" gives "KLM", and so does "B738KLM", since the
// blanks between are optional. What follows the three characters is not examined, and the code
// keeps the case it has in the title.
std::optional<std::string> gf_ivaoAirlineFromTitle(std::string_view title, std::string_view modelCode) {
    if (title.size() < modelCode.size() || !lf_equalsNoCase(title.substr(0, modelCode.size()), modelCode))
        return std::nullopt;
    std::size_t at = modelCode.size();
    while (at < title.size() && std::string_view(" \t\n\v\f\r").find(title[at]) != std::string_view::npos) ++at;
    // The index never passes the end of the title, so this unsigned subtraction cannot wrap.
    if (title.size() - at < airlineCodeLength) return std::nullopt;
    const std::string_view code = title.substr(at, airlineCodeLength);
    if (!std::all_of(code.begin(), code.end(), lf_isWordCharacter)) return std::nullopt;
    return std::string(code);
}

// A rejected section comes back as a default LiveryData, which the caller filters out with
// gf_isIncomplete. The section is taken by value because its lines are edited here.
LiveryData gf_procesIvaoFltSimSection(std::uint16_t folderIndex, SectionLines section, const std::string& modelCode,
                                      const fs::path& file, const fs::path& folder) {
    // Must come before the header is taken: the reference below points into the section, which may
    // not change from then on.
    gf_dropTrailingComments(section);
    if (section.empty()) return {};
    const std::string& header = section.front();
    const std::string folderText = gf_reportPathText(folder);
    IvaoValues v;
    if (!lf_readIvaoSection(section, folderText, v)) return {};
    if (const auto missing = gf_missingLiveryPath(folder, v.model, v.sim, v.texture)) {
        gf_addIncompleteSection(gf_reportPathText(*missing) + " " + header + " does not exist");
        return {};
    }
    if (v.title.empty()) {
        gf_addIncompleteSection(fmt::format("{} {} misses title", folderText, header));
        return {};
    }
    // Left out without an entry in the report, unlike the rejections around it.
    if (gf_isDontUseTitle(v.title)) return {};

    AircraftIdentity identity;
    // An airline code in the title takes precedence. The registration is looked up only when the
    // title yields no code, so a title with an unknown airline is rejected even if its
    // registration is known.
    if (const auto code = gf_ivaoAirlineFromTitle(v.title, modelCode)) {
        if (!gf_isKnownAirline(*code)) {
            gf_addInvalidAirlineCode(*code, file, header);
            return {};
        }
        if (*code == "ZZZ") v.registration.clear();
        // Interned only after the airline has passed the check above, so unknown codes do not
        // enter the pool.
        identity = AircraftIdentity{gf_internAirline(*code), 0, gf_internModel(modelCode), 0, 0};
    } else if (v.registration.empty()) {
        gf_addIncompleteSection(
            fmt::format("{} {} misses airlinecode in title: {}, and no regcode", folderText, header, v.title));
        return {};
    } else if (const auto record = gf_findRegistration(v.registration)) {
        // The record supplies the whole identity, so here the model comes from the registration
        // and not from the folder name.
        identity = *record;
    } else {
        gf_addIncompleteSection(fmt::format("{} {} misses airlinecode in title: {}, and regcode unknown {}", folderText,
                                            header, v.title, v.registration));
        return {};
    }
    // Tested before the title is given out, as for ordinary sections.
    if (identity.airlineId == 0 || identity.modelId == 0) {
        gf_addIncompleteSection(
            fmt::format("{} {} title '{}' has no airline or model code", folderText, header, v.title));
        return {};
    }
    LiveryData livery = gf_makeLiveryData(folderIndex, identity, v.title, v.registration);
    // The incomplete livery is still returned after the report; the caller drops it.
    if (gf_isIncomplete(livery))
        gf_addIncompleteSection(fmt::format("{} {} title already exists: {}", folderText, header, v.title));
    return livery;
}

std::list<LiveryData> gf_splitIvaoFltSimSections(std::uint16_t folderIndex, const std::vector<std::string>& lines,
                                                 const std::string& modelCode, const fs::path& file,
                                                 const fs::path& folder) {
    std::list<LiveryData> liveries;
    gf_forEachFltSimSection(lines, true, [&](SectionLines& section) {
        // The lines are moved into the call, so the section must not be read after this.
        LiveryData livery = gf_procesIvaoFltSimSection(folderIndex, std::move(section), modelCode, file, folder);
        if (!gf_isIncomplete(livery)) liveries.push_back(std::move(livery));
    });
    return liveries;
}

std::list<LiveryData> gf_searchLiveriesinIVAOFile(std::uint16_t folderIndex, const fs::path& file) {
    try {
        // Comes first so that a file in an unsuitable folder is dropped before it is read.
        const std::string modelCode = gf_ivaoModelFromPath(file);
        if (modelCode.empty()) return {};
        const fs::path folder = file.parent_path();
        std::vector<std::string> lines;
        if (!gf_readLiveryFileLines(file, lines, true)) return {};
        // A failure here drops the whole file, not just one section.
        if (!gf_checkFltSimNumbers(lines, file)) return {};
        return gf_splitIvaoFltSimSections(folderIndex, lines, modelCode, file, folder);
    } catch (const std::exception& exception) {
        gf_logLine(
            fmt::format("! Exception in lf_searchLiveriesinIVAOFile {}: {}", gf_logPathText(file), exception.what()));
        // Rethrows the same exception object, so logging here does not spare the caller from
        // handling it.
        throw;
    } catch (...) {
        gf_logLine(fmt::format("! Unknown exception in lf_searchLiveriesinIVAOFile {}", gf_logPathText(file)));
        throw;
    }
}
