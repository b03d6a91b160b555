// The start-up worker: the steps of a run in their order, and its outermost handlers.
#include "app/startup_worker.h"

#include "aircraftdata/airport_table.h"
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/dbase_reader.h"
#include "aircraftdata/liveries_scan.h"
#include "aircraftdata/livery_processing.h"
#include "aircraftdata/scan_reports.h"
#include "aircraftdata/scan_tasks.h"
#include "airportparking/addon_airport_scan.h"
#include "airportparking/park_file_hooks.h"
#include "airportparking/stock_airports.h"
#include "app/auto_range.h"
#include "app/controls.h"
#include "app/detached_threads.h"
#include "app/edit_fields.h"
#include "app/main_loop.h"
#include "app/parameter_conversion.h"
#include "app/resources.h"
#include "app/run_closing.h"
#include "app/run_control.h"
#include "app/run_threads.h"
#include "app/self_update.h"
#include "foundation/explorer.h"
#include "foundation/fixed_code.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/text_conversion.h"
#include "foundation/traffic_clock.h"
#include "foundation/user_error.h"
#include "foundation/windows_path.h"
#include "platform/ui/window_layer.h"
#include "simlink/sim_installation.h"
#include "traffic/flight_plans.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airports.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Carries one run of the program from the folder check to the closing. gf_startRun puts
// gf_startUpTRWK on a detached thread, which calls lf_runSteps inside the outermost handlers and
// then flushes the log and calls gf_closingDown, whether the steps returned or threw. The order of
// the steps matters: gf_readInitialData supplies folders, data and install path, the scans use
// them, and the main loop comes last. Failures travel as exceptions, while a requested stop is
// polled from the shared flags stopRequest and programClosing after the long steps.
bool lf_runEnding() { return stopRequest.stop.load() || programClosing.load(); }

// A status that fails for another reason than a missing path raises its error.
fs::file_status lf_status(const fs::path& path, bool unknownIsMissing) {
    // The error code may be set for a path that is merely missing, so the file type is looked at
    // before the code. With unknownIsMissing, a path that exists but whose attributes cannot be
    // read counts as missing too.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const bool missing =
        status.type() == fs::file_type::not_found || (unknownIsMissing && status.type() == fs::file_type::unknown);
    if (error && !missing) throw fs::filesystem_error("status", path, error);
    return status;
}

// Copying the bytes into a u8string makes the path constructor read them as UTF-8; on Windows a
// plain std::string would be taken in the ANSI code page.
fs::path lf_pathOf(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

void lf_requireProgramFolder() {
    // The docs folder serves as the marker of the program's own folder. A missing path and a plain
    // file of that name both raise the user error; a status query that fails otherwise raises its
    // filesystem_error instead.
    if (!fs::is_directory(lf_status(gf_fixedPaths().docs, false)))
        throw vel::gf_userError(vel::user_error::notInProgramFolder, productTitle, productTitle);
}

void lf_removeDecryptedLeftovers() {
    const DataFilePaths& data = gf_dataFilePaths();
    for (const fs::path* file : {&data.airportsXml, &data.aigRegcodesXml, &data.dbaseXml}) gf_removeIfExists(*file);
}

// False when the scan was stopped: its result is gone and must not be processed.
bool lf_scanAndIndexLiveries() {
    // exchange reads and clears the request in one step, so one request clears the tables once and
    // a request set after it is kept for a later call.
    if (liveryRebuildRequest.exchange(false)) gf_clearLiveryTables();
    std::error_code error;
    // With the error code overload a failed query gives false instead of throwing. That counts as
    // not yet scanned, so a scan runs even when the setting is off.
    const bool scanned = fs::exists(gf_liveryReportPaths().liveriesScanned, error);
    if (settings::SCAN_LIVERIES.value.load() || !scanned) {
        if (gf_scanLiveries() == LiveryScanOutcome::stopped) return false;
    }
    gf_processScannedLiveries();
    return true;
}

void lf_showAddonFileCount(std::atomic<std::int32_t>& shown, std::int64_t count) {
    // The count has 64 bits and the shown field 32, so anything larger is shown as 2147483647
    // where the bare cast could give a negative number.
    shown.store(static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX)));
    gf_repaintStatusBand();
}

