// The scan task of an ordinary aircraft.cfg or sim.cfg file: encoding, model code, sections and
// the titles given out.
#include "aircraftdata/livery_file.h"

#include "aircraftdata/dbase.h"
#include "aircraftdata/livery_key_lines.h"
#include "aircraftdata/livery_section.h"
#include "aircraftdata/scan_reports.h"
#include "foundation/charset.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <exception>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Turns one configuration file into livery records. gf_searchLiveriesinFile reads the lines,
// checks the section numbers, settles one model code for the whole file and only then cuts out the
// sections, each of which goes to gf_procesFltSimSection; a step that fails ends the file with an
// empty list. ScannedTitles is shared by the whole scan and guarded by its mutex, so a title
// belongs to whichever caller of gf_makeLiveryData claims it first.
constexpr std::size_t expectedLines = 4096;
constexpr std::size_t expectedSectionLines = 48;
// A "[" this far into a line opens some other section.
constexpr std::size_t sectionBracketColumns = 6;

// With bracketAnywhere false, "[GENERAL]" (column 0) ends a section, while "title=Red [N1]"
// (column 10) stays an ordinary line.
bool lf_startsOtherSection(const std::string& line, bool bracketAnywhere) {
    const std::size_t bracket = line.find('[');
    return bracket != std::string::npos && (bracketAnywhere || bracket < sectionBracketColumns);
}

}  // namespace

bool gf_readLiveryFileLines(const fs::path& file, std::vector<std::string>& lines, bool noEncodingIsError) {
    const Charset charset = gf_detectCharset(file);
    if (charset == Charset::noneFound) {
        const std::string text = fmt::format("! No text encoding detected for {}", gf_logPathText(file));
        if (noEncodingIsError)
            gf_logError(text);
        else
            gf_logLine(text);
        return false;
    }
    lines.reserve(expectedLines);
    if (!gf_readLinesByCharset(charset, file, lines)) {
        gf_logLine(fmt::format("! Failed reading {}", gf_logPathText(file)));
        return false;
    }
    return true;
}

std::string gf_usableModelCode(const std::string& code, const fs::path& file) {
    const Dbase& dbase = gf_dbase();
    // Known codes are tested first, so a code that also has an entry in modelFixMap stays as it
    // is.
    if (dbase.knownModelCodes.contains(code)) return code;
    if (const auto fix = dbase.modelFixMap.find(code); fix != dbase.modelFixMap.end()) {
        gf_addModelFix(
            fmt::format("Model fix: {} found in {} changed into {}", code, gf_reportPathText(file), fix->second));
        return fix->second;
    }
    gf_addInvalidModelCode(code, file);
    return {};
}

std::string gf_atcModel(const fs::path& file, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::string value;
        // The first line with a value decides for the file, even when its code turns out unusable;
        // a line with nothing after the "=" does not match and the search goes on.
        if (gf_readKeyLine(line, LiveryKey::atcModel, value)) return gf_usableModelCode(value, file);
    }
    // Reached only when no line matched; an unusable code has already been reported by
    // gf_usableModelCode.
    gf_addInvalidCfgFile("Line atc_model= is missing in [General] section of " + gf_reportPathText(file));
    return {};
}

void gf_forEachFltSimSection(const std::vector<std::string>& lines, bool bracketAnywhere,
                             const std::function<void(SectionLines&)>& process) {
    SectionLines section;
    section.reserve(expectedSectionLines);
    bool inside = false;
    const auto flush = [&] {
        if (section.empty()) return;
        process(section);
        // The callback may have moved the lines out, so clearing also brings the vector back to a
        // known empty state.
        section.clear();
    };
    for (const std::string& line : lines) {
        // Headers must be tested before other brackets, since lf_startsOtherSection would match
        // them too. A malformed header also gets a non-empty number and so opens a section.
        if (!gf_fltSimNumber(line).empty()) {
            flush();
            inside = true;
            section.push_back(line);
        } else if (line.empty()) {
            // Empty lines before the first header, or after some other section, are dropped.
            if (inside) section.push_back(line);
        } else if (lf_startsOtherSection(line, bracketAnywhere)) {
            flush();
            inside = false;
        } else if (inside) {
            section.push_back(line);
        }
    }
    // No later header closes the last section, so it is handed over here.
    flush();
}

std::list<LiveryData> gf_splitFltSimSections(std::uint16_t folderIndex, const std::vector<std::string>& lines,
                                             const std::string& modelCode, const fs::path& file,
                                             const fs::path& folder) {
    std::list<LiveryData> liveries;
    gf_forEachFltSimSection(lines, false, [&](SectionLines& section) {
        // Splicing appends the nodes without copying the records and keeps them in file order.
        liveries.splice(liveries.end(),
                        gf_procesFltSimSection(folderIndex, std::move(section), modelCode, file, folder));
    });
    return liveries;
}

LiveryData gf_makeLiveryData(std::uint16_t folderIndex, const AircraftIdentity& identity, std::string title,
                             std::string registration) {
    {
        std::lock_guard lock(ScannedTitles.mutex);
        // The insert is test and claim in one step under the lock, so two threads with the same
        // title cannot both get a livery.
        if (!ScannedTitles.titles.insert(title).second) return {};
    }
    return LiveryData{std::move(title), std::move(registration), identity, folderIndex};
}

std::list<LiveryData> gf_searchLiveriesinFile(std::uint16_t folderIndex, const fs::path& file) {
    std::error_code error;
    // The error_code overload reports a failure without throwing, so a missing file ends here
    // without a log line.
    if (!fs::exists(fs::status(file, error)) || error) return {};
    try {
        const fs::path folder = file.parent_path();
        std::vector<std::string> lines;
        if (!gf_readLiveryFileLines(file, lines, false)) return {};
        // A file without any header passes this check and ends with an empty list, as there is no
        // section to cut out.
        if (!gf_checkFltSimNumbers(lines, file)) return {};
        const std::string modelCode = gf_atcModel(file, lines);
        if (modelCode.empty()) return {};
        return gf_splitFltSimSections(folderIndex, lines, modelCode, file, folder);
    } catch (const std::exception& exception) {
        gf_logLine(
            fmt::format("! Exception in lf_searchLiveriesinFile {}: {}", gf_logPathText(file), exception.what()));
        // A bare throw passes on the original exception with its type intact.
        throw;
    }
}
