// End to end: whole runs of the program against tarnwick-simhost and tarnwick-rtfeed as their own
// processes on loopback with ephemeral ports, the test playing the window thread with the
// recording window. A run reads its data, scans the liveries, starts its threads, waits for the
// simulator, takes RealTraffic's datagrams and creates aircraft in the simulator; when the
// simulator goes, the run restarts; a production run reads everything and ends on its own.
#include "aircraftdata/airport_table.h"
#include "aircraftdata/dbase.h"
#include "app/detached_threads.h"
#include "app/run_closing.h"
#include "app/run_control.h"
#include "app/run_threads.h"
#include "app/startup_worker.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/window_messages.h"
#include "platform/net/udp_socket.h"
#include "platform/process/child_process.h"
#include "platform/simconnect/transport.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/link_state.h"
#include "support/route_generator.h"
#include "support/wait_until.h"
#include "update_fixture.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using app_testing::UpdateTest;
using ::testing::Contains;
using testing_support::waitUntil;

// A UDP port nobody uses right now.
std::uint16_t lf_freeUdpPort() {
    net::UdpSocket socket;
    if (socket.open() != 0 || socket.bind({net::loopbackAddress, 0}) != 0) return 0;
    return socket.localEndpoint().value_or(net::Endpoint{}).port;
}

std::size_t lf_createdInTrace(const fs::path& trace) {
    std::size_t created = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_discarded() && json.value("type", "") == "created") ++created;
    }
    return created;
}

// The user parked at Schiphol; the traffic around it comes from RealTraffic's stand-in.
const LatLon userStand{52.3080, 4.7620};

class WholeRunTest : public UpdateTest {
protected:
    WholeRunTest() {
        app_testing::copyDemoDataFiles(program_ / "input");
        const fs::path sim(TARNWICK_DEMO_SIM_DIR);
        std::ofstream(gf_parametersPath(), std::ios::binary) << fmt::format(
            R"(<root><parameters>
<parameter name="PROGRAM_VERSION" value="12.2.0"/>
<parameter name="SIM_INSTALL_PATH" value="{}"/>
<parameter name="lfolder0" value="{}"/>
<parameter name="lfolder1" value="{}"/>
<parameter name="SCAN_LIVERIES" value="true"/>
<parameter name="SCAN_AIRPORTS" value="false"/>
<parameter name="AUTO_RANGE" value="false"/>
</parameters></root>)",
            sim.string(), (sim / "Addons/AIG_AI/SimObjects/Airplanes").string(),
            (sim / "SimObjects/Airplanes").string());
        freshProcess();
    }
    ~WholeRunTest() override {
        gf_endRunThreadsAtExit(10s);
        for (auto& child : children_) platform::gf_stopProcess(child, 2000);
        simconnect::gf_resetConnector();
        gf_resetRunControl();
        freshProcess();
    }

    // The run state as a new process has it, whatever the tests before left.
    static void freshProcess() {
        gf_resetRun();
        gf_resetRunControl();
        gf_resetDbase();
        gf_resetAirportTable();
        referenceDataRead.store(false);
        isRestart.store(false);
        productionMode.store(false);
    }

    // The stand-in simulator with the user parked at the stand; its port for the program.
    void startSimulator() {
        folder_.write("scenario.json", fmt::format(R"({{"parked": {{"lat": {}, "lon": {}, "headingDeg": 90}}}})",
                                                   userStand.lat, userStand.lon));
        const fs::path portFile = folder_ / "simhost.port";
        auto child = platform::gf_startProcess(
            tool("TARNWICK_SIMHOST_BIN", "../tools/simhost/tarnwick-simhost"),
            {"--port", "0", "--port-file", portFile.string(), "--scenario", (folder_ / "scenario.json").string(),
             "--trace", trace().string(), "--duration", "300"},
            (folder_ / "simhost.out").string());
        ASSERT_TRUE(child);
        simulator_ = children_.size();
        children_.push_back(*child);
        ASSERT_TRUE(waitUntil([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; }, 10s));
        std::string port = ScratchFolder::read(portFile);
        port.erase(port.find_last_not_of(" \r\n") + 1);
        simhostPort_.emplace("TARNWICK_SIMHOST_PORT", port);
    }

    // Two aircraft arriving over the user, replayed to the readers' ports once they listen.
    void startFeed() {
        std::string feed;
        for (int i = 0; i < 2; ++i) {
            testing_support::RouteAircraft aircraft;
            aircraft.hexid = 4736262 + static_cast<std::uint32_t>(i);
            aircraft.callsign = "KLM" + std::to_string(1234 + i);
            // From the north-east and the east, 15 NM out.
            const LatLon from = gf_destinationPoint(userStand, 0.8 + 0.8 * i, 15.0 * 1852.0 / 0.3048);
            const testing_support::RouteGenerator route(aircraft, {{from, 250.0, 6000.0}, {userStand, 250.0, 4000.0}},
                                                        testing_support::RouteOptions{.intervalSeconds = 2.0});
            for (const auto& line : route.lines()) feed += fmt::format("{} {}\n", line.offset, line.text);
        }
        folder_.write("traffic.rtf", feed);
        ASSERT_TRUE(waitUntil([] { return trafficReader.boundPort.load() != 0; }, 60s)) << "the readers never listened";
        auto child = platform::gf_startProcess(
            tool("TARNWICK_RTFEED_BIN", "../tools/rtfeed/tarnwick-rtfeed"),
            {"--traffic", (folder_ / "traffic.rtf").string(), "--traffic-port", std::to_string(trafficPort_),
             "--weather-port", std::to_string(weatherPort_), "--qnh", "1008"},
            (folder_ / "rtfeed.out").string());
        ASSERT_TRUE(child);
        children_.push_back(*child);
    }

    // The window thread's part: a new run for each WM_APP_START_RUN, ended_ at WM_APP_END_PROGRAM,
    // until `done` holds or the bound passes. True when it held.
    bool serveWindowUntil(std::chrono::seconds bound, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (true) {
            const std::vector<ui::PostedMessage> posted = window_.posted();
            for (; handled_ < posted.size(); ++handled_) {
                if (posted[handled_].id == WM_APP_END_PROGRAM) ended_ = true;
                if (posted[handled_].id == WM_APP_START_RUN) {
                    ++runs_;
                    gf_startRun();
                }
            }
            if (done()) return true;
            if (ended_ || std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(20ms);
        }
    }
    bool serveUntilTheEnd(std::chrono::seconds bound) {
        return serveWindowUntil(bound, [&] { return ended_; });
    }

    void startRun() { ui::gf_postMessage(ui::gf_mainWindow(), WM_APP_START_RUN); }

    fs::path trace() const { return folder_ / "trace.jsonl"; }
    // What the log holds so far, for a failure's message.
    std::string logSoFar() const {
        gf_flushLog();
        return ScratchFolder::read(folder_ / "log" / "Log.txt");
    }
    // The stand-ins lie beside the tests' folder, which was the current folder before the program's.
    std::string tool(const char* variable, const fs::path& relative) const {
        if (const char* path = std::getenv(variable)) return path;
        return (previous_ / relative).string();
    }

    std::uint16_t trafficPort_ = lf_freeUdpPort();
    std::uint16_t weatherPort_ = lf_freeUdpPort();
    const testing_support::ScopedEnv trafficPortVariable_{"TARNWICK_PORT_TRAFFIC", std::to_string(trafficPort_)};
    const testing_support::ScopedEnv weatherPortVariable_{"TARNWICK_PORT_WEATHER", std::to_string(weatherPort_)};
    std::optional<testing_support::ScopedEnv> simhostPort_;
    std::vector<platform::ChildProcess> children_;
    std::size_t simulator_ = 0;
    std::size_t handled_ = 0;
    int runs_ = 0;
    bool ended_ = false;
};

