// What the scans need of the application shell, which lies above them: whether the run is
// stopping, the message line's notice, the window's livery count and the simulator number of
// the data files' headers. The shell installs its functions before a scan runs; until then a
// scan never stops early, shows nothing and writes sim 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct ScanShell {
    // The run's stop request or the program's closing is set.
    std::function<bool()> stopping;
    std::function<void(std::string_view)> showNotice;  // not logged
    std::function<void()> clearNotice;
    // Sets the window's livery count and repaints the status band.
    std::function<void(std::int32_t)> setLiveryCount;
    std::function<std::int32_t()> metaSimNumber;
};

// Installed by the shell at start, read by the start-up worker's thread only.
void gf_installScanShell(ScanShell shell);
// Nothing installed again (tests).
void gf_resetScanShell();

bool gf_scanStopping();
void gf_scanNotice(std::string_view text);
void gf_scanClearNotice();
void gf_scanSetLiveryCount(std::int32_t count);
std::int32_t gf_scanMetaSimNumber();
