// The livery index. No table is kept yet, so there is nothing to build, empty or reserve.
#include "aircraftdata/livery_index.h"

void gf_processScannedLiveries() {}

void gf_clearLiveryTables() {}

void gf_reserveLiveryTables() {}