void lf_applyStoredDestination() {
    const std::string stored = settings::DESTINATION.value.load();
    if (stored.empty()) return;
    // A stored value that is no airport code fails the run with the code's own error.
    const FixedCode<4> code(stored);
    const AirportTable& table = gf_airportTable();
    // The binary search needs the table sorted ascending by icao. It finds the first airport not
    // less than the code, which need not be the code itself: in a table of EDDF and EHAM, a search
    // for EGLL stops at EHAM. Hence the equality test below; an unknown code leaves the
    // destination as it was.
    const auto airport = std::lower_bound(table.airports.begin(), table.airports.end(), code,
                                          [](const Airport& a, const FixedCode<4>& c) { return a.icao < c; });
    if (airport != table.airports.end() && airport->icao == code)
        gf_setDestination(code.toString(), airport->lat, airport->lon);
}

// What the libraries below reach of the shell, once per process.
void lf_installShellHooks() {
    static std::once_flag once;
    // Restarts come through here again in the same process. The present hooks are read, one is
    // changed and the set is stored back, so hooks set elsewhere stay in place.
    std::call_once(once, [] {
        ParkFileHooks hooks = gf_parkFileHooks();
        hooks.applyAutoRange = gf_applyAutoRange;
        gf_setParkFileHooks(std::move(hooks));
    });
}

// The steps from the program-folder check to the end of the main loop; the closing follows.
void lf_runSteps(const WaitClock& clock, const PassProbe& probe) {
    lf_installShellHooks();
    lf_requireProgramFolder();
    // False ends the run without an error: control goes back to gf_startUpTRWK and on to the
    // closing.
    if (!gf_readInitialData()) return;
    lf_removeDecryptedLeftovers();
    // Needs the install path that gf_readInitialData may just have detected, and must come before
    // gf_scanAddonAirports, which relies on the stored path.
    gf_checkStockAirportsPath();
    // hardware_concurrency returns 0 when the number of threads cannot be found, so 0 can be
    // passed on here.
    gf_setMaxScanTasks(static_cast<std::int32_t>(std::thread::hardware_concurrency()));

    const bool liveriesIndexed = lf_scanAndIndexLiveries();
    if (liveriesIndexed && !lf_runEnding() && settings::SCAN_AIRPORTS.value.load()) {
        // A count of 0 is painted as "...", so the status band shows no numbers of an earlier run
        // while the scan is working.
        lf_showAddonFileCount(mainWindow.orbxFileCount, 0);
        lf_showAddonFileCount(mainWindow.thirdPartyFileCount, 0);
        gf_scanAddonAirports();
    }
    // Covers a stop in either scan. After a stopped livery scan nothing has been processed, so the
    // run must not go on to the main loop.
    if (!liveriesIndexed || lf_runEnding()) {
        gf_requestClose();
        return;
    }
    const FixedPaths& fixed = gf_fixedPaths();
    // Counted from the folders after the scan, so the numbers are also filled in when
    // SCAN_AIRPORTS is off and the scan was skipped.
    lf_showAddonFileCount(mainWindow.orbxFileCount, gf_countFiles(fixed.myOrbx));
    lf_showAddonFileCount(mainWindow.thirdPartyFileCount, gf_countFiles(fixed.myThirdparty));
    if (lf_runEnding()) {
        gf_requestClose();
        return;
    }
    gf_createFlightPlanFolder();
    gf_readMyParkAirports();
    // Enabled only after gf_readMyParkAirports has returned, so a reread cannot be asked for
    // through the button during the first read.
    ui::gf_enableControl(settings::rereadButton.window, true);
    lf_applyStoredDestination();

    if (const ui::WindowHandle window = ui::gf_mainWindow())
        ui::gf_setTopmost(window, settings::ALWAYS_ON_TOP.value.load());

    if (!gf_startRunThreads(clock)) {
        gf_requestClose();
        return;
    }
    gf_mainLoop(clock, probe);
}

// The outermost handlers: whatever ends the steps, the user sees it and the run ends.
void lf_systemError(const std::string& text) {
    // The fallback text covers an exception whose what() is empty, which would otherwise leave the
    // user without a message.
    gf_showError(text.empty() ? "Unknown exception" : text);
    gf_requestStop(exit_reason::systemError, 0);
}

}  // namespace

void gf_startRun() {
    gf_startDetachedThread([] { gf_startUpTRWK(gf_runWaitClock()); });
}

