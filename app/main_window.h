// The main window's values that other threads change: the RealTraffic link's lamps and flags
// and the QNH shown. Each has one writer, which asks for a repaint of the status band.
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
};
inline MainWindow mainWindow;

// The band that shows the lamps and the QNH.
inline void gf_repaintStatusBand() {
    ui::gf_invalidate(ui::gf_mainWindow(), ui::Rect{0, 28, 880, 112}, false);
}
