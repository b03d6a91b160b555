// The closing request.
#include "app/run_control.h"

#include "realtraffic/tcp_server.h"

void gf_requestClose() {
    // Set before the sockets close, so that a worker woken by the closing already finds it true.
    programClosing.store(true);
    closeServer();
    std::lock_guard lock(stopRequest.mutex);
    stopRequest.stop.store(true);
    if (stopRequest.reason == exit_reason::notYetSet) stopRequest.reason = exit_reason::userClosedSim;
}
