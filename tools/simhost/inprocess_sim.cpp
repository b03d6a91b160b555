// The in-process transport: every call goes straight into the world under its lock, and the
// messages wait in the session's outbox until the client's dispatch takes them.
#include "tools/simhost/inprocess_sim.h"

#include "tools/simhost/sim_calls.h"

#include <cmath>
#include <mutex>

namespace simhost {

// Keeps one simulated world inside the calling process and lets clients and a test take turns on
// it under a single mutex. The connector opens a session and wraps it in a transport that shares
// ownership of the world, so the world outlives the InProcessSim object while a transport is left.
// A call sent through a transport is handled at once, but its answers stay queued until that
// transport receives. Simulated time moves on only when the step methods run.
struct InProcessSim::Shared {
    mutable std::mutex mutex;
    SimWorld world;
};

namespace {

class InProcessTransport final : public simconnect::Transport {
public:
    InProcessTransport(std::shared_ptr<InProcessSim::Shared> shared, std::uint32_t session)
        : shared_(std::move(shared)), session_(session) {}
    ~InProcessTransport() override { close(); }

    bool send(simconnect::Call& call) override {
        std::lock_guard lock(shared_->mutex);
        if (closed_ || ended_) return false;
        // Numbered under the lock and before the call is handled, because an exception queued by
        // the handler quotes this id. The first call gets 1.
        call.packetId = ++lastPacketId_;
        gf_handleCall(shared_->world, session_, call);
        return true;
    }

    std::uint32_t lastSentPacketId() const override { return lastPacketId_; }

    bool receive(std::vector<simconnect::Recv>& out) override {
        std::lock_guard lock(shared_->mutex);
        if (closed_ || ended_) return false;
        std::vector<simconnect::Recv> messages = gf_takeMessages(shared_->world, session_, ended_);
        for (auto& message : messages) out.push_back(std::move(message));
        // The last batch of an ended session still returns true, so the caller gets to read it;
        // the next receive stops at the check above and returns false.
        return !ended_ || !messages.empty();
    }

    void close() override {
        std::lock_guard lock(shared_->mutex);
        // The destructor calls close as well, so this check keeps the session from being closed
        // twice.
        if (closed_) return;
        closed_ = true;
        gf_closeSession(shared_->world, session_);
    }

private:
    std::shared_ptr<InProcessSim::Shared> shared_;
    std::uint32_t session_;
    bool closed_ = false;
    bool ended_ = false;
    std::uint32_t lastPacketId_ = 0;
};

}  // namespace

InProcessSim::InProcessSim(Scenario scenario, std::ostream* trace) : shared_(std::make_shared<Shared>()) {
    gf_initWorld(shared_->world, std::move(scenario), trace);
}

simconnect::Connector InProcessSim::connector() const {
    // The lambda copies the pointer instead of capturing this, so a connector may be used after
    // the InProcessSim is gone.
    std::shared_ptr<Shared> shared = shared_;
    return [shared](std::string_view name, const simconnect::OpenCancelled&) -> std::unique_ptr<simconnect::Transport> {
        std::lock_guard lock(shared->mutex);
        const auto session = gf_openSession(shared->world, name);
        if (!session) return nullptr;
        return std::make_unique<InProcessTransport>(shared, *session);
    };
}

void InProcessSim::stepFrames(int frames) {
    std::lock_guard lock(shared_->mutex);
    for (int i = 0; i < frames; ++i) gf_stepFrame(shared_->world);
}

// Rounding to the nearest frame means that less than half a frame steps nothing.
void InProcessSim::stepSeconds(double seconds) { stepFrames(static_cast<int>(std::lround(seconds * framesPerSecond))); }

void InProcessSim::inspect(const std::function<void(SimWorld&)>& look) const {
    std::lock_guard lock(shared_->mutex);
    look(shared_->world);
}

Summary InProcessSim::summary() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->world.summary;
}

void InProcessSim::finish() {
    std::lock_guard lock(shared_->mutex);
    gf_finishWorld(shared_->world);
}

}  // namespace simhost
