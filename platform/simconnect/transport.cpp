// The process-wide connector that `Open` uses.
#include "platform/simconnect/transport.h"

#include "platform/simconnect/tcp_transport.h"

#include <mutex>

namespace simconnect {

namespace {

// Keeps the chosen connector in one mutex-guarded variable and falls back to loopback TCP while it
// is empty.
std::mutex connectorMutex;
Connector currentConnector;  // empty: the default

std::unique_ptr<Transport> lf_defaultConnect(std::string_view applicationName, const OpenCancelled& cancelled) {
    return gf_openTcpTransport(gf_simhostPort(), applicationName, cancelled);
}

}  // namespace

void gf_setConnector(Connector connector) {
    std::lock_guard lock(connectorMutex);
    currentConnector = std::move(connector);
}

void gf_resetConnector() { gf_setConnector(nullptr); }

// Returns a copy, so the caller connects without holding the lock and a later gf_setConnector does
// not disturb that attempt.
Connector gf_currentConnector() {
    std::lock_guard lock(connectorMutex);
    if (currentConnector) return currentConnector;
    return lf_defaultConnect;
}

}  // namespace simconnect
