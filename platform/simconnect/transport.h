// The transport under a simulator connection, and the process-wide choice of how `Open`
// reaches a simulator (loopback TCP by default; tests put an in-process simulator in its place).
#pragma once

#include "platform/simconnect/call.h"
#include "platform/simconnect/recv.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace simconnect {

// One open link to a simulator. The connection calls it under its own lock, one call at a time.
class Transport {
public:
    virtual ~Transport() = default;
    // Hands one call to the simulator (it may wait in a batch); false when the link is gone.
    virtual bool send(const Call& call) = 0;
    // Sends what is batched and appends every message that has arrived, in order; false once the
    // link is gone and nothing more will come (messages appended by this call still count).
    virtual bool receive(std::vector<Recv>& out) = 0;
    virtual void close() = 0;
};

// Opens a transport for the application name; null when no simulator answers.
using Connector = std::function<std::unique_ptr<Transport>(std::string_view applicationName)>;

// The connector `Open` uses. Reset returns to the default: TCP to 127.0.0.1 on the port of
// $TARNWICK_SIMHOST_PORT, else the default port.
void gf_setConnector(Connector connector);
void gf_resetConnector();
Connector gf_currentConnector();

}  // namespace simconnect
