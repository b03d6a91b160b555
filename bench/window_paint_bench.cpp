// A full repaint of the main window with every band filled (lamps lit, status texts, counts,
// statistics and a notice), as the window thread does it: the paint into the window's buffer,
// the controls drawn over it and the copy to the screen, finished on the X server. Held against
// one frame at 60 Hz. Without $DISPLAY a private Xvfb is started.
#include "airportparking/park_file_state.h"
#include "app/controls.h"
#include "app/main_window.h"
#include "app/resources.h"
#include "bench/display_reporter.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/window_display.h"
#include "platform/process/child_process.h"
#include "platform/ui/fltk/fltk_window_layer.h"
#include "platform/ui/messages.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// About 16.67 ms, so the goal of 0.1 printed by main allows a repaint some 1.67 ms.
constexpr double frameSeconds = 1.0 / 60.0;
// Stays negative until a run has passed its paint check; main prints the ratio only from zero up.
double paintSeconds = -1.0;

// Null when the window class could not be registered; the benchmark then reports an error instead
// of painting.
ui::WindowHandle window = nullptr;
std::int64_t windowPaints = 0;

// The program's window procedure, counting its paints, so that each repaint is seen to paint.
std::intptr_t lf_countingProc(ui::WindowHandle w, ui::MessageId message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == ui::WM_PAINT) ++windowPaints;
    return gf_wndProc(w, message, wParam, lParam);
}

// Every band as a busy run shows it.
void lf_fillEveryBand() {
    // The fields are set directly, since no simulator or reader runs here to fill them.
    MainWindow& w = mainWindow;
    w.simConnected.store(true);
    w.simRunningLamp.store(true);
    w.userAircraftLamp.store(true);
    w.realTrafficNotStarted.store(false);
    w.realTrafficConnected.store(true);
    w.trafficReaderLamp.store(lampReceiving);
    w.qnhReaderLamp.store(lampReceiving);
    w.qnhShown.store(1013);
    w.liveryCount.store(12345);
    w.orbxFileCount.store(12);
    w.thirdPartyFileCount.store(34);
    w.zippedAirportCount.store(2);
    w.liveCount.store(87);
    w.parkedLiveCount.store(14);
    w.staticCount.store(96);
    w.standCount.store(222);
    w.wantedParked.store(120);
    w.wantedParkedPercentage.store(54);
    w.learnedUpdates.store(1234);
    w.candidatesPlanned.store(31);
    w.minutesToStaticRefresh.store(7);
    w.parkedLiveAverageFit.store(1.5f);
    w.staticAverageFit.store(2.25f);
    ParkFileRead.store(true);
    w.parkingFileHandMade.store(true);
    RtTrafficWeek.store(14);
    w.softEntriesUsed.store(true);
    w.reservedStandFound.store(true);
    // The member pointer selects which of the status texts is replaced.
    gf_setStatusText(&StatusTexts::simulator, "Prepar3D v5 (5.4.9.28482), user stand D7");
    gf_setStatusText(&StatusTexts::userTitle, "Boeing 737-800 KLM Royal Dutch Airlines PH-BXA");
    gf_setStatusText(&StatusTexts::userStand, "D7");
    gf_setStatusText(&StatusTexts::parkAirport, "EHAM (AMS)");
    gf_setStatusText(&StatusTexts::parkingFile, "Fernholt");
    gf_setStatusText(&StatusTexts::parkingFileStatus, "learned");
    gf_setStatusText(&StatusTexts::qualityFactor, "0.87");
    gf_setStatusText(&StatusTexts::reservedStand, "D7");
    gf_showNotice("Waiting for RealTraffic to connect to 10747 ...");
}

