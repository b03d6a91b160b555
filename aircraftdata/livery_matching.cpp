// Livery matching.
#include "aircraftdata/livery_matching.h"

// No livery has been matched yet: nothing is cached and there is nothing to report.
void gf_clearLiveryCache() {}
void gf_logLiveryMatchingSummary() {}
void gf_logNoMatchList() {}
