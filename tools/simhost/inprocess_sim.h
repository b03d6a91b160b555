// The stand-in's world linked into a test: a connector for the client layer whose transports
// call the world directly, and a clock the test steps. Nothing runs by itself: frames, seconds
// and scripted events happen only inside step calls.
#pragma once

#include "platform/simconnect/transport.h"
#include "tools/simhost/sim_world.h"

#include <functional>
#include <memory>
#include <ostream>

namespace simhost {

class InProcessSim {
public:
    explicit InProcessSim(Scenario scenario = {}, std::ostream* trace = nullptr);

    // For simconnect::gf_setConnector; the transports keep the world alive.
    simconnect::Connector connector() const;

    void stepFrames(int frames);
    void stepSeconds(double seconds);  // rounded to whole frames

    // Runs `look` on the world under its lock.
    void inspect(const std::function<void(SimWorld&)>& look) const;
    Summary summary() const;
    void finish();  // the summary into the trace

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace simhost
