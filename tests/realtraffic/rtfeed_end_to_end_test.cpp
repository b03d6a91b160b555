// End to end: tarnwick-rtfeed as its own process plays RealTraffic against the program's traffic
// reader, QNH reader and TCP server, all on loopback with ephemeral ports.
#include "aircraftdata/code_pools.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/tick_counter.h"
#include "platform/net/port_override.h"
#include "platform/net/tcp_socket.h"
#include "platform/net/udp_socket.h"
#include "platform/process/child_process.h"
#include "realtraffic/link_reset.h"
#include "realtraffic/park_airport_place.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/tool_program.h"
#include "support/wait_until.h"
#include "traffic_line_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The worker's copy of the user state, which the worker hands to the server.
UserAircraftState userState;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::readFile;
using testing_support::ScopedEnv;
using testing_support::trafficLine;
using testing_support::waitUntil;

// A port that was free a moment ago; the readers and the server bind it again at once.
std::uint16_t freeUdpPort() {
    // Port 0 lets the system pick an unused port, and the probe's local endpoint then tells which
    // one it got. The checks are EXPECT and not ASSERT because a gtest ASSERT can only leave a
    // function that returns void. If the endpoint cannot be read, a default Endpoint supplies the
    // port number.
    net::UdpSocket probe;
    EXPECT_EQ(probe.open(), 0);
    EXPECT_EQ(probe.bind({net::loopbackAddress, 0}), 0);
    return probe.localEndpoint().value_or(net::Endpoint{}).port;
}

std::uint16_t freeTcpPort() {
    // A separate probe from the UDP one, since TCP and UDP ports are counted apart and a number
    // free for one may be taken for the other.
    net::TcpListener probe;
    EXPECT_EQ(probe.open(), 0);
    EXPECT_EQ(probe.bind({net::loopbackAddress, 0}), 0);
    return probe.localEndpoint().value_or(net::Endpoint{}).port;
}

// Copies the queue under its mutex, because the traffic reader thread may be adding records at the
// same moment. Callers can then look at the copy without holding the lock.
std::vector<TrafficRecord> queued() {
    std::lock_guard lock(trafficRecordMutex);
    return {incomingRecordQueue.begin(), incomingRecordQueue.end()};
}

// The stop request is shared by the whole process, so one left over from an earlier test would end
// the waits of the next. The fields are cleared under one lock, so no other holder of the mutex
// sees a half-cleared request.
void clearStopRequest() {
    std::lock_guard lock(stopRequest.mutex);
    stopRequest.stop.store(false);
    stopRequest.reason = 0;
    stopRequest.restartDelaySeconds = 0;
}

class RtfeedEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        gf_resetSettings();
        gf_resetCodePools();
        gf_resetParkAirportPlace();
        gf_resetTrafficTick();
        gf_resetRealTrafficLink();
        clearStopRequest();
        programClosing.store(false);
        // With this flag off connectRealTraffic returns without waiting and the send functions
        // send nothing, so the server half of the test would have no lines to check.
        realTrafficOnThisPc.store(true);
        {
            std::lock_guard lock(trafficRecordMutex);
            // The flag is guarded by the queue's mutex. With intake off, lines still move the
            // traffic time but no record is queued.
            trafficIntakeEnabled = true;
        }
        // Lines are dropped when they lie too far from this position; the fixture's aircraft is
        // about 10 NM from it.
        trafficReader.setReferencePosition(testing_support::schiphol);
        userState = {};
        // These values fix the first recorded line in the test below: 0.0123 becomes 1230, -0.02
        // becomes -2000, and latitude 52.3 becomes 0.912807 in radians.
        userState.pitch = 0.0123;
        userState.bank = -0.02;
        userState.trueHeading = 1.5;
        userState.altitude = 35000;
        userState.groundSpeed = 250.5;
        userState.latitude = 52.3;
        userState.longitude = 4.76;
        trafficPort = freeUdpPort();
        weatherPort = freeUdpPort();
        // The child inherits these: both sides find the ports the same way.
        trafficPortVariable.emplace(std::string(net::trafficPortEnvVariable), std::to_string(trafficPort));
        weatherPortVariable.emplace(std::string(net::weatherPortEnvVariable), std::to_string(weatherPort));
        // The setting holds text, and the same text goes to startServer and to the child's
        // --tcp-port, so the two cannot disagree.
        settings::PORT_NUMBER.value = std::to_string(freeTcpPort());
        gf_openLogIn(folder.path());
    }
    // The order matters. The child goes first, then closeServer releases a connectRealTraffic call
    // that still waits, and only then can waiting on contact end. The readers are told to stop and
    // lose their sockets before they are joined, and they must be joined because destroying a
    // joinable std::thread ends the process.
    void TearDown() override {
        // Empty when the child was never started or when the test has already seen it end.
        if (child) platform::gf_stopProcess(*child, 2000);
        closeServer();
        if (contact.valid()) contact.wait();
        gf_stopReaders();
        trafficReader.closeSocket();
        qnhReader.closeSocket();
        for (auto& thread : readers)
            if (thread.joinable()) thread.join();
        trafficPortVariable.reset();
        weatherPortVariable.reset();
        gf_closeLog();
        gf_resetRealTrafficLink();
        clearStopRequest();
        userState = {};
    }

    fs::path write(const std::string& name, const std::string& text) {
        folder.write(name, text);
        return folder / name;
    }

    // Declared first, so it is destroyed last, after the members whose work may still use files in
    // it.
    testing_support::TempFolder folder;
    std::uint16_t trafficPort = 0;
    std::uint16_t weatherPort = 0;
    // Optional because the variable can only be built once SetUp has chosen the port; reset() ends
    // its scope before the next test.
    std::optional<ScopedEnv> trafficPortVariable;
    std::optional<ScopedEnv> weatherPortVariable;
    std::optional<platform::ChildProcess> child;
    std::future<void> contact;
    std::vector<std::thread> readers;
};

