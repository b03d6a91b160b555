// The start-up worker's state that outlives a pass of its steps. What it finds out for the whole
// run that the other libraries read (realTrafficOnThisPc) is in foundation/shell_state/run_flags.h.
#pragma once

// Forgets the stock airports path of the ended run.
void gf_clearStockAirportsPath();