TEST_F(WholeRunTest, ARunCreatesAircraftInTheSimulatorAndRestartsWhenTheSimulatorGoes) {
    startSimulator();
    startRun();
    ASSERT_TRUE(serveWindowUntil(60s, [] { return trafficReader.boundPort.load() != 0; }))
        << "the run never started its readers\n"
        << logSoFar();
    startFeed();
    ASSERT_TRUE(serveWindowUntil(90s, [&] { return mainWindow.liveCount.load() > 0; })) << "no aircraft became active\n"
                                                                                        << logSoFar();
    EXPECT_GT(lf_createdInTrace(trace()), 0U);

    platform::gf_stopProcess(children_[simulator_], 2000);
    ASSERT_TRUE(serveWindowUntil(60s, [&] { return runs_ == 2; })) << "the run did not restart\n" << logSoFar();
    EXPECT_TRUE(isRestart.load());

    gf_requestClose();
    ASSERT_TRUE(serveUntilTheEnd(30s)) << "the closed program did not end";
    const std::vector<std::string> log = logLines();
    EXPECT_THAT(log, Contains("Exiting: SIMCONNECT ERROR"));
    EXPECT_THAT(log, Contains("Restarting after 9 seconds"));
    EXPECT_THAT(log, Contains("Exiting: USER CLOSED SIM"));
    EXPECT_TRUE(gf_endRunThreadsAtExit(10s));
}

TEST_F(WholeRunTest, AProductionRunReadsEverythingAndEndsWithExitCodeZero) {
    productionMode.store(true);
    startRun();
    ASSERT_TRUE(serveUntilTheEnd(60s));
    EXPECT_EQ(programExitCode.load(), 0);
    EXPECT_TRUE(referenceDataRead.load());
    EXPECT_THAT(site_.requested(), Contains("versions.json"));
    EXPECT_TRUE(gf_endRunThreadsAtExit(10s));
}

TEST_F(WholeRunTest, AProductionRunWithADamagedDataFileEndsWithExitCodeOne) {
    std::ofstream(program_ / "input" / "dbase.enc", std::ios::binary) << "not a secret stream";
    productionMode.store(true);
    startRun();
    ASSERT_TRUE(serveUntilTheEnd(60s));
    EXPECT_EQ(programExitCode.load(), 1);
    EXPECT_THAT(logLines(), Contains("Exiting: SYSTEM ERROR"));
}

}  // namespace
