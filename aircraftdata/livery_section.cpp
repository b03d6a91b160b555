// One [fltsim.N] section of an ordinary file into at most one livery.
#include "aircraftdata/livery_section.h"

#include "aircraftdata/aircraft_category.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/livery_key_lines.h"
#include "aircraftdata/scan_reports.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "foundation/windows_path.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Turns one section's lines into a livery in stages, and any stage can end with an empty list.
// SectionReader first walks the lines in order and gathers their values in SectionValues; a key
// that repeats stops it. gf_procesFltSimSection then tests the folders on disk, the title and the
// titles not to be used. lf_makeLivery comes last: it settles airline and registration and gives
// the title out. That order matters, because a section that fails an earlier stage must not use up
// its title.
constexpr std::size_t longestRegistration = 12;

// What a section's lines set; all texts UTF-8.
struct SectionValues {
    // An empty text means "not set yet". The reader relies on this to spot repeated keys, so a key
    // line with an empty value does not count as a first occurrence.
    std::string title;
    std::string airline;  // "atc_parking_codes"
    std::string parkingTypes;
    std::string registration;
    std::string model;
    std::string sim;
    std::string texture;
};

// Counts the bytes that do not have the form 10xxxxxx, the continuation bytes of UTF-8. An "É" of
// two bytes thus counts as one character against the limit of 12.
std::size_t lf_characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool lf_contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The first piece of the codes value as an airline code: "KLMX" and "KLMC" count as "KLM".
std::string lf_airlineCode(std::string_view value) {
    std::vector<std::string> pieces = gf_splitComma(value);
    std::string code = pieces.empty() ? std::string() : std::move(pieces.front());
    gf_tidyCommaList(code);
    // Only a code of exactly four characters is shortened, so "KLMX" becomes "KLM" while a
    // three-letter code that ends in X or C stays whole.
    if (code.size() == 4 && (code[3] == 'X' || code[3] == 'C')) code.resize(3);
    return code;
}

class SectionReader {
public:
    SectionReader(const SectionLines& section, const fs::path& file, std::string folderText)
        : section_(section), file_(file), folderText_(std::move(folderText)) {}

    // False when a repeated key (or the code "RFO") rejects the section.
    bool read(SectionValues& v) {
        // The header line goes through the same reader as the key lines. The section must not be
        // empty, as header() takes its first line; the caller returns before this point when
        // nothing is left.
        for (const std::string& line : section_) {
            switch (readLine(line, v)) {
                case Line::next:
                    break;
                case Line::reject:
                    return false;
            }
        }
        return true;
    }

private:
    enum class Line { next, reject };

    const std::string& header() const { return section_.front(); }

    Line rejectWith(std::string text) {
        gf_addIncompleteSection(std::move(text));
        return Line::reject;
    }

    // Tries the keys in a fixed order, and a line that matches none is passed over. For the
    // airline, the parking types and the registration, the first non-empty value switches the
    // branch: from then on a line that merely contains the key's text rejects the section.
    Line readLine(const std::string& line, SectionValues& v) {
        if (const auto title = gf_keyValue(line, LiveryKey::title)) {
            if (!v.title.empty())
                return rejectWith(fmt::format("{} {} has more than one title key", folderText_, header()));
            v.title.assign(*title);
            return Line::next;
        }
        if (v.airline.empty()) {
            // An unknown code is reported but leaves the airline empty, so a later
            // atc_parking_codes line may still supply it without counting as a repeat.
            if (const auto codes = gf_keyValue(line, LiveryKey::atcParkingCodes)) return readCodes(*codes, v);
        } else if (lf_contains(line, "atc_parking_codes")) {
            return rejectWith(fmt::format("{} {} has more than one atc_parking_codes key", folderText_, header()));
        }
        if (v.parkingTypes.empty()) {
            if (const auto types = gf_keyValue(line, LiveryKey::atcParkingTypes)) {
                v.parkingTypes.assign(*types);
                gf_tidyCommaList(v.parkingTypes);
                // In capitals, so that the search for "CARGO" in lf_makeLivery does not depend on
                // how the file spells it.
                std::transform(v.parkingTypes.begin(), v.parkingTypes.end(), v.parkingTypes.begin(), gf_toUpperByte);
                return Line::next;
            }
        } else if (lf_contains(line, "atc_parking_types")) {
            return rejectWith(fmt::format("{} {} has more than one atc_parking_types key", folderText_, header()));
        }
        if (v.registration.empty()) {
            if (const auto id = gf_keyValue(line, LiveryKey::atcId)) {
                // Anything after a semicolon is cut off: "PH-BFA;spare" gives "PH-BFA". Without a
                // semicolon, find returns npos and substr keeps the whole value.
                const std::string_view cut = id->substr(0, id->find(';'));
                // Several registrations come back as an empty text, not as invalid. The
                // registration then stays unset without a report, and a later atc_id line is still
                // read.
                if (const auto registration = gf_registrationFromAtcId(cut))
                    v.registration = *registration;
                else
                    gf_addIncompleteSection(fmt::format("invalid atc_id={} in: {}", cut, v.title));
                return Line::next;
            }
        } else if (lf_contains(line, "atc_id=")) {
            return rejectWith(fmt::format("{}, {}, has more than one atc_id key", folderText_, header()));
        }
        // For model, sim and texture the first value is kept, and a repeated key is ignored
        // instead of rejecting the section.
        if (v.model.empty() && gf_readKeyLine(line, LiveryKey::model, v.model)) return Line::next;
        if (v.sim.empty() && gf_readKeyLine(line, LiveryKey::sim, v.sim)) return Line::next;
        if (v.texture.empty()) gf_readKeyLine(line, LiveryKey::texture, v.texture);
        return Line::next;
    }

