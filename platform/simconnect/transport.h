// The transport under a simulator connection, and the process-wide choice of how `Open`
// reaches a simulator (loopback TCP by default; tests put an in-process simulator in its place).
#pragma once

#include "platform/simconnect/call.h"
#include "platform/simconnect/recv.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace simconnect {

// One open link to a simulator. The connection calls it under its own lock, one call at a time.
// No operation waits on the simulator longer than one frame.
class Transport {
public:
    virtual ~Transport() = default;
    // Numbers the call as the simulator will know it (call.packetId) and hands it over (it may
    // wait in a batch); false when the call did not go, as when the link is gone.
    virtual bool send(Call& call) = 0;
    // Sends what is batched and appends what has arrived, in order (a bounded amount per call;
    // the rest waits for the next); false once the link is gone and nothing more will come
    // (messages appended by this call still count).
    virtual bool receive(std::vector<Recv>& out) = 0;
    virtual void close() = 0;
    // The number `send` gave the last call; 0 before the first.
    virtual std::uint32_t lastSentPacketId() const = 0;
    // Why the link was given up, when this side gave it up (a simulator that does not keep
    // up); empty while it is up or when the simulator closed it.
    virtual std::string failure() const { return {}; }
};

// Asked while a connection is being made; true gives the attempt up at once.
using OpenCancelled = std::function<bool()>;

// Opens a transport for the application name; null when no simulator answers or `cancelled`
// says so (an empty one never does).
using Connector =
    std::function<std::unique_ptr<Transport>(std::string_view applicationName, const OpenCancelled& cancelled)>;

// The connector `Open` uses. Reset returns to the default: TCP to 127.0.0.1 on the port of
// $TARNWICK_SIMHOST_PORT, else the default port.
void gf_setConnector(Connector connector);
void gf_resetConnector();
Connector gf_currentConnector();

}  // namespace simconnect
