// Report lists of the liveries scan, their files and summary lines, and the don't-use titles.
#include "aircraftdata/scan_reports.h"

#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/regcode_sources.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/text_conversion.h"
#include "foundation/text_file.h"
#include "foundation/text_helpers.h"
#include "foundation/windows_path.h"
#include "platform/text/ansi_code_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The text arrives fully formatted, so the scan tasks block each other only for the length of one
// push_back.
void lf_append(ReportList& list, std::string text) {
    std::lock_guard lock(list.mutex);
    list.lines.push_back(std::move(text));
}

// Sorted lines of one list into its file: the number of lines collected, or nothing when the
// file could not be written (logged).
std::optional<std::size_t> lf_writeReport(ReportList& list, const fs::path& path, bool unique) {
    std::vector<std::string> lines;
    {
        // Works on a copy, so that neither the sorting nor the disk access happens under the mutex
        // that appending tasks need. The list itself keeps its order and its lines.
        std::lock_guard lock(list.mutex);
        lines = list.lines;
    }
    // Taken before duplicates go: with unique set, the lines "b", "a", "b" give a file of "a" and
    // "b" but a count of 3.
    const std::size_t collected = lines.size();
    std::sort(lines.begin(), lines.end());
    // std::unique drops only neighbouring duplicates, so it depends on the sort above.
    if (unique) lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (!gf_writeListLines(lines, path)) {
        gf_logError(fmt::format("Failed to write file {}", gf_logPathText(path)));
        return std::nullopt;
    }
    return collected;
}

// The answer holds only until the next append, so deciding on it needs the scan tasks to have
// ended.
bool lf_isEmpty(ReportList& list) {
    std::lock_guard lock(list.mutex);
    return list.lines.empty();
}

// Creates one level only: the parent folder must exist, otherwise create_directory raises its
// error, which passes through gf_writeScanReports to the caller.
void lf_createErrorsFolder() {
    const fs::path& folder = gf_fixedPaths().outputErrors;
    if (!fs::is_directory(folder)) fs::create_directory(folder);
}

// Kept apart from lf_writeReport because the fixes stay in the order they were found, unsorted and
// with repeats. It also makes its own folder, and a folder that cannot be created is logged and
// returned as false here instead of being raised.
bool lf_writeFixesReport() {
    const fs::path& path = gf_liveryReportPaths().modelFixes;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(livery_reports::ModelFixes.mutex);
        lines = livery_reports::ModelFixes.lines;
    }
    try {
        fs::create_directories(path.parent_path());
    } catch (const std::exception& error) {
        gf_logError(fmt::format("Error writing file {}: {}", gf_logPathText(path), error.what()));
        return false;
    }
    if (!gf_writeListLines(lines, path)) {
        gf_logError(fmt::format("Failed to write file {}", gf_logPathText(path)));
        return false;
    }
    gf_logLine(fmt::format("{:5} fixes, see {}", lines.size(), gf_logPathText(path)));
    return true;
}

}  // namespace

const LiveryReportPaths& gf_liveryReportPaths() {
    // Built once, on the first call, and shared from then on. The values are matched to the
    // members of LiveryReportPaths by position alone; as all are paths, a swapped pair would still
    // compile and send reports to each other's files.
    static const LiveryReportPaths paths = [] {
        const FixedPaths& fixed = gf_fixedPaths();
        return LiveryReportPaths{
            fixed.output / "LiveriesScanned.xml",
            fixed.outputInfo / "AircraftCfgWithNoFltsimSection.txt",
            fixed.outputInfo / "OfflineRegcodes.txt",
            fixed.outputErrors / "InlineRegcodes.txt",
            fixed.outputErrors / "InvalidAirlineCodes.txt",
            fixed.outputErrors / "InvalidAircraftCodes.txt",
            fixed.outputErrors / "Fixes.txt",
            fixed.outputErrors / "InvalidAircraftCfgFiles.txt",
            fixed.outputErrors / "IncompleFltsimSections.txt",
        };
    }();
    return paths;
}

