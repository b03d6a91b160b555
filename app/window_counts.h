// The aircraft counts the window shows, recomputed by the worker once a second from the traffic
// engine's lists, which only the worker reads.
#pragma once

// Live aircraft in the simulator and not parked (status band); parked live and static aircraft
// with their average fits (statistics band). A band is repainted only when its values changed.
void gf_refreshCounts();
