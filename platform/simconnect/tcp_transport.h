// The loopback TCP transport to the simulator stand-in.
#pragma once

#include "platform/simconnect/transport.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace simconnect {

// Connects and greets the stand-in; null when nobody listens, the stand-in refuses (its
// simulator has not started), or it does not answer within the handshake time.
std::unique_ptr<Transport> gf_openTcpTransport(std::uint16_t port, std::string_view applicationName);

// The port from $TARNWICK_SIMHOST_PORT when it holds a valid port number, else the default.
std::uint16_t gf_simhostPort();

}  // namespace simconnect
