// End to end: the connection thread against tarnwick-simhost as its own process over TCP.
// The user aircraft flies a path and is followed; an object is created, moved, configured
// (lights, gear, flaps, throttle, engines) and removed, and the link outlives the stand-in's
// going away; the stand-in's trace shows it all.
#include "foundation/shell_state/window_display.h"
#include "link_fixture.h"
#include "platform/process/child_process.h"
#include "platform/simconnect/tcp_transport.h"
#include "simlink/sim_ids.h"
#include "support/tool_program.h"
#include "support/wait_until.h"
#include "tools/simhost/sim_object.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace link_testing;
namespace fs = std::filesystem;
using testing_support::waitUntil;

// Real waits, on another process: generous, as only a failing test waits this long.
constexpr std::chrono::milliseconds standInWait = std::chrono::seconds(10);

class SimhostEndToEndTest : public LinkTest {
protected:
    std::mutex postedMutex;
    std::vector<SimMessage> received;

    // The last pose line of the object in the trace written so far.
    static std::optional<nlohmann::json> lastPoseOf(const fs::path& tracePath, std::uint32_t object) {
        std::optional<nlohmann::json> pose;
        std::ifstream trace(tracePath);
        for (std::string line; std::getline(trace, line);) {
            const auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_discarded()) continue;  // a line still being written
            if (json.value("type", "") == "pose" && json.value("object", 0u) == object) pose = json;
        }
        return pose;
    }

    std::optional<SimMessage> postedOf(SimMessageType type) {
        std::lock_guard lock(postedMutex);
        for (const auto& m : received)
            if (m.type == type) return m;
        return std::nullopt;
    }
};

