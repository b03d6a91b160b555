// Counting the traffic for the window.
#include "app/window_counts.h"

// The traffic engine keeps no aircraft yet, so every count stays at its start value of 0.
void gf_refreshCounts() {}
