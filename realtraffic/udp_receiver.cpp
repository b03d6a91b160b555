// The UDP readers as the run control sees them.
#include "realtraffic/udp_receiver.h"

// No reader has been started yet: nothing to stop, nothing to reset.
void gf_stopReaders() {}
void gf_resetReaders() {}