std::vector<std::string> gf_reportLines(ReportList& list) {
    std::lock_guard lock(list.mutex);
    return list.lines;
}

std::string gf_reportPathText(const fs::path& path) { return text::gf_utf8ToAnsiLenient(gf_windowsPathText(path)); }

// Must give some text for every path, since it is also used while an error is being logged: when
// the UTF-8 conversion throws, the name's raw characters are converted as ANSI text instead.
std::string gf_logPathText(const fs::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::exception&) {
        return gf_ansiToUtf8(path.native());
    }
}

void gf_addNoFltsimFile(const fs::path& file) { lf_append(livery_reports::NoFltsimFiles, gf_reportPathText(file)); }
void gf_addInvalidCfgFile(std::string text) { lf_append(livery_reports::InvalidCfgFiles, std::move(text)); }
void gf_addIncompleteSection(std::string text) { lf_append(livery_reports::IncompleteSections, std::move(text)); }
void gf_addModelFix(std::string text) { lf_append(livery_reports::ModelFixes, std::move(text)); }

void gf_addInvalidAirlineCode(std::string_view code, const fs::path& file, std::string_view header) {
    // The code comes first and is padded to 12 characters, so "ABC" is followed by nine extra
    // spaces; a longer code is not cut. With the code in front, the sorted report groups the lines
    // of one code.
    lf_append(livery_reports::InvalidAirlineCodes,
              fmt::format("{:12} in {} {}", code, gf_reportPathText(file), header));
}

void gf_addInvalidModelCode(std::string_view code, const fs::path& file) {
    lf_append(livery_reports::InvalidModelCodes, fmt::format("{:16} in {}", code, gf_reportPathText(file)));
}

bool gf_isDontUseTitle(std::string_view title) {
    return std::find(DontUseTitles.begin(), DontUseTitles.end(), title) != DontUseTitles.end();
}

void gf_removeScanReports() {
    const LiveryReportPaths& paths = gf_liveryReportPaths();
    try {
        // The errors folder has to come last: fs::remove deletes a folder only when it is empty,
        // so the reports in it must go first. A file that does not exist is no error, which makes
        // a first run pass. "OfflineRegcodes.txt" is not among these paths.
        for (const fs::path* path : {&paths.noFltsimFiles, &paths.liveriesScanned, &paths.inlineRegcodes,
                                     &paths.invalidAirlineCodes, &paths.invalidModelCodes, &paths.modelFixes,
                                     &paths.invalidCfgFiles, &paths.incompleteSections, &gf_fixedPaths().outputErrors})
            fs::remove(*path);
    } catch (const std::exception& error) {
        gf_logLine(fmt::format("problems with removing previous files: {}", error.what()));
    }
}

void gf_readDontUseTitles() { gf_readDontUseTitlesFrom(gf_readAigDontUseTitles, gf_readFileDontUseTitles); }

void gf_readDontUseTitlesFrom(const DontUseTitleSource& aigTitles, const DontUseTitleSource& fileTitles) {
    // Cleared before anything can fail, so titles of an earlier read never survive. If a source
    // throws, the titles it had already added stay, and a failure in the AIG part also skips the
    // user's files.
    DontUseTitles.clear();
    try {
        const DataFilePaths& data = gf_dataFilePaths();
        if (gf_streamDecrypt(data.aigRegcodesEnc, data.aigRegcodesXml)) {
            // Declared before the titles are read, so that its destructor also runs when aigTitles
            // throws. It ends with this block, before the user's files are looked at.
            const PlainFileRemoval removal(data.aigRegcodesXml);
            aigTitles(DontUseTitles);
        }
        // Stands outside the decryption's block: the user's files count even when the AIG file
        // could not be decrypted.
        if (gf_countFiles(gf_fixedPaths().myRegcodes) > 0) fileTitles(DontUseTitles);
    } catch (const std::exception& error) {
        gf_logError(fmt::format("exception: {}", error.what()));
    }
}

