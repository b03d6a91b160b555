// The window's counts of the traffic: live aircraft in flight or taxiing, live aircraft parked,
// static aircraft, with their average fits. The worker recounts them once a second.
#pragma once

// Recounts from the traffic engine's lists, which only the worker reads, and repaints the band
// of a count that changed. Worker thread.
void gf_refreshCounts();
