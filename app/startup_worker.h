// The start-up worker's state that outlives a pass of its steps.
#pragma once

// Forgets the stock airports path of the ended run.
void gf_clearStockAirportsPath();