    Line readCodes(std::string_view value, SectionValues& v) {
        std::string code = lf_airlineCode(value);
        if (gf_isKnownAirline(code)) {
            v.airline = std::move(code);
        } else if (code == "RFO") {
            // Liveries for other uses than airline traffic; not worth a report line.
            v.airline = std::move(code);
            // The code is stored before the rejection so that gf_procesFltSimSection, which tests
            // for an empty airline, does not report a missing one.
            return Line::reject;
        } else {
            gf_addInvalidAirlineCode(code, file_, header());
        }
        return Line::next;
    }

    // The section and the file are held by reference, so a reader must not outlive the call that
    // made it. The folder's text is its own copy.
    const SectionLines& section_;
    const fs::path& file_;
    const std::string folderText_;
};

bool lf_isHeavy(const std::string& modelCode) { return gf_modelCodeCategory(modelCode) == AircraftCategory::Heavy; }

// Steps 8 and on: the registration and airline decide the identity; nothing when a heavy
// aircraft has neither airline nor a known registration.
std::list<LiveryData> lf_makeLivery(std::uint16_t folderIndex, SectionValues& v, const std::string& modelCode,
                                    const std::string& folderText, const std::string& header) {
    // Dropping the registration prevents the look-up below, so the identity comes from this
    // airline code and the model alone.
    if (v.airline == "ZZZ") v.registration.clear();
    AircraftIdentity identity;
    std::optional<AircraftIdentity> record;
    if (!v.registration.empty()) record = gf_findRegistration(v.registration);
    // A known registration outranks the section's own airline: if its record has an airline, the
    // identity is the record's, even where atc_parking_codes names another one.
    if (record) identity = *record;
    // Without an airline in the section, a record that has one is enough and neither branch below
    // applies. Otherwise a heavy aircraft is rejected and any other becomes "PVT". Only when the
    // section has no registration either is one looked for in the title.
    if (v.airline.empty()) {
        if (v.registration.empty()) {
            if (lf_isHeavy(modelCode)) {
                gf_addIncompleteSection(
                    fmt::format("'{}' '{}' has no airline and no regcode info", folderText, header));
                return {};
            }
            v.airline = "PVT";
            if (const auto inTitle = gf_registrationInText(v.title)) {
                v.registration = *inTitle;
                if (const auto found = gf_findRegistration(v.registration)) identity = *found;
            }
        } else if (!record || record->airlineId == 0) {
            if (lf_isHeavy(modelCode)) {
                gf_addIncompleteSection(
                    fmt::format("'{}' '{}' has no airline and regcode not in dbase", folderText, header));
                return {};
            }
            v.airline = "PVT";
        }
    }
    const bool cargo = lf_contains(v.parkingTypes, "CARGO");
    // Reached with no airline id when no record was found or the record lacks one. The identity is
    // then built from the airline text and the model code, and only here do the parking types
    // count: "CARGO" sets the flag to 1.
    if (identity.airlineId == 0)
        identity = AircraftIdentity{gf_internAirline(v.airline), 0, gf_internModel(modelCode),
                                    static_cast<std::uint8_t>(cargo ? 1 : 0), 0};
    // Tested before the title is given out, so that a section without a usable identity neither
    // takes the title from a later one nor passes for a repeated title.
    if (identity.airlineId == 0 || identity.modelId == 0) {
        gf_addIncompleteSection(
            fmt::format("{} {} title '{}' has no airline or model code", folderText, header, v.title));
        return {};
    }
    LiveryData livery = gf_makeLiveryData(folderIndex, identity, v.title, v.registration);
    // The identity has passed its test above, so an incomplete livery at this point is reported as
    // a repeated title.
    if (gf_isIncomplete(livery)) {
        gf_addIncompleteSection(fmt::format("{} {} title '{}' already exists", folderText, header, v.title));
        return {};
    }
    return {std::move(livery)};
}

}  // namespace

