// End to end: the connection thread against tarnwick-simhost as its own process over TCP.
// An object is created, moved and removed while the user aircraft is followed, and the link
// outlives the stand-in's going away; the stand-in's trace shows it all.
#include "link_fixture.h"

#include "platform/process/child_process.h"
#include "platform/simconnect/tcp_transport.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace link_testing;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string simhostProgram() {
    if (const char* path = std::getenv("TARNWICK_SIMHOST_BIN")) return path;
    return (fs::current_path() / ".." / "tools" / "simhost" / "tarnwick-simhost").string();
}

// Real waits: polls every 5 ms for up to 10 s.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class SimhostEndToEndTest : public LinkTest {
protected:
    std::mutex postedMutex;
    std::vector<SimMessage> received;

    std::optional<SimMessage> postedOf(SimMessageType type) {
        std::lock_guard lock(postedMutex);
        for (const auto& m : received)
            if (m.type == type) return m;
        return std::nullopt;
    }
};

TEST_F(SimhostEndToEndTest, CreatesMovesAndRemovesAnObjectOverTcpAndOutlivesTheStandIn) {
    gf_setSimMessagePoster([this](const SimMessage& m) {
        std::lock_guard lock(postedMutex);
        received.push_back(m);
    });
    const fs::path dir = folder_.path();
    std::ofstream(dir / "scenario.json") << R"({"title": "E2E User", "tailNumberLimit": 6,
        "parked": {"lat": 47.4581, "lon": 8.5555, "headingDeg": 160}})";
    const fs::path portFile = dir / "port", tracePath = dir / "trace.jsonl";
    auto child = platform::gf_startProcess(simhostProgram(),
                                           {"--port", "0", "--port-file", portFile.string(), "--scenario",
                                            (dir / "scenario.json").string(), "--trace", tracePath.string(),
                                            "--duration", "60"},
                                           (dir / "out.txt").string());
    ASSERT_TRUE(child) << simhostProgram();
    ASSERT_TRUE(waitFor([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; }));
    const auto port = static_cast<std::uint16_t>(std::stoi(ScratchFolder::read(portFile)));
    simconnect::gf_setConnector([port](std::string_view name) { return simconnect::gf_openTcpTransport(port, name); });

    gf_initSimLink(5);
    gf_startSimClient();
    ASSERT_TRUE(waitFor([] { return simLinkDisplay.simConnected.load() && simRunning.load(); }));
    UserAircraftState state;
    ASSERT_TRUE(waitFor([&] {
        gf_requestUserPosition(state);
        return gf_userPositionKnown(state) && userObjectId.load() != 0;
    }));
    EXPECT_NEAR(state.latitude, 47.4581, 1e-6);

    // The tail number comes back cut to six characters and is still bound.
    gf_queueAiCreation(creation(0x4B1234, "SWR123X"));
    ASSERT_TRUE(waitFor([&] {
        requestAircraftInRange();
        return postedOf(SimMessageType::liveCreated).has_value();
    }));
    const std::uint32_t object = postedOf(SimMessageType::liveCreated)->objectId;
    EXPECT_GT(object, userObjectId.load());

    for (int i = 0; i < 40; ++i) {  // about a second and a half of moves
        swapInPositions({positionFor(object, 47.47 + i * 0.0001)});
        std::this_thread::sleep_for(std::chrono::milliseconds(35));
    }
    gf_queueRemoval(object);
    ASSERT_TRUE(waitFor([&] { return postedOf(SimMessageType::objectRemoved).has_value(); }));
    EXPECT_EQ(postedOf(SimMessageType::objectRemoved)->objectId, object);

    // The stand-in goes away: nothing crashes, the thread keeps going until it is stopped.
    platform::gf_stopProcess(*child, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(stopRequest.stop.load());
    gf_requestUserPosition(state);  // a request on the lost link ends the run for a restart
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simConnectError);
    gf_requestSimClientStop();
    EXPECT_TRUE(gf_waitForSimClientEnd(std::chrono::seconds(5)));

    bool created = false, moved = false, removed = false;
    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);) {
        const auto json = nlohmann::json::parse(line);
        const std::string type = json.at("type");
        if (type == "created" && json.at("object") == object && json.at("atcId") == "SWR123") created = true;
        if (type == "pose" && json.at("object") == object && json.at("lat").get<double>() > 47.4705) moved = true;
        if (type == "removed" && json.at("object") == object) removed = true;
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(removed);
}

}  // namespace
