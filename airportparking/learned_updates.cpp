// Counting learned changes.
#include "airportparking/learned_updates.h"

#include "airportparking/park_file_display.h"

void gf_countLearnedUpdate() {
    ++LearnedUpdateCount;
    if (parkFileDisplay.learnedUpdates.load() != LearnedUpdateCount) {
        parkFileDisplay.learnedUpdates = LearnedUpdateCount;
        gf_repaintStatisticsBand();
    }
}
