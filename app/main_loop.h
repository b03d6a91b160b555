// The worker's main loop as the run control reaches it.
#pragma once

// The per-second pass counter 0 and the "Flight not running" mark cleared.
void gf_resetMainLoop();
