// Test helpers for the simulator link: the stand-in linked in with every call journaled, the
// connection thread run on the test's own thread with a virtual clock that runs a script of
// steps at each of its sleeps, the posted SimMessages collected, and fresh link state.
#pragma once

#include "foundation/folders.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/transport.h"
#include "simlink/command_queues.h"
#include "simlink/connection_thread.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "tools/simhost/inprocess_sim.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

namespace link_testing {

struct Journal {
    std::mutex mutex;
    std::vector<simconnect::Call> calls;
    // A call this says yes to is recorded but refused, as a failing call would be.
    std::function<bool(const simconnect::Call&)> refuse;

    std::vector<simconnect::Call> of(simconnect::CallKind kind) {
        std::lock_guard lock(mutex);
        std::vector<simconnect::Call> found;
        for (const auto& call : calls)
            if (call.kind == kind) found.push_back(call);
        return found;
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Passes every call on to the stand-in, unless the journal refuses it, and keeps a copy.
class RecordingTransport final : public simconnect::Transport {
public:
    RecordingTransport(std::unique_ptr<simconnect::Transport> inner, std::shared_ptr<Journal> journal)
        : inner_(std::move(inner)), journal_(std::move(journal)) {}
    bool send(simconnect::Call& call) override {
        std::unique_lock lock(journal_->mutex);
        const bool refused = journal_->refuse && journal_->refuse(call);
        lock.unlock();
        const bool sent = !refused && inner_->send(call);
        lock.lock();
        journal_->calls.push_back(call);
        return sent;
    }
    bool receive(std::vector<simconnect::Recv>& out) override { return inner_->receive(out); }
    void close() override { inner_->close(); }
    std::uint32_t lastSentPacketId() const override { return inner_->lastSentPacketId(); }
    std::string failure() const override { return inner_->failure(); }

private:
    std::unique_ptr<simconnect::Transport> inner_;
    std::shared_ptr<Journal> journal_;
};

// Connects through `inner` and records every call in the journal.
inline simconnect::Connector recordingConnector(simconnect::Connector inner, std::shared_ptr<Journal> journal) {
    return [inner = std::move(inner), journal = std::move(journal)](
               std::string_view name,
               const simconnect::OpenCancelled& cancelled) -> std::unique_ptr<simconnect::Transport> {
        auto transport = inner(name, cancelled);
        if (!transport) return nullptr;
        return std::make_unique<RecordingTransport>(std::move(transport), journal);
    };
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

class LinkTest : public ::testing::Test {
protected:
    using Step = std::function<bool()>;
    using TimePoint = std::chrono::steady_clock::time_point;

    LinkTest() {
        gf_resetDataFolder();
        std::filesystem::create_directories(gf_dataFolder());
        gf_resetSettings();
        gf_resetRunControl();
        gf_resetMessageLine();
        gf_resetSimLink();
        useTrafficClock.store(false);
        gf_setUserStandNameSource(nullptr);
        gf_setSimMessagePoster([this](const SimMessage& message) { posted.push_back(message); });
    }
    ~LinkTest() override {
        simconnect::gf_resetConnector();
        gf_setSimMessagePoster(nullptr);
        gf_setUserStandNameSource(nullptr);
        gf_resetSimLink();
        gf_resetRunControl();
        gf_resetMessageLine();
        gf_resetSettings();
        useTrafficClock.store(false);
        gf_resetDataFolder();
    }

    // The stand-in that Open reaches from now on.
    void makeSim(simhost::Scenario scenario = {}) {
        sim.emplace(std::move(scenario), &trace);
        simconnect::gf_setConnector(recordingConnector(sim->connector(), journal));
    }

    // Runs the connection thread here until the script is done (then its stop is requested),
    // or until it ends by itself. Each sleep of the thread advances the virtual clock and runs
    // the current step; a step that returns true hands over to the next.
    void run(std::vector<Step> steps, int sleepLimit = 200000) {
        std::stop_source stop;
        std::size_t next = 0;
        int sleeps = 0;
        scriptDone = steps.empty();
        const WaitClock clock{[this] { return now; },
                              [&](TimePoint until) {
                                  if (until > now) now = until;
                                  if (++sleeps > sleepLimit) {
                                      ADD_FAILURE() << "script stuck at step " << next;
                                      stop.request_stop();
                                      stopRequest.stop.store(true);
                                      return;
                                  }
                                  if (next < steps.size() && steps[next]()) ++next;
                                  if (next == steps.size()) {
                                      scriptDone = true;
                                      stop.request_stop();
                                  }
                              }};
        gf_simClientThread(stop.get_token(), clock);
    }

    // Steps for scripts.
    Step frames(int count) {
        return [this, count] {
            sim->stepFrames(count);
            return true;
        };
    }
    Step act(std::function<void()> action) {
        return [action] {
            action();
            return true;
        };
    }
    Step until(std::function<bool()> condition) { return condition; }
    Step connected() {
        return [] { return mainWindow.simConnected.load(); };
    }
    // One dispatch pass goes by.
    Step pass() {
        return [] { return true; };
    }

    std::vector<nlohmann::json> traceOf(const std::string& type) const {
        std::vector<nlohmann::json> found;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            auto parsed = nlohmann::json::parse(line);
            if (parsed.at("type") == type) found.push_back(std::move(parsed));
        }
        return found;
    }

    std::vector<std::string> logLines() const { return lines(folder_.logBody()); }

    static std::string shownError() {
        std::lock_guard lock(messageLine.mutex);
        return messageLine.line.error;
    }
    static std::string shownNotice() {
        std::lock_guard lock(messageLine.mutex);
        return messageLine.line.notice;
    }

    ScratchFolder folder_;
    std::ostringstream trace;
    std::optional<simhost::InProcessSim> sim;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::vector<SimMessage> posted;
    TimePoint now{};
    bool scriptDone = false;

private:
    const testing_support::ScopedEnv appData_{"TARNWICK_APPDATA", (folder_.path() / "roaming").string()};
};

inline AddRequest creation(std::uint32_t id, std::string callsign, std::string_view title = "Demo Livery") {
    AddRequest request;
    request.id = id;
    request.callsign = std::move(callsign);
    request.liveryTitle = title;
    request.initialPosition = {47.46, 8.56, 1500.0, 0.0, 0.0, 90.0, 0, 0};
    return request;
}

inline PositionCommand positionFor(std::uint32_t objectId, double latitude) {
    PositionCommand command;
    command.objectId = objectId;
    command.position.latitude = latitude;
    command.position.longitude = 8.56;
    command.position.altitude = 2000.0;
    return command;
}

// Puts commands on the traffic side and swaps them to the simulator side.
inline void swapInPositions(const std::vector<PositionCommand>& commands) {
    std::lock_guard lock(simCommandMutex);
    *simCommandQueues.trafficSide = commands;
    gf_swapPositionSides(simCommandQueues);
}

// Asks the stand-in for every aircraft in range, as the traffic tick does.
inline bool requestAircraftInRange() {
    return gf_simRequest([](const simconnect::Handle& handle) {
        return simconnect::RequestDataOnSimObjectType(handle, 101, 404, 50000, simconnect::ObjectType::Aircraft);
    });
}

}  // namespace link_testing