void BM_WindowFullRepaint(benchmark::State& state) {
    if (window == nullptr) {
        state.SkipWithError("no window");
        return;
    }
    double total = 0.0;
    std::int64_t paints = 0;
    // Paints made before this run, such as the first one in main, must not count towards its
    // repaints.
    const std::int64_t paintedBefore = windowPaints;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The window is invalidated first so that the update has something to paint. The clock
        // covers both calls, and the check after the loop confirms that paints really arrived.
        ui::gf_invalidate(window, std::nullopt, false);
        ui::gf_updateWindow(window);
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++paints;
    }
    // 100 repaints with 100 paint messages give 1.0; a value below 1 means that at least one
    // repaint brought no paint and its time says nothing.
    const double painted = static_cast<double>(windowPaints - paintedBefore) / static_cast<double>(paints);
    state.counters["paint_us"] = total / static_cast<double>(paints) * 1e6;
    state.counters["paints_per_repaint"] = painted;
    if (painted < 1.0) {
        state.SkipWithError("a repaint did not paint the window");
        return;
    }
    // The library may call this function more than once while it settles the iteration count, and
    // the last accepted run's mean is the one that stays.
    paintSeconds = total / static_cast<double>(paints);
}
BENCHMARK(BM_WindowFullRepaint)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A display for the window: $DISPLAY, or a private Xvfb (stopped at the end).
std::optional<platform::ChildProcess> lf_ensureDisplay(const fs::path& dir) {
    // An empty DISPLAY is treated like a missing one. The empty result tells main that there is no
    // server to stop.
    if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') return std::nullopt;
    const fs::path number = dir / "display";
    platform::ProcessOptions options;
    // Descriptor 3 is where -displayfd makes Xvfb write the display number it has chosen, once it
    // is ready for clients; descriptor 2 keeps its error output in a file.
    options.outputFiles = {{3, number.string()}, {2, (dir / "xvfb.txt").string()}};
    // Letting the server choose a free number avoids a clash with displays already in use. With
    // -noreset it does not reset itself when its last client leaves.
    auto xvfb = platform::gf_startProcess(
        "/usr/bin/Xvfb", {"-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, options);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::string text;
    // Ends at once when the process did not start, otherwise after 20 s at the latest.
    while (xvfb && Clock::now() < deadline) {
        std::ifstream in(number);
        std::getline(in, text);
        // getline sets end-of-file when it meets no newline, so good() holds only for a complete
        // line. Of "99" and a newline, a lone "9" written so far is refused and read again.
        if (!text.empty() && in.good()) break;
        // Discards a partial number, so that it cannot become the display when the deadline
        // passes.
        text.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The number 99 becomes ":99". When no number came, DISPLAY is left as it was.
    if (!text.empty()) setenv("DISPLAY", (":" + text).c_str(), 1);
    // Handed back even when no number was read, so that main can still stop the process.
    return xvfb;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir =
        fs::temp_directory_path() / fmt::format("tarnwick_paint_bench_{}", Clock::now().time_since_epoch().count());
    fs::create_directories(dir);
    // Has to come before the window layer is made, as the layer needs DISPLAY to find its server.
    std::optional<platform::ChildProcess> xvfb = lf_ensureDisplay(dir);
    const std::unique_ptr<ui::WindowLayer> layer = ui::gf_makeFltkWindowLayer();
    ui::gf_setWindowLayer(layer.get());
    if (const auto reason = ui::gf_registerWindowClass(L"Tarnwick_P3D")) {
        fmt::print("no window: {}\n", *reason);
    } else {
        // Installs the counting procedure in place of the program's own, to which it passes each
        // message on.
        ui::WindowLayout layout{L"Tarnwick_P3D", 0, 0, mainWindowWidth, mainWindowHeight, &lf_countingProc};
        window = ui::gf_createMainWindow(layout);
        gf_initControlStates();
        lf_fillEveryBand();
        ui::gf_showWindow(window);
        // One paint before the benchmark starts keeps the cost of the first showing out of the
        // measured time.
        ui::gf_updateWindow(window);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (paintSeconds >= 0.0) fmt::print("RATIO window_paint_vs_frame {:.4f} <= 0.1\n", paintSeconds / frameSeconds);
    // Empty when the display was already there, and a server that this program did not start is
    // left alone.
    if (xvfb) platform::gf_stopProcess(*xvfb, 5000);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // The window and its layer stay until the process ends, as in the program.
    std::fflush(stdout);
    // Ends the process without running destructors, so the layer is not torn down after its
    // private display has been stopped. _Exit need not flush the output, which is why stdout is
    // flushed just before.
    std::_Exit(0);
}
