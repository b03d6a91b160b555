// What the main window shows of the park airport's file: the stand count, the learned updates,
// the hand-made mark, the publisher and the quality-factor text. The parking code writes them and
// asks for a repaint of the statistics band; the window thread reads them when it paints.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct ParkFileDisplay {
    std::atomic<std::int32_t> standCount{0};
    std::atomic<std::int32_t> learnedUpdates{0};
    std::atomic<bool> handmade{false};

    // Each text is replaced whole under the mutex; the painter copies them under it.
    mutable std::mutex textMutex;
    std::string publisher;
    std::string qualityText;
};
inline ParkFileDisplay parkFileDisplay;

struct ParkFileTexts {
    std::string publisher;
    std::string qualityText;
};

void gf_setParkFileTexts(ParkFileTexts texts);
ParkFileTexts gf_parkFileTexts();

// Asks the window thread to repaint the statistics band; never waits.
void gf_repaintStatisticsBand();

// Counts 0, no mark, texts empty (run reset, giving up the park airport, tests).
void gf_resetParkFileDisplay();
