// The add-on airport scan's driver: folders, the walk, the tasks and the reports.
#include "airportparking/addon_airport_scan.h"

#include "aircraftdata/scan_reports.h"
#include "aircraftdata/scan_tasks.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/apf_finder.h"
#include "airportparking/bgl_file.h"
#include "airportparking/scan_written_files.h"
#include "airportparking/stock_airports.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <future>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drives a whole airport scan from the calling thread and hands the accepted BGL files to tasks.
// gf_scanAddonAirports reads the folders, prepares "tblo" and calls gf_runAirportScan, which keeps
// the record of written files around gf_scanAirportsAndReport. That function walks the folders,
// waits for late tasks, and only then removes leftovers, writes the log and zips. Each folder has
// its own queue of futures, collected oldest first, and g_lateTasks carries the timeouts from
// there to the final wait.
constexpr std::string_view productTitle = "Tarnwick_P3D";

using TaskFuture = ScanTaskFuture<void>;

// Tasks of this scan given up after the wait; worker thread only.
std::size_t g_lateTasks = 0;

AirportScanSeams& lf_seams() {
    static AirportScanSeams seams;
    return seams;
}

bool lf_stopping() { return stopRequest.stop.load() || programClosing.load(); }

// Both searches cover the whole path and heed case: a BGL below a folder "statics" is left out,
// one below "Statics" is not. The section test stands last, so it runs only for files that passed
// the name tests.
bool lf_isTakenBgl(const fs::path& file) {
    const std::string& native = file.native();
    return gf_equalsUpper(file.extension().string(), ".BGL") && native.find("statics") == std::string::npos &&
           native.find("_heliports") == std::string::npos && gf_hasAirportSection(file);
}

// Raises what ended the task, or the timeout.
void lf_collect(TaskFuture& future) {
    if (future.wait_for(lf_seams().resultWait) != std::future_status::ready) {
        ++g_lateTasks;
        throw std::runtime_error("Future wait timed out after 10 seconds");
    }
    future.get();
}

// A task that came too late may still write; the scan log and "tblo" wait for it.
void lf_waitForLateTasks() {
    if (g_lateTasks > 0)
        gf_logLineFlush(fmt::format("Waiting for {} scan task{} that did not finish in time", g_lateTasks,
                                    gf_plural(static_cast<std::int64_t>(g_lateTasks))));
    // Waits even when no timeout was counted; the count only decides whether the log mentions it.
    gf_waitUntilNoScanTasks();
}

// Keeps the record of what the scan wrote on every way out, once no task writes any more.
struct ScanRecordKeeper {
    ScanRecordKeeper() = default;
    // A copy would save the record a second time from its own destructor.
    ScanRecordKeeper(const ScanRecordKeeper&) = delete;
    ScanRecordKeeper& operator=(const ScanRecordKeeper&) = delete;
    ~ScanRecordKeeper() {
        // An exception leaving a destructor would end the program, so a failed wait is swallowed
        // and the record is still saved.
        try {
            gf_waitUntilNoScanTasks();
        } catch (...) {}
        gf_saveScanFileRecord();
    }
};

void lf_showAndLog(const std::string& text) { gf_showNotice(text, true); }

}  // namespace

void gf_setAirportScanSeams(AirportScanSeams seams) { lf_seams() = std::move(seams); }
void gf_resetAirportScanSeams() { lf_seams() = AirportScanSeams{}; }

void gf_clearZippedAirportsCount() {
    ZippedCount.store(0);
    mainWindow.zippedAirportCount.store(0);
    gf_repaintControlsBand();
}