TEST_F(SimhostEndToEndTest, FollowsTheUserAndCreatesMovesConfiguresAndRemovesAnObjectOverTcp) {
    gf_setSimMessagePoster([this](const SimMessage& m) {
        std::lock_guard lock(postedMutex);
        received.push_back(m);
    });
    const fs::path dir = folder_.path();
    // Northbound at about 110 kt: the user moves between two requests a second apart.
    std::ofstream(dir / "scenario.json") << R"({"title": "E2E User",
        "path": [{"t": 0, "lat": 47.4581, "lon": 8.5555, "altitudeFt": 3000, "headingDeg": 0},
                 {"t": 600, "lat": 47.7581, "lon": 8.5555, "altitudeFt": 3000, "headingDeg": 0}]})";
    const fs::path portFile = dir / "port", tracePath = dir / "trace.jsonl";
    const std::string simhostProgram =
        testing_support::toolProgram("TARNWICK_SIMHOST_BIN", "../tools/simhost/tarnwick-simhost");
    auto child =
        platform::gf_startProcess(simhostProgram,
                                  {"--port", "0", "--port-file", portFile.string(), "--scenario",
                                   (dir / "scenario.json").string(), "--trace", tracePath.string(), "--duration", "60"},
                                  (dir / "out.txt").string());
    ASSERT_TRUE(child) << simhostProgram;
    ASSERT_TRUE(waitUntil([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; }, standInWait));
    const auto port = static_cast<std::uint16_t>(std::stoi(ScratchFolder::read(portFile)));
    simconnect::gf_setConnector([port](std::string_view name, const simconnect::OpenCancelled& cancelled) {
        return simconnect::gf_openTcpTransport(port, name, cancelled);
    });

    gf_initSimLink(5);
    gf_startSimClient();
    ASSERT_TRUE(waitUntil([] { return mainWindow.simConnected.load() && simRunning.load(); }, standInWait));
    UserAircraftState state;
    ASSERT_TRUE(waitUntil(
        [&] {
            gf_requestUserPosition(state);
            return gf_userPositionKnown(state) && userObjectId.load() != 0;
        },
        standInWait));
    EXPECT_NEAR(state.latitude, 47.4581, 0.01);
    const UserAircraftState first = state;
    ASSERT_TRUE(waitUntil(
        [&] {
            gf_requestUserPosition(state);
            return state.latitude > first.latitude + 0.0005;
        },
        standInWait))
        << "the user aircraft's position did not follow its path";
    EXPECT_NEAR(state.longitude, 8.5555, 1e-6);
    EXPECT_NEAR(state.altitude, 3000.0, 1.0);
    EXPECT_GT(state.groundSpeed, 100.0);
    EXPECT_FALSE(stopRequest.stop.load()) << "a flying user is no jump";

    // The tail number comes back cut to the simulator's twelve characters and is still bound.
    gf_queueAiCreation(creation(0x4B1234, "SWR123X-TWK-E2E"));
    ASSERT_TRUE(waitUntil(
        [&] {
            requestAircraftInRange();
            return postedOf(SimMessageType::liveCreated).has_value();
        },
        standInWait));
    const std::uint32_t object = postedOf(SimMessageType::liveCreated)->objectId;
    EXPECT_GT(object, userObjectId.load());

    for (int i = 0; i < 40; ++i) {  // about a second and a half of moves
        swapInPositions({positionFor(object, 47.47 + i * 0.0001)});
        std::this_thread::sleep_for(std::chrono::milliseconds(35));
    }
    // Configured through the queues as the traffic engine does it.
    gf_queueLights(object, LightSet{1, 1, 1, 0, 1, 0, 0});
    gf_queueEvent(object, sim_id::gearSet, 0);
    gf_queueEvent(object, sim_id::flapsSet, 8192);
    gf_queueEvent(object, sim_id::throttleSet, 16383);
    gf_queueEngineStart(object);
    std::optional<nlohmann::json> pose;
    ASSERT_TRUE(waitUntil(
        [&] {
            pose = lastPoseOf(tracePath, object);
            return pose && pose->at("engines").get<bool>() && !pose->at("gearDown").get<bool>();
        },
        standInWait))
        << "the object's configuration never showed in the trace";
    EXPECT_EQ(pose->at("lights").get<std::int64_t>(),
              simhost::lightNav | simhost::lightBeacon | simhost::lightLanding | simhost::lightStrobe);
    EXPECT_NEAR(pose->at("flapsPct").get<double>(), 50.0, 0.1);
    EXPECT_NEAR(pose->at("throttlePct").at(0).get<double>(), 100.0, 0.01);
    EXPECT_TRUE(pose->at("released").get<bool>());
    EXPECT_EQ(pose->at("frozen"), nlohmann::json::array({true, true, true}));

    gf_queueRemoval(object);
    ASSERT_TRUE(waitUntil([&] { return postedOf(SimMessageType::objectRemoved).has_value(); }, standInWait));
    EXPECT_EQ(postedOf(SimMessageType::objectRemoved)->objectId, object);

    // The stand-in goes away: nothing crashes, and the lost link ends the run for a restart
    // without waiting for a request that finds it gone.
    platform::gf_stopProcess(*child, 5000);
    ASSERT_TRUE(waitUntil([] { return stopRequest.stop.load(); }, standInWait)) << "the lost link went unnoticed";
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simConnectError);
    EXPECT_TRUE(simLinkFailed.load());
    gf_requestSimClientStop();
    EXPECT_TRUE(gf_waitForSimClientEnd(std::chrono::seconds(5)));

    bool created = false, moved = false, removed = false;
    std::vector<std::string> events;
    std::vector<double> userLatitudes;
    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);) {
        const auto json = nlohmann::json::parse(line);
        const std::string type = json.at("type");
        if (type == "created" && json.at("object") == object && json.at("atcId") == "SWR123X-TWK-") created = true;
        if (type == "pose" && json.at("object") == object && json.at("lat").get<double>() > 47.4705) moved = true;
        if (type == "removed" && json.at("object") == object) removed = true;
        if (type == "clientEvent" && json.at("object") == object) events.push_back(json.at("event"));
        if (type == "pose" && json.at("user").get<bool>()) userLatitudes.push_back(json.at("lat"));
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(removed);
    // The freezes of the binding, then the configuration in queue order.
    EXPECT_EQ(events,
              (std::vector<std::string>{"FREEZE_LATITUDE_LONGITUDE_SET", "FREEZE_ALTITUDE_SET", "FREEZE_ATTITUDE_SET",
                                        "NAV_LIGHTS_SET", "BEACON_LIGHTS_SET", "LANDING_LIGHTS_SET", "TAXI_LIGHTS_SET",
                                        "STROBES_SET", "LOGO_LIGHTS_SET", "CABIN_LIGHTS_SET", "GEAR_SET", "FLAPS_SET",
                                        "THROTTLE_SET", "ENGINE_AUTO_START"}));
    ASSERT_GE(userLatitudes.size(), 2u);
    EXPECT_GT(userLatitudes.back(), userLatitudes.front());
}

}  // namespace