void gf_dropTrailingComments(SectionLines& section) {
    while (!section.empty() && (section.back().empty() || section.back().starts_with("//"))) section.pop_back();
}

std::optional<std::string> gf_registrationFromAtcId(std::string_view value) {
    if (value.empty()) return std::nullopt;
    const std::vector<std::string> pieces = gf_splitComma(value);
    // All pieces are tested before they are counted, so "PH-BFA,N*" is invalid, whereas
    // "PH-BFA,PH-BFB" gives the empty text for several registrations.
    for (const std::string& piece : pieces)
        if (piece.empty() || lf_characters(piece) > longestRegistration || lf_contains(piece, "*")) return std::nullopt;
    return pieces.size() == 1 ? pieces.front() : std::string();
}

std::optional<fs::path> gf_missingLiveryPath(const fs::path& folder, const std::string& model, const std::string& sim,
                                             const std::string& texture) {
    // A section that never set a value is tested with the bare name, such as "model." for an empty
    // model.
    const std::string modelName = "model." + model;
    const std::string textureName = "texture." + texture;
    const std::string airName = sim + ".air";
    const auto found = gf_findPathNoCase(folder, modelName);
    if (!found || !fs::is_directory(*found)) return folder / modelName;
    const auto textures = gf_findPathNoCase(folder, textureName);
    if (!textures || !fs::is_directory(*textures)) return folder / textureName;
    const auto air = gf_findPathNoCase(folder, airName);
    if (!air || !fs::is_regular_file(*air)) return folder / airName;
    return std::nullopt;
}

std::list<LiveryData> gf_procesFltSimSection(std::uint16_t folderIndex, SectionLines section,
                                             const std::string& modelCode, const fs::path& file,
                                             const fs::path& folder) {
    try {
        // Must come before the reading: a trailing comment such as "// atc_parking_codes=KLM"
        // would otherwise count as a repeated key and reject the section. The section is passed by
        // value, so the caller's lines stay as they are.
        gf_dropTrailingComments(section);
        if (section.empty()) return {};
        const std::string& header = section.front();
        const std::string folderText = gf_reportPathText(folder);
        SectionValues v;
        const bool accepted = SectionReader(section, file, folderText).read(v);
        // A report, not a rejection: an accepted section goes on, and lf_makeLivery may still find
        // its airline through the registration or use "PVT".
        if (v.airline.empty())
            gf_addIncompleteSection(
                fmt::format("{} {} icao_airline is missing, or it has invalid info ", gf_reportPathText(file), header));
        if (!accepted) return {};
        if (const auto missing = gf_missingLiveryPath(folder, v.model, v.sim, v.texture)) {
            // The line names the model folder whichever of the three paths is missing; "or related
            // path" stands for the texture folder and the flight model.
            gf_addIncompleteSection(gf_reportPathText(folder / ("model." + v.model)) +
                                    " or related path does not exist: " + header);
            return {};
        }
        if (v.title.empty()) {
            gf_addIncompleteSection(fmt::format("{} {} misses title", folderText, header));
            return {};
        }
        // Left out on purpose without a report line, and before lf_makeLivery, so the title is not
        // given out. The search for "Fictional" is case-sensitive.
        if (lf_contains(v.title, "Fictional") || gf_isDontUseTitle(v.title)) return {};
        return lf_makeLivery(folderIndex, v, modelCode, folderText, header);
    } catch (const std::exception& exception) {
        gf_logLine(
            fmt::format("Exception in lf_procesFltSimSection: {}, file: {}", exception.what(), gf_logPathText(file)));
        throw;
    }
}
