// The status texts, the band repaints and the reset of the window's displayed values.
#include "foundation/shell_state/window_display.h"

#include <utility>

namespace {

// Holds the writers' side of the window's shown values. A writer stores its value first and then
// asks for a repaint of the band that shows it; setting a text or resetting the values repaints
// nothing by itself.
void lf_repaint(const ui::Rect& band) { ui::gf_invalidate(ui::gf_mainWindow(), band, false); }

}  // namespace

void gf_setStatusText(std::string StatusTexts::*text, std::string value) {
    std::lock_guard lock(mainWindow.statusTextMutex);
    // The caller's string was already copied or moved into value before the lock, so the mutex
    // covers just this move.
    mainWindow.statusTexts.*text = std::move(value);
}

StatusTexts gf_statusTextsCopy() {
    std::lock_guard lock(mainWindow.statusTextMutex);
    // The copy is complete before the lock is released, so the texts in it belong together.
    return mainWindow.statusTexts;
}

void gf_repaintStatusBand() { lf_repaint(statusRepaintArea); }
void gf_repaintControlsBand() { lf_repaint(controlsBand); }
void gf_repaintStatisticsBand() { lf_repaint(statisticsBand); }

// A new run must not show the old run's links as connected before they have come back.
void gf_resetWindowDisplay() {
    MainWindow& w = mainWindow;
    w.realTrafficNotStarted.store(true);
    w.realTrafficConnected.store(false);
    w.trafficReaderLamp.store(lampStopped);
    w.qnhReaderLamp.store(lampStopped);
    w.qnhShown.store(0);
    w.simConnected.store(false);
    w.simRunningLamp.store(false);
    w.userAircraftLamp.store(false);
    for (auto* count :
         {&w.liveryCount, &w.orbxFileCount, &w.thirdPartyFileCount, &w.zippedAirportCount, &w.liveCount,
          &w.parkedLiveCount, &w.staticCount, &w.standCount, &w.wantedParked, &w.wantedParkedPercentage,
          &w.learnedUpdates, &w.candidatesPlanned})
        count->store(0);
    // These start values repeat the initialisers in MainWindow; change both together.
    w.minutesToStaticRefresh.store(20);
    w.parkedLiveAverageFit.store(-1.0f);
    w.staticAverageFit.store(-1.0f);
    for (auto* flag :
         {&w.parkingFileRead, &w.parkingFileHandMade, &w.reservedStandFound, &w.softEntriesUsed, &w.weekEntriesUsed})
        flag->store(false);
    // A copy taken meanwhile holds all old or all new texts.
    std::lock_guard lock(w.statusTextMutex);
    w.statusTexts = StatusTexts{};
}
