// The main window's displayed state: the values that other threads change (the RealTraffic
// link's lamps and flags, the QNH shown, the livery count), each with one writer that asks for a
// repaint of the status band, and the reset the run control makes of them.
#pragma once

#include "platform/ui/window_layer.h"

#include <atomic>
#include <cstdint>

// A reader lamp: receiving, idle or stopped.
inline constexpr std::int32_t lampReceiving = 1;
inline constexpr std::int32_t lampIdle = 2;
inline constexpr std::int32_t lampStopped = 3;

struct MainWindow {
    std::atomic<std::int32_t> trafficReaderLamp{lampStopped};
    std::atomic<std::int32_t> qnhReaderLamp{lampStopped};
    std::atomic<bool> realTrafficConnected{false};
    std::atomic<std::int32_t> qnhShown{0};
    // Liveries found by the scan; "# liveries: ..." shows while it is 0. A restart keeps it, as
    // it keeps the livery tables.
    std::atomic<std::int32_t> liveryCount{0};
};
inline MainWindow mainWindow;

// Status texts empty; lamps, flags and displayed numbers back to their start values.
void gf_resetWindowDisplay();

// The band that shows the lamps and the QNH.
inline void gf_repaintStatusBand() { ui::gf_invalidate(ui::gf_mainWindow(), ui::Rect{0, 28, 880, 112}, false); }
