// The park airport file's display values.
#include "airportparking/park_file_display.h"

#include "platform/ui/window_layer.h"

#include <utility>

namespace {

// Passes both texts in and out under one lock, so a reader gets a publisher and quality text from
// the same update.
constexpr ui::Rect statisticsBand{0, 392, 880, 448};

}  // namespace

void gf_setParkFileTexts(ParkFileTexts texts) {
    std::lock_guard lock(parkFileDisplay.textMutex);
    parkFileDisplay.publisher = std::move(texts.publisher);
    parkFileDisplay.qualityText = std::move(texts.qualityText);
}

ParkFileTexts gf_parkFileTexts() {
    std::lock_guard lock(parkFileDisplay.textMutex);
    return {parkFileDisplay.publisher, parkFileDisplay.qualityText};
}

void gf_repaintStatisticsBand() { ui::gf_invalidate(ui::gf_mainWindow(), statisticsBand, false); }

// The counts and mark change outside the lock, and no repaint is requested here; that is left to
// the caller.
void gf_resetParkFileDisplay() {
    parkFileDisplay.standCount = 0;
    parkFileDisplay.learnedUpdates = 0;
    parkFileDisplay.handmade = false;
    gf_setParkFileTexts({});
}
