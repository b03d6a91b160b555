// The worker's main loop.
#include "app/main_loop.h"

// The loop keeps no counters yet.
void gf_resetMainLoop() {}
