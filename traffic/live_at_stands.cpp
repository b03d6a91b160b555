// Live aircraft at stands.
#include "traffic/live_at_stands.h"

// No ghosts are kept yet.
void gf_clearGhostList() {}
