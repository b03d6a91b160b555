// The traffic tick.
#include "traffic/traffic_tick.h"

// The engine keeps no aircraft yet, so there is nothing to empty.
void gf_resetTraffic() {}
