// The start-up worker.
#include "app/startup_worker.h"

// The worker takes no stock airports path yet.
void gf_clearStockAirportsPath() {}
