// The closing request of the application shell; the stop request and the run's flags it files
// into are shared with every library (foundation/shell_state/stop_request.h).
#pragma once

#include "foundation/shell_state/stop_request.h"

// The closing request (window closed, production finished, start given up): marks the program
// closing, closes RealTraffic's sockets so that a worker waiting for RealTraffic wakes, and stops
// the run with "USER CLOSED SIM" unless a reason is set already. The delay stays.
void gf_requestClose();
