// The start-up worker.
#include "app/startup_worker.h"

#include "app/controls.h"
#include "app/resources.h"
#include "app/run_closing.h"
#include "app/run_control.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/parameter_file.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/user_error.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool lf_stopping() { return stopRequest.stop.load() || programClosing.load(); }

// The program runs from its own folder, which holds "docs".
void lf_requireProgramFolder() {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(gf_fixedPaths().docs, error);
    if (error && status.type() != std::filesystem::file_type::not_found)
        throw std::filesystem::filesystem_error("status", gf_fixedPaths().docs, error);
    if (status.type() != std::filesystem::file_type::directory)
        throw vel::gf_userError(vel::user_error::notInProgramFolder, productTitle, productTitle);
}

void lf_systemError(const std::string& text) {
    gf_showError(text);
    gf_requestStop(exit_reason::systemError, 0);
}

// The steps of a run that exist so far: the settings, the controls' states and the install path
// field; the rest of the start-up, the run's threads and the main loop are not built yet, so the
// run then only waits for its stop.
void lf_run(const WaitClock& clock) {
    lf_requireProgramFolder();
    gf_readParameters();
    gf_repaintStatusBand();
    gf_flushLog();
    gf_initControlStates();
    settings::ALL_INSTALL_PATH.value = settings::SIM_INSTALL_PATH.value.load();
    ui::gf_enableControl(settings::ALL_INSTALL_PATH.window, true);
    gf_refreshEditControl(settings::ALL_INSTALL_PATH);
    gf_repaintControlsBand();
    if (productionMode.load()) {
        gf_productionExit();
        return;
    }
    gf_flushLog();
    while (!lf_stopping()) gf_sleepFor(clock, 100ms);
}

// The StartupWorker slot: each run's worker is placed here and detached at once.
std::jthread startupWorkerSlot;

}  // namespace

void gf_startRun() {
    if (startupWorkerSlot.joinable()) {
        startupWorkerSlot.request_stop();
        startupWorkerSlot.join();
    }
    startupWorkerSlot = std::jthread([] { gf_startUpTRWK(); });
    startupWorkerSlot.detach();
}

void gf_startUpTRWK() {
    const WaitClock clock = gf_steadyWaitClock();
    try {
        lf_run(clock);
    } catch (const vel::UserErrorException& e) {
        const std::string text = e.what();
        lf_systemError(text.empty() ? "Unknown exception" : text);
    } catch (const fmt::format_error& e) {
        gf_showError(fmt::format("std::format error: {}", e.what()));
        lf_systemError(e.what());
    } catch (const std::bad_alloc& e) {
        lf_systemError(e.what());
    } catch (const std::exception& e) {
        lf_systemError(e.what());
    } catch (...) {
        lf_systemError("Unknown exception");
    }
    gf_flushLog();
    gf_closingDown(clock);
}

// The worker takes no stock airports path yet.
void gf_clearStockAirportsPath() {}