void gf_scanAddonAirports() {
    gf_showNotice("Scanning for airports ...");
    gf_logLineFlush(
        fmt::format("\n++++++++++++++++++++++++ airports scan {} starts +++++++++++++++++++++++++++++", "manual "));
    // The folders first: a scan refused for its settings leaves the last zip in place.
    const std::vector<fs::path> folders = gf_addonAirportFolders();
    if (folders.empty()) {
        gf_openManualFolder();
        gf_openParametersFolder();
        throw vel::gf_userError(vel::user_error::noAirportFolders, productTitle);
    }
    const fs::path& tblo = gf_fixedPaths().tblo;
    if (fs::is_directory(fs::status(tblo)))
        gf_removeFilesFromDirectory(tblo);
    else
        fs::create_directories(tblo);
    const TbloZip zip = gf_runAirportScan(folders);
    // A zip that failed leaves its airports in "tblo" for the next try.
    if (ZippedCount.load() == 0 && zip != TbloZip::failed) {
        // With the error code a folder that cannot be removed is logged, and the scan still ends
        // normally.
        std::error_code error;
        fs::remove_all(tblo, error);
        if (error) gf_logError(fmt::format("remove_all({}) failed: {}", gf_logPathText(tblo), error.message()));
    }
    gf_repaintStatusBand();
    gf_logLineFlush("-------------------------- airports scan ends    ----------------------------\n");
}

std::vector<fs::path> gf_addonAirportFolders() {
    std::vector<fs::path> folders;
    folders.reserve(settings::afolder.size());
    for (const StringParameter& setting : settings::afolder) {
        const std::string value = setting.value.load();
        if (value.empty()) continue;
        // Going through u8string makes the path read the setting as UTF-8 instead of in the
        // platform's narrow encoding.
        const fs::path path(std::u8string(value.begin(), value.end()));
        // One folder inside the simulator refuses the whole scan, and the error names the first
        // setting at fault.
        if (gf_isInSimFolder(path)) throw vel::gf_userError(vel::user_error::stockAirportsFolder, setting.name);
        gf_logLineFlush(fmt::format("From parameter {}: {}", setting.name, value));
        folders.push_back(path);
    }
    return folders;
}

TbloZip gf_runAirportScan(const std::vector<fs::path>& folders) {
    AirportScanReport report;
    {
        // This block ends before the report is used, so the keeper has saved the record by then,
        // also when the scan throws. In that case the lines below are skipped and SCAN_AIRPORTS is
        // not switched off here.
        gf_beginScanFiles();
        const ScanRecordKeeper keeper;
        report = gf_scanAirportsAndReport(folders);
    }
    if (!report.thirdPartyFiles) lf_showAndLog("Warning: Scan has not found any add-on airports");
    settings::SCAN_AIRPORTS.value = false;
    settings::SCAN_AIRPORTS.save();
    ui::gf_setCheck(settings::SCAN_AIRPORTS.window, false);
    gf_repaintStatusBand();
    return report.zip;
}

AirportScanReport gf_scanAirportsAndReport(const std::vector<fs::path>& folders) {
    const auto count = static_cast<std::int64_t>(folders.size());
    gf_logLineFlush(fmt::format("The scan will search {} folder{}", count, gf_plural(count)));
    const ParkingPaths& paths = gf_parkingPaths();
    std::error_code error;
    // A log that does not exist is no error for remove, so a first scan reports no problem.
    fs::remove(paths.airportsScanLog, error);
    if (error) gf_logLine("problems with removing previous files (maybe still open?): " + error.message());
    gf_clearZippedAirportsCount();
    gf_beginScanLog();
    g_lateTasks = 0;

    gf_scanAirportFolders(folders);
    // Has to come before the removal below: a task still running could write a file just after it
    // was judged as no longer found.
    lf_waitForLateTasks();
    // Replaced in place where written again; what the scan no longer finds goes now.
    gf_removeFilesOfLastScan();

    // The error is not looked at, because without the folder the write below fails and is logged.
    fs::create_directories(paths.airportsScanLog.parent_path(), error);
    if (gf_writeScanLog(paths.airportsScanLog))
        gf_logLine(gf_logPathText(paths.airportsScanLog) + " written");
    else
        gf_logError(fmt::format("Failed to write file {}", gf_logPathText(paths.airportsScanLog)));
    gf_clearNotice();

    gf_copyUnlinkedToTblo();
    AirportScanReport report;
    report.zip = gf_zipTblo();
    const std::int64_t thirdParty = gf_countFiles(paths.myThirdparty);
    ThirdPartyFileCount.store(thirdParty);
    // The window's count has 32 bits, so 3000000000 files would show as 2147483647, while
    // ThirdPartyFileCount keeps the full number.
    mainWindow.thirdPartyFileCount.store(static_cast<std::int32_t>(std::min<std::int64_t>(thirdParty, INT32_MAX)));
    gf_repaintStatusBand();
    // Asks for files the scan itself wrote, unlike the folder count above, so files put there by
    // other means do not silence the warning in gf_runAirportScan.
    report.thirdPartyFiles = !gf_scanFilesIn(paths.myThirdparty).empty();
    return report;
}