bool gf_writeListLines(const std::vector<std::string>& lines, const fs::path& path) {
    return gf_writeLines(lines, path);
}

// Goes through the lists one by one, errors first and information last. A report that cannot be
// written turns the result false but does not keep the later ones from being tried. It locks each
// list several times, so it relies on no task still appending.
bool gf_writeScanReports() {
    using namespace livery_reports;
    const LiveryReportPaths& paths = gf_liveryReportPaths();
    // NoFltsimFiles is left out on purpose: files without sections are listed as information, so a
    // scan that found only those still logs "No errors".
    const bool anyError = !lf_isEmpty(InvalidAirlineCodes) || !lf_isEmpty(InvalidModelCodes) ||
                          !lf_isEmpty(ModelFixes) || !lf_isEmpty(InvalidCfgFiles) || !lf_isEmpty(IncompleteSections);
    gf_logLine(anyError ? "\nErrors:" : "\nNo errors");
    bool ok = true;
    // The summary only for a report that was written; a failed one is logged in its place.
    const auto write = [&](ReportList& list, const fs::path& path, bool unique, auto summary) {
        if (lf_isEmpty(list)) return;
        // Only the NoFltsimFiles report lies outside the errors folder. Creating the folder here,
        // after the check for an empty list, means a scan without errors leaves none behind.
        if (&list != &NoFltsimFiles) lf_createErrorsFolder();
        const std::optional<std::size_t> count = lf_writeReport(list, path, unique);
        if (count)
            gf_logLine(summary(*count, gf_logPathText(path)));
        else
            ok = false;
    };
    write(InvalidAirlineCodes, paths.invalidAirlineCodes, false, [](std::size_t n, const std::string& path) {
        return fmt::format("{:5} invalid airline code{}, see {}", n, gf_plural(static_cast<std::int64_t>(n)), path);
    });
    write(InvalidModelCodes, paths.invalidModelCodes, false, [](std::size_t n, const std::string& path) {
        return fmt::format("{:5} invalid model code{}, see {}", n, gf_plural(static_cast<std::int64_t>(n)), path);
    });
    // The call stands left of && so that the fixes are written even when an earlier report has
    // failed; the other way round it would be skipped.
    if (!lf_isEmpty(ModelFixes)) ok = lf_writeFixesReport() && ok;
    write(InvalidCfgFiles, paths.invalidCfgFiles, false, [](std::size_t n, const std::string& path) {
        return fmt::format("{:5} invalid aircraft.cfg files, see {}", n, path);
    });
    // The only list written without duplicates; its summary still counts every rejected section
    // collected.
    write(IncompleteSections, paths.incompleteSections, true, [](std::size_t n, const std::string& path) {
        return fmt::format("{:5} incomplete [fltsim.x] sections, see {}", n, path);
    });
    gf_logLine("\nInformation:");
    write(NoFltsimFiles, paths.noFltsimFiles, false, [](std::size_t n, const std::string& path) {
        return fmt::format("{:5} empty aircraft.cfg files, see {}", n, path);
    });
    return ok;
}

void gf_clearScanLists() {
    using namespace livery_reports;
    // Each mutex is held for its own list only, never two together, so the order of the lists
    // cannot cause a deadlock.
    for (ReportList* list : {&NoFltsimFiles, &InvalidCfgFiles, &IncompleteSections, &InvalidAirlineCodes,
                             &InvalidModelCodes, &ModelFixes}) {
        std::lock_guard lock(list->mutex);
        list->lines.clear();
    }
    {
        std::lock_guard lock(ScannedTitles.mutex);
        ScannedTitles.titles.clear();
    }
    // Has no mutex, so no task may still be looking up titles when this runs.
    DontUseTitles.clear();
}
