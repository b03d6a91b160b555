// The SimClient connection thread.
#include "simlink/connection_thread.h"

// No connection thread has been started: nothing to stop or wait for, no link state to reset.
void gf_requestSimClientStop() {}
bool gf_waitForSimClientEnd(std::chrono::milliseconds) { return true; }
void gf_resetSimLink() {}
