// The UDP readers of RealTraffic's traffic and weather datagrams, as the run control sees them.
#pragma once

// Sets both readers' stop flags; each ends its receive loop on its own.
void gf_stopReaders();
// Stop flags false, datagram counts 0, lamps back to "stopped", QNH copies to 1013.
void gf_resetReaders();
