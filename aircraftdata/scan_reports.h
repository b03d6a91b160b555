// The liveries scan's report lists and their files in output/errors and output/info, the titles
// the scan has given out, and the don't-use titles: titles that the registration-code sources
// list without any registration, which the scan leaves out.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The files of the liveries code; relative to the program's folder.
struct LiveryReportPaths {
    std::filesystem::path liveriesScanned;      // output/"LiveriesScanned.xml"
    std::filesystem::path noFltsimFiles;        // info/"AircraftCfgWithNoFltsimSection.txt"
    std::filesystem::path offlineRegcodes;      // info/"OfflineRegcodes.txt"
    std::filesystem::path inlineRegcodes;       // errors/"InlineRegcodes.txt"
    std::filesystem::path invalidAirlineCodes;  // errors/"InvalidAirlineCodes.txt"
    std::filesystem::path invalidModelCodes;    // errors/"InvalidAircraftCodes.txt"
    std::filesystem::path modelFixes;           // errors/"Fixes.txt"
    std::filesystem::path invalidCfgFiles;      // errors/"InvalidAircraftCfgFiles.txt"
    std::filesystem::path incompleteSections;   // errors/"IncompleFltsimSections.txt" (spelled so)
};

const LiveryReportPaths& gf_liveryReportPaths();

// One report list: UTF-8 lines, appended by many scan tasks under its mutex.
struct ReportList {
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Filled by the scan tasks, written and emptied by the start-up worker once no task runs.
namespace livery_reports {
inline ReportList NoFltsimFiles;        // files without any [fltsim.N] header
inline ReportList InvalidCfgFiles;      // section numbers above 10000, no "atc_model" line
inline ReportList IncompleteSections;   // rejected sections
inline ReportList InvalidAirlineCodes;  // airline codes the dbase does not know
inline ReportList InvalidModelCodes;    // model codes neither known nor fixed
inline ReportList ModelFixes;           // model codes the fixes corrected, in the order found
}  // namespace livery_reports

// Every livery title given out in this scan, so that a title is unique across files and folders;
// guarded by its mutex, emptied with the report lists.
struct TitleSet {
    std::mutex mutex;
    std::set<std::string, std::less<>> titles;
};
inline TitleSet ScannedTitles;

// Filled before the first task starts, only read while tasks run, emptied after the scan.
inline std::vector<std::string> DontUseTitles;

// What the report lists hold, copied under their mutex (tests and summaries).
std::vector<std::string> gf_reportLines(ReportList& list);

// The path as the report lists store it: "\" separators, in the system's ANSI code page.
std::string gf_reportPathText(const std::filesystem::path& path);
// The path as log lines show it (UTF-8), even when its name is no valid text.
std::string gf_logPathText(const std::filesystem::path& path);

// The appends of the scan tasks, each under its list's mutex.
void gf_addNoFltsimFile(const std::filesystem::path& file);
void gf_addInvalidCfgFile(std::string text);
void gf_addIncompleteSection(std::string text);
void gf_addModelFix(std::string text);
// "{:12} in {} " and the header line / "{:16} in {}".
void gf_addInvalidAirlineCode(std::string_view code, const std::filesystem::path& file, std::string_view header);
void gf_addInvalidModelCode(std::string_view code, const std::filesystem::path& file);

// Exact comparison with every don't-use title.
bool gf_isDontUseTitle(std::string_view title);

// Removes the previous reports, "LiveriesScanned.xml" and the folder output/errors; a removal
// that fails (a folder that holds other files) is logged and ends the removals.
void gf_removeScanReports();

// Refills DontUseTitles from the AIG file (decrypted for the reading and removed on every way
// out) and from the user's files in input/my_regcodes. Errors are logged, never raised.
void gf_readDontUseTitles();
// The same with the two sources given (tests make them fail).
using DontUseTitleSource = std::function<void(std::vector<std::string>&)>;
void gf_readDontUseTitlesFrom(const DontUseTitleSource& aigTitles, const DontUseTitleSource& fileTitles);

// Each line and a line feed, replacing the file; false when it cannot be written whole.
bool gf_writeListLines(const std::vector<std::string>& lines, const std::filesystem::path& path);

// Writes the non-empty lists to their files and their summary lines to the log. False when a
// file could not be written (logged as an error in place of its summary). A folder output/errors
// that cannot be created raises its filesystem error.
bool gf_writeScanReports();

// Empties the report lists, ScannedTitles and DontUseTitles.
void gf_clearScanLists();
