// End to end: the traffic engine ticking in real time against tarnwick-simhost as its own process
// over TCP, through the connection thread: a scripted aircraft is created, flies and is removed.
#include "foundation/shell_state/window_display.h"
#include "foundation/tick_counter.h"
#include "platform/process/child_process.h"
#include "platform/simconnect/tcp_transport.h"
#include "support/tool_program.h"
#include "support/wait_until.h"
#include "traffic/aircraft_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace engine_testing;
namespace fs = std::filesystem;

constexpr auto standInWait = std::chrono::seconds(10);

struct TraceSummary {
    std::vector<std::uint32_t> created;
    std::vector<std::uint32_t> removed;
    std::vector<double> longitudes;  // of the created object's poses
};

TraceSummary lf_readTrace(const fs::path& path) {
    TraceSummary summary;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded()) continue;
        const std::string type = json.value("type", "");
        if (type == "created") summary.created.push_back(json.value("object", 0u));
        if (type == "removed") summary.removed.push_back(json.value("object", 0u));
        if (type == "pose" && !json.value("user", true)) summary.longitudes.push_back(json.value("lon", 0.0));
    }
    return summary;
}

class SimhostEngineTest : public EngineUnitTest {
protected:
    ~SimhostEngineTest() override {
        gf_requestSimClientStop();
        gf_waitForSimClientEnd(std::chrono::seconds(5));
        simconnect::gf_resetConnector();
        gf_setSimMessagePoster(nullptr);
        if (child_) platform::gf_stopProcess(*child_, 2000);
    }

    fs::path tracePath() const { return folder_.path() / "trace.jsonl"; }

    // The stand-in with the user parked at the test stand, and the link connected to it.
    void connectToStandIn() {
        const fs::path dir = folder_.path();
        std::ofstream(dir / "scenario.json")
            << fmt::format(R"({{"firstAiObjectId": 1000, "parked": {{"lat": {}, "lon": {}, "headingDeg": 90}}}})",
                           userStand.lat, userStand.lon);
        const fs::path portFile = dir / "port";
        child_ = platform::gf_startProcess(
            testing_support::toolProgram("TARNWICK_SIMHOST_BIN", "../tools/simhost/tarnwick-simhost"),
            {"--port", "0", "--port-file", portFile.string(), "--scenario", (dir / "scenario.json").string(), "--trace",
             tracePath().string(), "--duration", "60"},
            (dir / "out.txt").string());
        ASSERT_TRUE(child_);
        ASSERT_TRUE(testing_support::waitUntil([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; },
                                               standInWait));
        const auto port = static_cast<std::uint16_t>(std::stoi(testing_support::readFile(portFile)));
        simconnect::gf_setConnector([port](std::string_view name, const simconnect::OpenCancelled& cancelled) {
            return simconnect::gf_openTcpTransport(port, name, cancelled);
        });
        gf_installTrafficHooks();
        gf_initSimLink(5);
        gf_startSimClient();
        ASSERT_TRUE(testing_support::waitUntil([] { return mainWindow.simConnected.load() && simRunning.load(); },
                                               standInWait));
    }

    // Lets the last removals reach the stand-in, stops both and reads what the stand-in saw.
    TraceSummary finish() {
        for (int i = 0; i < 100; ++i) {
            gf_runTrafficTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        gf_requestSimClientStop();
        EXPECT_TRUE(gf_waitForSimClientEnd(std::chrono::seconds(5)));
        platform::gf_stopProcess(*child_, 2000);
        child_.reset();
        return lf_readTrace(tracePath());
    }

    std::optional<platform::ChildProcess> child_;
};

// Eastward at 300 kt from a point north of the user: a report every 200 ticks (2 s of track),
// each due 5 s after it is queued.
struct EastboundReports {
    LatLon at;
    double stamp = 1766318400.0;

    void queue() {
        TrafficRecord r;
        r.hexid = 4736262;
        r.recordTime = stamp += 2.0;
        r.identity.callsign = "KLM1234";
        r.identity.ids.modelId = gf_internModel("B738");
        r.position = pointAt(at, 5000.0, 300.0, gf_trafficTickNow() + 500);
        std::lock_guard lock(trafficRecordMutex);
        incomingRecordQueue.push_back(r);
        at = metresFrom(at, 90.0, 300.0 * 1852.0 / 3600.0 * 2.0);
    }
};

// Runs the engine in real time, four reports in all, until the aircraft is going or gone; each tick
// may change the scene first.
bool lf_flyUntilRemoved(
    EastboundReports& reports, const std::function<void()>& beforeTick = [] {}) {
    simLinkFailed.store(false);
    auto next = std::chrono::steady_clock::now();
    const auto deadline = next + std::chrono::seconds(30);
    for (int tick = 0; std::chrono::steady_clock::now() < deadline; ++tick) {
        if (tick % 200 == 0 && tick <= 600) reports.queue();
        beforeTick();
        gf_runTrafficTick();
        const LiveAircraft* ac = gf_findLiveAc(4736262);
        if (tick > 400 && (ac == nullptr || ac->simState == SimState::removingfromsim)) return true;
        next += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(next);
    }
    return false;
}

TEST_F(SimhostEngineTest, ScriptedAircraftIsCreatedFliesAndIsRemovedOverTcp) {
    ASSERT_NO_FATAL_FAILURE(connectToStandIn());
    // 1.8 NM north of the user with a RANGE of 2 NM: when its reports stop it is removed at once.
    settings::RANGE.value = 2;
    EastboundReports reports{metresFrom(userStand, 0.0, 1.8 * 1852.0)};
    ASSERT_TRUE(lf_flyUntilRemoved(reports));
    const TraceSummary trace = finish();
    ASSERT_EQ(trace.created.size(), 1u);
    EXPECT_GE(trace.created[0], 1000u);
    EXPECT_EQ(trace.removed, trace.created);
    ASSERT_GE(trace.longitudes.size(), 2u);
    EXPECT_GT(trace.longitudes.back(), trace.longitudes.front()) << "it flew east";
}

// The automatic range shrinks the range while creations are on their way: the object of one taken
// in farther out must still be bound, so that it can be taken away again.
TEST_F(SimhostEngineTest, ObjectCreatedBeyondARangeThatShrankIsBoundAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(connectToStandIn());
    settings::RANGE.value = 6;
    EastboundReports reports{metresFrom(userStand, 0.0, 4.0 * 1852.0)};
    ASSERT_TRUE(lf_flyUntilRemoved(reports, [] {
        const LiveAircraft* ac = gf_findLiveAc(4736262);
        if (ac != nullptr && ac->simState == SimState::adding2sim) settings::RANGE.value = 2;
    })) << "its object was never bound";
    const TraceSummary trace = finish();
    ASSERT_EQ(trace.created.size(), 1u);
    EXPECT_EQ(trace.removed, trace.created) << "the object stays in the simulator, owned by nobody";
}

}  // namespace
