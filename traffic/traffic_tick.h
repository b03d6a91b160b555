// The traffic tick and the traffic engine's run state.
#pragma once

// Empties the traffic engine's lists and counters for a new run.
void gf_resetTraffic();
