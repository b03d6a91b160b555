// The entry point's steps.
#include "app/entry_point.h"

#include "app/main_window.h"
#include "app/resources.h"
#include "app/run_threads.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_messages.h"
#include "platform/process/single_instance.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

std::string lf_lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

// A start that fails is logged and told on stderr too, since there may be no window to show it.
int lf_startFailed(const std::string& line, bool errorLine = false, const std::string& detail = {}) {
    if (errorLine)
        gf_logError(line);
    else
        gf_logLine(line);
    if (!detail.empty()) gf_logIndented(detail);
    gf_flushLog();
    std::cerr << productTitle << ": " << line << (detail.empty() ? "" : ": ") << detail << '\n';
    return 1;
}

}  // namespace

std::optional<bool> gf_productionSwitch(const std::vector<std::string>& arguments) {
    std::optional<bool> production;
    for (const std::string& argument : arguments) {
        const std::string lower = lf_lower(argument);
        if (lower == "--production" || lower == "/production") production = true;
        if (lower == "--no-production" || lower == "/no-production") production = false;
    }
    return production;
}

int gf_runApplication(const std::vector<std::string>& arguments) {
    const std::optional<bool> production = gf_productionSwitch(arguments);
    if (const std::optional<std::string> reason =
            ui::gf_registerWindowClass(std::wstring(productTitle.begin(), productTitle.end()))) {
        return lf_startFailed("Failed to register window class", false, *reason);
    }
    try {
        std::filesystem::create_directories(gf_dataFolder());
    } catch (const std::filesystem::filesystem_error& e) {
        return lf_startFailed(fmt::format("Failed to create directory: {}", e.what()));
    }
    if (!gf_initInstance(productTitle)) return lf_startFailed("initInstance failed", true);
    if (production && *production) productionMode.store(true);
    if (const ui::WindowHandle window = ui::gf_mainWindow()) ui::gf_postMessage(window, WM_APP_START_RUN);
    return ui::gf_runMessageLoop();
}

int gf_programMain(const std::vector<std::string>& arguments) {
    // Before the log: a second instance must leave the first one's log alone.
    if (!process::gf_takeInstanceLock(instanceLockName)) return -1;
    try {
        gf_openLog();
    } catch (const std::exception& e) {
        std::cerr << productTitle << ": " << e.what() << '\n';
        return 1;
    }
    const int code = gf_runApplication(arguments);
    // The last run's threads are told to stop and given a bounded time to end, so that none of
    // them still runs while the process's globals go.
    gf_endRunThreadsAtExit(std::chrono::seconds(5));
    gf_flushLog();
    return code;
}
