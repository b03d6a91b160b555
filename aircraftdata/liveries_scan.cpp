// The liveries scan's driver: folders, the walk, the tasks, the results and the scan's messages.
#include "aircraftdata/liveries_scan.h"

#include "aircraftdata/ivao_file.h"
#include "aircraftdata/liveries_scanned_file.h"
#include "aircraftdata/livery_file.h"
#include "aircraftdata/scan_reports.h"
#include "aircraftdata/scan_tasks.h"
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
#include <exception>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Turns the configured livery folders into one sorted result file. gf_scanLiveries checks the
// settings and hands the folders to gf_scanLiveryFolders, which walks them one after the other;
// each livery file found becomes a task, and its list is spliced into the shared ScannedLiveries
// by the thread that walks. Tasks that miss their time are only counted in g_lateTasks, so the
// scan has to wait for them before it sorts, writes or clears. A stop request is looked at before
// each folder's walk and after that wait, and it empties the lists again.
constexpr std::string_view productTitle = "Tarnwick_P3D";
// Usable folders beyond the tenth share this index, so gf_prioritizeLiveries ranks them as equals.
constexpr std::uint16_t highestFolderIndex = 10;
// Paths this long are not descended into: the simulator cannot load what lies below.
constexpr std::size_t longestDescendedPath = 250;

using TaskFuture = ScanTaskFuture<std::list<LiveryData>>;

// Tasks of this scan whose results were given up after the wait; worker thread only.
std::size_t g_lateTasks = 0;

// resultWait is read at each collect but taskBody once per folder, so a change during a scan would
// reach the two at different moments.
LiveryScanSeams& lf_seams() {
    static LiveryScanSeams seams;
    return seams;
}

std::string lf_banner(std::string_view words, bool trailingLine) {
    return fmt::format("\n{} {} {}{}", std::string(24, '+'), words, std::string(32, '+'), trailingLine ? "\n" : "");
}

// Stem and extension are compared apart, so "aircraft.cfg" passes while "aircraft.cfg.bak" fails:
// its extension is ".bak".
bool lf_isLiveryFile(const fs::path& file) {
    const std::string stem = file.stem().string();
    return gf_equalsUpper(file.extension().string(), ".CFG") &&
           (gf_equalsUpper(stem, "AIRCRAFT") || gf_equalsUpper(stem, "SIM"));
}

// Searches the whole path, case-sensitively, so the set's folder may lie at any depth above the
// file.
bool lf_isIvaoFile(const std::string& path) {
    return path.find("ivao_x-csl") != std::string::npos || path.find("IVAO_MTL") != std::string::npos;
}

// The oldest task's liveries onto the end of ScannedLiveries; raises what ended the task, or the
// timeout.
void lf_collect(TaskFuture& future) {
    // A task that ended with an exception is ready too: it is not counted as late, and get() below
    // raises its exception.
    if (future.wait_for(lf_seams().resultWait) != std::future_status::ready) {
        ++g_lateTasks;
        throw std::runtime_error("Future wait timed out after 10 seconds");
    }
    // Splicing moves the list nodes without copying a livery. If get() throws, ScannedLiveries
    // stays as it was.
    ScannedLiveries.splice(ScannedLiveries.end(), future.get());
}

// Tasks whose results came too late may still run; nothing may be sorted, written or cleared
// under them.
void lf_waitForLateTasks() {
    if (g_lateTasks > 0)
        gf_logLineFlush(fmt::format("Waiting for {} scan task{} that did not finish in time", g_lateTasks,
                                    gf_plural(static_cast<std::int64_t>(g_lateTasks))));
    // Called even when nothing was late; the count only decides whether the wait is logged.
    gf_waitUntilNoScanTasks();
}

// A stopped scan leaves nothing behind, and no task of it still reads the lists.
FolderScanResult lf_stopScan() {
    lf_waitForLateTasks();
    ScannedLiveries.clear();
    gf_clearScanLists();
    return FolderScanResult::stopped;
}

bool lf_stopping() { return stopRequest.stop.load() || programClosing.load(); }

}  // namespace

void gf_setLiveryScanSeams(LiveryScanSeams seams) { lf_seams() = std::move(seams); }
void gf_resetLiveryScanSeams() { lf_seams() = LiveryScanSeams{}; }