// Folders are scanned one after another. gf_scanAirportFolder collects its futures before it
// returns, so tasks of two folders overlap only when one of them came too late.
void gf_scanAirportFolders(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        if (folder.empty()) continue;
        const fs::file_status status = fs::status(folder);
        if (!fs::exists(status))
            lf_showAndLog(gf_logPathText(folder) + " does not exist, skipped!");
        else if (!fs::is_directory(status))
            lf_showAndLog(gf_logPathText(folder) + " is not a folder name, skipped!");
        else if (!gf_isInSimFolder(folder))
            gf_scanAirportFolder(folder);
    }
}

void gf_scanAirportFolder(const fs::path& folder) {
    const std::string folderText = gf_logPathText(folder);
    gf_showNotice("Scanning for third party addon airports ...");
    gf_addScanLogLine(fmt::format("\n\n\n+++++++++++++++++ Scanning for {} airports in:\n{}\n", "addon ", folderText));
    // Copied here and again into each task, so a task does not read the shared seams from its own
    // thread.
    const auto body = lf_seams().taskBody;
    std::deque<TaskFuture> futures;
    std::error_code error;
    // Failures of the walk land in error, end the loop and are logged after it; folders with
    // denied access are passed over without one.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path& path = walk->path();
        // The try surrounds a single entry, so an exception costs that entry and the walk goes on
        // with the next.
        try {
            std::error_code typeError;
            if (walk->is_directory(typeError)) {
                // Affects only the directory the walk stands on; its siblings are still visited.
                if (gf_isInSimFolder(path)) walk.disable_recursion_pending();
                continue;
            }
            if (!walk->is_regular_file(typeError) || !lf_isTakenBgl(path)) continue;
            // Breaking off starts no further task, but those already queued are still collected
            // after the loop.
            if (lf_stopping()) break;
            // The task needs its own copy of the path, since the reference belongs to the walk's
            // current entry and changes with the next step.
            futures.push_back(gf_startScanTask([file = path, body] {
                if (body)
                    body(file);
                else
                    gf_processBGLfile(file);
            }));
            // Checked after the push: with MaxScanTasks at 4, the fifth future brings the size to
            // 5, the oldest is collected and 4 remain.
            if (futures.size() > static_cast<std::size_t>(MaxScanTasks.load())) {
                try {
                    lf_collect(futures.front());
                } catch (const std::exception& exception) {
                    gf_addScanLogLine(fmt::format("{} airports search aborted, futs inner,\n{}\n{}\n{}", "===> ",
                                                  exception.what(), futures.size(), gf_logPathText(path)));
                }
                // Done after a failure or timeout as well, otherwise the same future would be
                // collected again.
                futures.pop_front();
            }
        } catch (const std::exception& exception) {
            gf_addScanLogLine(fmt::format("{} airports search in folder {} aborted, cause: {}", "===> ", folderText,
                                          exception.what()));
        }
    }
    if (error)
        gf_addScanLogLine(
            fmt::format("{} airports search in folder {} aborted, cause: {}", "===> ", folderText, error.message()));
    // Drains the queue after a normal end, a stop or a failed walk alike. Each future has its own
    // try, so one failure does not leave the others uncollected.
    while (!futures.empty()) {
        try {
            lf_collect(futures.front());
        } catch (const std::exception& exception) {
            gf_addScanLogLine(fmt::format("{} airports search in {} aborted, futs outer error: {}", "===> ", folderText,
                                          exception.what()));
        }
        futures.pop_front();
    }
}
