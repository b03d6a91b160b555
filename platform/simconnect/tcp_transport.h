// The loopback TCP transport to the simulator stand-in.
#pragma once

#include "platform/simconnect/transport.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace simconnect {

// Connects and greets the stand-in without blocking; null when nobody listens, the stand-in
// refuses (its simulator has not started), it does not answer within the opening time (3 s),
// or `cancelled` (asked every few milliseconds; may be empty) says so.
std::unique_ptr<Transport> gf_openTcpTransport(std::uint16_t port, std::string_view applicationName,
                                               const OpenCancelled& cancelled = {});

// The port from $TARNWICK_SIMHOST_PORT when it holds a valid port number, else the default.
std::uint16_t gf_simhostPort();

}  // namespace simconnect
