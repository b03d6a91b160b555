// Counting learned changes.
#include "airportparking/learned_updates.h"

#include "foundation/shell_state/window_display.h"

// Raises the worker's count, then updates the window's copy and repaints when the two differ.
void gf_countLearnedUpdate() {
    ++LearnedUpdateCount;
    if (mainWindow.learnedUpdates.load() != LearnedUpdateCount) {
        mainWindow.learnedUpdates = LearnedUpdateCount;
        gf_repaintStatisticsBand();
    }
}
