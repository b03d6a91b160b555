// The main window's displayed state as the run control resets it.
#pragma once

// Status texts empty; lamps, flags and displayed numbers back to their start values.
void gf_resetWindowDisplay();