void gf_startUpTRWK(const WaitClock& clock, const PassProbe& probe) {
    try {
        lf_runSteps(clock, probe);
    } catch (const vel::UserErrorException& error) {
        lf_systemError(error.what());
    } catch (const fmt::format_error& error) {
        // format_error derives from std::exception, so this handler is reached only because it
        // stands before the general one.
        gf_showError(fmt::format("std::format error: {}", error.what()));
        lf_systemError(error.what());
    } catch (const std::bad_alloc& error) {
        lf_systemError(error.what());
    } catch (const std::exception& error) {
        lf_systemError(error.what());
    } catch (...) {
        // Catches thrown values that are no std::exception; without it they would pass by the log
        // flush and the closing below.
        lf_systemError("Unknown exception");
    }
    gf_flushLog();
    gf_closingDown(clock);
}

bool gf_readInitialData() {
    gf_convertParameters();
    gf_repaintStatusBand();
    gf_flushLog();
    gf_initControlStates();
    gf_createWorkingFolders();
    // On a restart the first operand already decides and the site is not asked. The check stands
    // before the readers below, so that data files it replaces are read in their new state.
    if (!isRestart.load() && !gf_checkVersions()) return false;
    gf_storeCurrentWeekSlot();

    if (!referenceDataRead.load()) {
        const bool read = gf_readDbase();
        referenceDataRead.store(true);
        if (!read) throw std::runtime_error("reading data files failed!");
    }
    // Unlike the reference data, the airports are read again in each run that gets this far.
    if (!gf_readAirports())
        throw std::runtime_error(fmt::format("reading '{}' failed!", path_to_utf8(gf_dataFilePaths().airportsEnc)));

    // Copied before the detection below, so this takes over the stored path, which may be empty.
    settings::ALL_INSTALL_PATH.value.store(settings::SIM_INSTALL_PATH.value.load());
    ui::gf_enableControl(settings::ALL_INSTALL_PATH.window, true);
    gf_refreshEditControl(settings::ALL_INSTALL_PATH);
    if (settings::SIM_INSTALL_PATH.value.load().empty()) gf_detectP3dInstallPath();
    gf_repaintControlsBand();

    // Stands after the readers, so production mode ends normally only when the data files could be
    // read.
    if (productionMode.load()) {
        gf_productionExit();
        return false;
    }
    const fs::path jar = gf_appDataPath() / gf_fixedPaths().insideSystems / "RealTraffic.jar";
    // A missing jar is an ordinary "not detected"; a status query that fails for another reason
    // raises its error and ends the run.
    const bool here = fs::exists(lf_status(jar, false));
    realTrafficOnThisPc.store(here);
    gf_showNotice(fmt::format("RealTraffic {}detected at this PC", here ? "" : "not "), true);
    gf_flushLog();
    return true;
}

void gf_createWorkingFolders() {
    const FixedPaths& fixed = gf_fixedPaths();
    for (const fs::path* folder :
         {&fixed.output, &fixed.outputInfo, &fixed.outputErrors, &fixed.airports, &fixed.learned, &fixed.learnedStock,
          &fixed.learnedSimaddon, &fixed.learnedThirdparty, &fixed.myOrbx, &fixed.myThirdparty, &fixed.myRegcodes}) {
        // An unknown status is treated as missing here, so the creation is tried and reports its
        // own error. Missing parent folders are created along the way, so the order of the list
        // does not matter.
        if (!fs::is_directory(lf_status(*folder, true))) fs::create_directories(*folder);
    }
    if (fs::exists(lf_status(fixed.objectIdList, false))) fs::remove(fixed.objectIdList);
}

void gf_checkStockAirportsPath() {
    const fs::path install = lf_pathOf(settings::SIM_INSTALL_PATH.value.load());
    const std::optional<fs::path> found = gf_findPathNoCase(install, "Scenery");
    // When the search finds nothing, the plain spelling is kept so that the notice can name a
    // path. With an empty install path that is the relative path "Scenery".
    const fs::path path = found.value_or(install / "Scenery");
    // The add-on airport scan keeps it: it refuses and skips folders inside it.
    gf_setStockAirportsPath(path);
    if (!found) gf_showNotice(fmt::format("Stock airports path does not exist: {}", path_to_utf8(path)), true);
}

void gf_clearStockAirportsPath() { gf_setStockAirportsPath({}); }
