// The worker's main loop as the run control and the window reach it.
#pragma once

#include <cstdint>

// The per-second pass counter 0 and the "Flight not running" mark cleared.
void gf_resetMainLoop();

// The per-second passes of the running main loop (0 while none runs). Any thread.
std::int32_t gf_perSecondPassCount();

// Applies a change of AUTO_RANGE: switched on, the current RANGE is remembered and the range
// follows the flight; switched off, the remembered range comes back and the notice is cleared.
// Then the RANGE combo box is enabled exactly while AUTO_RANGE is off.
void gf_applyAutoRange();