TEST_F(RtfeedEndToEnd, TrafficQnhAndServerLinesFlowBetweenTheStandInAndTheProgram) {
    // The rows differ only in the fields each one overrides. The second leaves out the true
    // airspeed with -1, and the third carries the latest time stamp, which the traffic time must
    // show at the end.
    const fs::path traffic = write(
        "feed.rtf",
        "# three aircraft around Schiphol\n"
        "0 " +
            trafficLine({{1, "4736262"}, {14, "1766318400.00"}}) + "\n" + "0.5 " +
            trafficLine({{1, "4736263"},
                         {9, "TRA5678"},
                         {11, "PH-HZA"},
                         {10, "B737"},
                         {4, "4000"},
                         {20, "-1"},
                         {14, "1766318401.00"}}) +
            "\n" + "1 " +
            trafficLine({{1, "4736264"}, {9, "EZY12"}, {11, "G-EZAB"}, {12, "LGW"}, {14, "1766318402.50"}}) + "\n");
    // 1021 hPa first, then hundredths of inches of mercury: 3005 x 0.33865307 gives 1018.
    const fs::path weather = write("weather.txt", "0 {\"QNH\": 1021}\n1.2 {\"QNH\": 3005}\n");
    const fs::path recorded = folder.path() / "server_lines.txt";
    const std::string rtfeedProgram =
        testing_support::toolProgram("TARNWICK_RTFEED_BIN", "../tools/rtfeed/tarnwick-rtfeed");

    startServer(settings::PORT_NUMBER.value.load());
    // connectRealTraffic blocks until a client arrives, so it needs its own thread while this one
    // goes on to start the client.
    contact = std::async(std::launch::async, [] { connectRealTraffic(); });
    readers.emplace_back([] { gf_qnhReaderThread(gf_weatherPort()); });
    readers.emplace_back([] { gf_trafficReaderThread(gf_trafficPort(), realTrafficOnThisPc.load()); });
    // Both sockets must be bound before the child starts, since a UDP datagram sent to a port
    // nobody has bound is lost and would not be sent again.
    ASSERT_TRUE(waitUntil([] { return trafficReader.boundPort.load() != 0 && qnhReader.boundPort.load() != 0; }));
    EXPECT_EQ(trafficReader.boundPort.load(), trafficPort);
    EXPECT_EQ(qnhReader.boundPort.load(), weatherPort);

    child = platform::gf_startProcess(
        rtfeedProgram,
        {"--traffic", traffic.string(), "--weather", weather.string(), "--speed", "20", "--record", recorded.string(),
         "--tcp-port", settings::PORT_NUMBER.value.load(), "--duration", "20"},
        (folder.path() / "rtfeed_out.txt").string());
    ASSERT_TRUE(child) << "cannot start " << rtfeedProgram;
    // The limited wait turns a client that never comes into a failed test, not a hang. The get()
    // that follows rethrows anything connectRealTraffic threw on its thread.
    ASSERT_EQ(contact.wait_for(5s), std::future_status::ready) << "the stand-in did not connect";
    contact.get();
    ASSERT_TRUE(realTrafficServer.connected.load());
    ASSERT_TRUE(mainWindow.realTrafficConnected.load());

    sendUserState(userState);
    sendSimTime(1766318400);

    // 1021 arrives first, so seeing 1018 shows that the second weather line was converted as well.
    // Records and QNH come in on different threads in no fixed order, hence one wait for both.
    ASSERT_TRUE(waitUntil([] { return queued().size() == 3 && currentQnh.load() == 1018; }))
        << queued().size() << " records, QNH " << currentQnh.load();
    EXPECT_DOUBLE_EQ(trafficTime.load(), 1766318402.5);

    const auto records = queued();
    // The queue keeps the order of the feed. Whatever a row did not override comes from the
    // fixture's base line, such as KLM1234 and PH-BXA here.
    EXPECT_EQ(records[0].hexid, 4736262u);
    EXPECT_EQ(records[0].identity.callsign, "KLM1234");
    EXPECT_EQ(records[0].identity.registration, "PH-BXA");
    EXPECT_EQ(gf_modelCode(records[0].identity.ids.modelId), "B738");
    EXPECT_DOUBLE_EQ(records[0].position.lat, 52.21518);
    EXPECT_DOUBLE_EQ(records[0].position.lon, 4.55119);
    EXPECT_DOUBLE_EQ(records[0].position.altitude, 2583);
    EXPECT_DOUBLE_EQ(records[0].recordTime, 1766318400.0);

    EXPECT_EQ(records[1].hexid, 4736263u);
    EXPECT_EQ(records[1].identity.callsign, "TRA5678");
    EXPECT_EQ(gf_modelCode(records[1].identity.ids.modelId), "B737");
    EXPECT_DOUBLE_EQ(records[1].position.altitude, 4000);
    EXPECT_DOUBLE_EQ(records[1].position.trueAirspeed, 220);  // not given at 4000 ft

    EXPECT_EQ(records[2].hexid, 4736264u);
    EXPECT_EQ(records[2].identity.registration, "G-EZAB");
    EXPECT_EQ(records[2].identity.origin.toString(), "LGW");
    EXPECT_DOUBLE_EQ(records[2].recordTime, 1766318402.5);

    // Closing the server is what ends the child: it gets the exit line and should leave with code
    // 0 well before its own duration runs out.
    closeServer();
    const auto exitCode = platform::gf_waitProcess(*child, 5000);
    ASSERT_TRUE(exitCode) << "the stand-in did not end after the server closed";
    EXPECT_EQ(*exitCode, 0) << readFile(folder.path() / "rtfeed_out.txt");
    // The process has ended, so TearDown must not try to stop it.
    child.reset();

    // Read only after the child has exited, so the recording is complete. The recorded lines end
    // in LF alone, while the server sends CR LF.
    EXPECT_EQ(readFile(recorded),
              "Qs121=1230;-2000;1.500000;35000000;250500;0.912807;0.083078\n"
              "Qs123=1766318400000\n"
              "exit\n");
    const std::string log = testing_support::closeAndReadLogBody(folder.path());
    EXPECT_NE(log.find("RealTraffic connected\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("exception"), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
}

}  // namespace
