// Test helper: an in-process stand-in installed as the client layer's connector, with the
// messages of each dispatch collected and the trace kept in memory.
#pragma once

#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/transport.h"
#include "tools/simhost/inprocess_sim.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace simhost_test {

// Links a test to a simulator that runs in the same process: the constructor installs its
// connector, open() connects, and dispatch() gathers through this callback what is waiting. The
// context pointer must be the vector that dispatch() passes. Trace lines pile up in a string
// stream that traceOf() parses again on each call.
inline void collect(const simconnect::Recv& message, void* context) {
    static_cast<std::vector<simconnect::Recv>*>(context)->push_back(message);
}

class SimhostClient {
public:
    explicit SimhostClient(simhost::Scenario scenario = {}) : sim(std::move(scenario), &trace) {
        simconnect::gf_setConnector(sim.connector());
    }
    // The handle is closed while the connector and sim still exist; members are destroyed only
    // after this body.
    ~SimhostClient() {
        if (handle) simconnect::Close(handle);
        simconnect::gf_resetConnector();
    }
    // A copy's destructor would reset the connector while the first client still uses it.
    SimhostClient(const SimhostClient&) = delete;
    SimhostClient& operator=(const SimhostClient&) = delete;

    // Opens and takes the OPEN message.
    bool open() {
        if (!simconnect::gf_succeeded(simconnect::Open(handle, "Tarnwick_P3D"))) return false;
        dispatch();
        return true;
    }

    std::vector<simconnect::Recv> dispatch() {
        std::vector<simconnect::Recv> got;
        simconnect::CallDispatch(handle, collect, &got);
        return got;
    }

    // Takes every waiting message and drops those of other kinds, so they cannot be fetched later.
    std::vector<simconnect::Recv> dispatchOf(simconnect::RecvId id) {
        std::vector<simconnect::Recv> got = dispatch();
        std::erase_if(got, [id](const simconnect::Recv& m) { return m.id != id; });
        return got;
    }

    std::vector<nlohmann::json> traceOf(const std::string& type) const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            auto parsed = nlohmann::json::parse(line);
            if (parsed.at("type") == type) lines.push_back(std::move(parsed));
        }
        return lines;
    }

    // Must stay declared before sim, which holds its address: it is built first and destroyed
    // last.
    std::ostringstream trace;
    simhost::InProcessSim sim;
    simconnect::Handle handle;
};

}  // namespace simhost_test