LiveryScanOutcome gf_scanLiveries() {
    gf_showNotice(fmt::format("Scanning {}for liveries ...", settings::LIG_PRIORITIZE.value ? "prioritized " : ""));
    gf_logLine(lf_banner("liveries scan manual starts", false));
    const std::vector<fs::path> folders = gf_liveryFolders();
    // Reached only when all folder settings are blank: a folder that is set but missing has
    // already thrown in gf_liveryFolders.
    if (folders.empty()) {
        gf_openManualFolder();
        gf_openParametersFolder();
        throw vel::gf_userError(vel::user_error::noLiveryFolders, productTitle);
    }
    const FolderScanResult result = gf_scanLiveryFolders(folders);
    // Thrown before the setting is touched, so SCAN_LIVERIES stays on after a scan without a find.
    if (result == FolderScanResult::nothingFound) throw vel::gf_userError(vel::user_error::noLiveriesFound);
    // A result that could not be saved is no scan done: the next start scans again.
    if (result != FolderScanResult::saveFailed) {
        settings::SCAN_LIVERIES.value = false;
        settings::SCAN_LIVERIES.save();
        ui::gf_setCheck(settings::SCAN_LIVERIES.window, false);
    }
    gf_repaintControlsBand();
    gf_repaintStatusBand();
    gf_logLineFlush(lf_banner("liveries scan ends", true));
    // nothingFound has thrown above, so the default case stands for written alone.
    switch (result) {
        case FolderScanResult::stopped:
            return LiveryScanOutcome::stopped;
        case FolderScanResult::saveFailed:
            return LiveryScanOutcome::saveFailed;
        default:
            return LiveryScanOutcome::written;
    }
}

// Blank settings are left out, so a folder's place in the result is not its setting's number: with
// only the second and fourth set, they come back as first and second.
std::vector<fs::path> gf_liveryFolders() {
    std::vector<fs::path> folders;
    folders.reserve(settings::lfolder.size());
    for (const StringParameter& setting : settings::lfolder) {
        const std::string value = setting.value.load();
        if (value.empty()) continue;
        // The char8_t string makes the path read the setting's bytes as UTF-8 instead of in the
        // platform's narrow encoding.
        const fs::path path(std::u8string(value.begin(), value.end()));
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        // Any status error counts as missing. A plain file passes here and is skipped later by
        // gf_scanLiveryFolders.
        if (error || status.type() == fs::file_type::not_found) {
            gf_logError(fmt::format("{}: '{}' does not exist", setting.name, value));
            throw vel::gf_userError(vel::user_error::missingLiveryPath, setting.name);
        }
        folders.push_back(path);
    }
    return folders;
}

FolderScanResult gf_scanLiveryFolders(const std::vector<fs::path>& folders) {
    g_lateTasks = 0;
    ScannedLiveries.clear();
    // Removed before the walk, so a scan stopped halfway leaves no earlier result that could be
    // taken for its own.
    gf_removeScanReports();
    gf_readDontUseTitles();
    std::uint16_t folderIndex = 0;
    std::size_t total = 0;
    for (const fs::path& folder : folders) {
        if (folder.empty()) continue;
        const fs::file_status status = fs::status(folder);
        const std::string folderText = gf_logPathText(folder);
        if (!fs::exists(status)) {
            gf_logLine(folderText + " does not exist, skipped!");
            continue;
        }
        if (!fs::is_directory(status)) {
            gf_logLine(folderText + " is not a folder name, skipped!");
            continue;
        }
        // Counts only usable folders, from 1, and holds at 10. Of three folders whose second is
        // missing, the first gets 1 and the third gets 2.
        folderIndex = std::min<std::uint16_t>(folderIndex + 1, highestFolderIndex);
        if (lf_stopping()) return lf_stopScan();
        // The search only appends, and it collects or gives up its own tasks before it returns, so
        // the growth in size is this folder's count.
        const std::size_t before = ScannedLiveries.size();
        gf_searchLiveriesInFolder(folderIndex, folder);
        const std::size_t count = ScannedLiveries.size() - before;
        if (count == 0) {
            gf_logLine(fmt::format("No liveries {}", fmt::format("found in {}", folderText)));
        } else {
            gf_logLine(fmt::format("{} liverie{} {}", count, gf_plural(static_cast<std::int64_t>(count)),
                                   fmt::format("found in {}", folderText)));
            total += count;
        }
    }
    lf_waitForLateTasks();
    // A stop that came during the last folder's walk or during the wait is noticed here, before
    // anything is written.
    if (lf_stopping()) return lf_stopScan();
    if (ScannedLiveries.empty()) {
        mainWindow.liveryCount.store(0);
        gf_repaintStatusBand();
        gf_clearScanLists();
        return FolderScanResult::nothingFound;
    }
    // Counted as found, so the total can exceed the number written once liveries have been dropped
    // below.
    if (folders.size() > 1) gf_logLine(fmt::format("{} in total", total));
    if (settings::LIG_PRIORITIZE.value) gf_prioritizeLiveries(ScannedLiveries);
    // The file has to be written in this order: gf_readLiveriesScannedBlock checks for it and
    // sorts again when it is missing.
    ScannedLiveries.sort(gf_liveryLess);
    gf_removeDuplicateLiveries();
    bool saved = gf_writeLiveriesScanned();
    ScannedLiveries.clear();
    // The call stands before && so that the reports are attempted even when the liveries file
    // failed. Either failure makes the result saveFailed.
    saved = gf_writeScanReports() && saved;
    gf_clearScanLists();
    gf_clearNotice();
    return saved ? FolderScanResult::written : FolderScanResult::saveFailed;
}

// The first pass finds the lowest folder index of each key, the second drops what lies above it.
// For a key found in folders 2, 1 and 2 the lowest becomes 1, and both liveries of folder 2 go.
// Liveries that share the lowest index stay together. Cargo is no part of the key, so a cargo
// livery can be dropped in favour of one that is not.
void gf_prioritizeLiveries(std::list<LiveryData>& liveries) {
    using Key = std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>;
    std::map<Key, std::int16_t> lowest;
    const auto key = [](const LiveryData& l) { return Key{l.ids.airlineId, l.ids.operatorId, l.ids.modelId}; };
    for (const LiveryData& livery : liveries) {
        const auto index = static_cast<std::int16_t>(livery.folderIndex);
        // try_emplace leaves an existing entry alone and returns it, so added tells a first
        // sighting from an entry that may need lowering.
        const auto [entry, added] = lowest.try_emplace(key(livery), index);
        if (!added && index < entry->second) entry->second = index;
    }
    liveries.remove_if(
        [&](const LiveryData& l) { return static_cast<std::int16_t>(l.folderIndex) > lowest.at(key(l)); });
}

// Tasks are started in walk order and the oldest is collected first, so liveries are appended in
// walk order whichever task ends first.
void gf_searchLiveriesInFolder(std::uint16_t folderIndex, const fs::path& folder) {
    std::deque<TaskFuture> futures;
    const auto body = lf_seams().taskBody;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    // The first error ends this folder's walk; what was started is still collected.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path& path = walk->path();
        try {
            // This stops only the descent; the entry itself is still tested below, so a livery
            // file with a long path is read. The word is looked for in the whole path, the livery
            // folder's own part included.
            const std::string& native = path.native();
            if (native.find("airport") != std::string::npos || path.u8string().size() >= longestDescendedPath)
                walk.disable_recursion_pending();
            // Kept apart from the walk's error: an entry whose type cannot be read is skipped, and
            // the walk goes on.
            std::error_code typeError;
            if (!walk->is_regular_file(typeError) || !lf_isLiveryFile(path)) continue;
            const bool ivao = lf_isIvaoFile(native);
            // The task needs its own copy of the path: the reference from walk->path() does not
            // outlast the next increment, while the task may still be running.
            futures.push_back(gf_startScanTask([folderIndex, file = path, ivao, body] {
                if (body) return body(folderIndex, file, ivao);
                return ivao ? gf_searchLiveriesinIVAOFile(folderIndex, file)
                            : gf_searchLiveriesinFile(folderIndex, file);
            }));
            // With a limit of 4, the fifth start collects the oldest task, so at most 4 futures
            // stay open between steps of the walk.
            if (futures.size() > static_cast<std::size_t>(MaxScanTasks.load())) {
                // Caught here and not by the outer handler so that the pop below runs; a failed
                // future left at the front would be collected again.
                try {
                    lf_collect(futures.front());
                } catch (const std::exception& exception) {
                    gf_logError(fmt::format("liveries inner search aborted: {}", exception.what()));
                }
                futures.pop_front();
            }
        } catch (const std::exception& exception) {
            gf_logError(
                fmt::format("liveries search in {} aborted, cause: {}", gf_logPathText(path), exception.what()));
        }
    }
    // Runs after a walk error too. Each future has its own try, so one failed task does not cost
    // the liveries of those behind it.
    while (!futures.empty()) {
        try {
            lf_collect(futures.front());
        } catch (const std::exception& exception) {
            gf_logError(fmt::format("liveries search aborted, futs outer, {}", exception.what()));
        }
        futures.pop_front();
    }
}
