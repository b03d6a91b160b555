// RealTraffic's TCP connection with a test client: the lines sent, the first contact, a lost
// client and its return, closing from another thread, and the server's start failures.
#include "realtraffic/tcp_server.h"

#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "platform/net/wsa_error.h"
#include "realtraffic/link_reset.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/traffic_reader.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

// The worker's copy of the user state, which the worker hands to the server.
UserAircraftState userState;

using namespace std::chrono_literals;

// RealTraffic's side: connects and reads the server's lines.
class TestClient {
public:
    // Both calls return 0 for success. The connection is open once the system has completed it,
    // which can be before the server's thread has accepted it.
    bool connect(std::uint16_t port) {
        return stream.open() == 0 && stream.connect({net::loopbackAddress, port}, 2000ms) == 0;
    }
    // The next line with its CR LF; nullopt on time-out or when the server ended the connection.
    std::optional<std::string> line(std::chrono::milliseconds limit = 2000ms) {
        // TCP keeps no line borders: one receive may bring half a line or several. Bytes gather in
        // pending until a CR LF shows up; with "Qs123=5000\r\nex" waiting, the first line is
        // returned and "ex" stays for the next call.
        while (true) {
            if (const auto end = pending.find("\r\n"); end != std::string::npos) {
                std::string out = pending.substr(0, end + 2);
                pending.erase(0, end + 2);
                return out;
            }
            std::array<char, 512> buffer{};
            const auto received = stream.receive(buffer, limit);
            // Length 0 without an error is the orderly end of the stream. A line begun but not
            // finished stays in pending, where endedByServer will notice it.
            if (received.error != 0 || received.length == 0) return std::nullopt;
            pending.append(buffer.data(), received.length);
        }
    }
    // True once the server has ended the connection in order.
    bool endedByServer() {
        // Pending must be empty as well, so a leftover line counts against a clean end. More data
        // or a reset connection also gives false.
        std::array<char, 64> buffer{};
        const auto received = stream.receive(buffer, 2000ms);
        return received.error == 0 && received.length == 0 && pending.empty();
    }
    net::TcpStream stream;
    std::string pending;
};

// Counts the calls of the server's withdrawLiveTraffic hook, which SetUp points at
// countWithdrawal. It is global because the hook is a plain function with no place for state.
int withdrawals = 0;
void countWithdrawal() { ++withdrawals; }

void clearStopRequest() {
    std::lock_guard lock(stopRequest.mutex);
    stopRequest.stop.store(false);
    stopRequest.reason = 0;
}

// The state behind the expected Qs121 line. Tests that need another state change a copy or the
// global one, which SetUp fills from here each time.
UserAircraftState sampleState() {
    UserAircraftState state;
    state.pitch = 0.0123;
    state.bank = -0.02;
    state.trueHeading = 1.5;
    state.altitude = 35000;
    state.groundSpeed = 250.5;
    state.latitude = 52.3;
    state.longitude = 4.76;
    return state;
}

// The server under test is one global object, so each test must leave it closed and reset. The
// test thread plays RealTraffic through TestClient, while blocking calls of the program run on
// worker.
class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearStopRequest();
        programClosing.store(false);
        gf_resetRealTrafficLink();
        realTrafficServer.acceptSlice = 20ms;
        realTrafficServer.withdrawLiveTraffic = countWithdrawal;
        withdrawals = 0;
        realTrafficOnThisPc.store(true);
        // The flags start at the opposite of what a first contact leaves behind, so the tests can
        // tell a contact that happened from one that was broken off.
        firstContactPending.store(true);
        useTrafficClock.store(false);
        mainWindow.realTrafficConnected.store(false);
        userState = sampleState();
        gf_openLogIn(folder.path());
    }
    void TearDown() override {
        // Closing the server comes first, because a worker still waiting for a client would
        // otherwise never finish and the wait below would hang. The future is valid only if the
        // test did not already collect it with get().
        closeServer();
        if (worker.valid()) worker.wait();
        gf_closeLog();
        gf_resetRealTrafficLink();
        clearStopRequest();
        programClosing.store(false);
        userState = {};
        useTrafficClock.store(false);
        trafficTime.store(0.0);
    }

    std::uint16_t listen() {
        // Port "0" lets the system choose, so the real number has to be read back from the
        // listener. Call it before firstContact, which needs that port.
        startServer("0");
        return realTrafficServer.listener->localEndpoint()->port;
    }
    // The first contact, made on a worker thread while the test plays RealTraffic.
    void firstContact(TestClient& client, std::uint16_t port) {
        // The worker blocks in connectRealTraffic until the client below connects. An ASSERT that
        // fails here leaves only this helper, not the test that called it. After get() the future
        // is invalid again, so a test can make a second contact.
        worker = std::async(std::launch::async, [] { connectRealTraffic(); });
        ASSERT_TRUE(client.connect(port));
        ASSERT_EQ(worker.wait_for(3s), std::future_status::ready);
        worker.get();
        ASSERT_TRUE(realTrafficServer.connected.load());
    }
    // Closes the log in order to read it, so call it last, after everything that should have been
    // logged.
    std::string logBody() { return testing_support::closeAndReadLogBody(folder.path()); }

    testing_support::TempFolder folder;
    std::future<void> worker;
};

TEST(UserStateLineTest, FieldsAreScaledAndWrittenInPlainDigits) {
    // Pitch and bank are multiplied by 100000, altitude and ground speed by 1000, and the heading
    // is written as it stands. Latitude and longitude go from degrees to radians: 4.76 gives
    // 0.083078.
    EXPECT_EQ(gf_userStateLine(sampleState()), "Qs121=1230;-2000;1.500000;35000000;250500;0.912807;0.083078\r\n");
    UserAircraftState tiny = sampleState();
    // After scaling, 1e-8 becomes 0.00001 and 1e17 becomes a 1 with twenty zeros. Default number
    // formatting would turn such values into exponent notation, which the search for an 'e' rules
    // out.
    tiny.groundSpeed = 1e-8;
    tiny.altitude = 1e17;
    const std::string line = gf_userStateLine(tiny);
    EXPECT_EQ(line.find('e'), std::string::npos) << line;
    EXPECT_NE(line.find(";100000000000000000000;0.00001;"), std::string::npos) << line;
}

TEST_F(TcpServerTest, ListensOnLoopbackOnly) {
    listen();
    EXPECT_EQ(realTrafficServer.listener->localEndpoint()->address, net::loopbackAddress);
}

TEST_F(TcpServerTest, FirstContactSetsTheLinkUpAndResetsTheReaders) {
    const auto port = listen();
    // These three are set to wrong values on purpose, so the checks below can show that the
    // contact itself put them back.
    trafficTime.store(123.0);
    qnhReader.lastQnh = 1020;
    trafficReader.stop.store(true);
    TestClient client;
    firstContact(client, port);
    EXPECT_TRUE(mainWindow.realTrafficConnected.load());
    EXPECT_FALSE(firstContactPending.load());
    EXPECT_TRUE(useTrafficClock.load());
    EXPECT_EQ(trafficTime.load(), 0.0);
    EXPECT_EQ(qnhReader.lastQnh.load(), standardQnh);
    EXPECT_FALSE(trafficReader.stop.load());
    EXPECT_EQ(logBody(), "Waiting for RealTraffic to connect to Tarnwick_P3D ...\nRealTraffic connected\n");
}

TEST_F(TcpServerTest, StateTimeAndGoodbyeLinesReachTheClientExactly) {
    const auto port = listen();
    TestClient client;
    firstContact(client, port);
    sendUserState(userState);
    // Time 0 sends nothing: the client's second line is already the one for 1766318400, in
    // milliseconds.
    sendSimTime(0);
    sendSimTime(1766318400);
    // Closing before reading is fine, because bytes already sent stay readable for the client
    // after the server has gone. The goodbye must come after the lines sent earlier.
    closeServer();
    EXPECT_EQ(client.line(), "Qs121=1230;-2000;1.500000;35000000;250500;0.912807;0.083078\r\n");
    EXPECT_EQ(client.line(), "Qs123=1766318400000\r\n");
    EXPECT_EQ(client.line(), "exit\r\n");
    EXPECT_TRUE(client.endedByServer());
    EXPECT_FALSE(realTrafficServer.connected.load());
}

TEST_F(TcpServerTest, UnknownUserPositionSendsNothing) {
    const auto port = listen();
    TestClient client;
    firstContact(client, port);
    // Both coordinates are almost zero, which stands for a position not known yet.
    userState.latitude = 0.00005;
    userState.longitude = -0.00005;
    sendUserState(userState);
    userState = sampleState();
    // The time line is a marker. As it is the first thing the client receives, the state call
    // before it sent nothing, and no time-out has to be waited for.
    sendSimTime(5);
    EXPECT_EQ(client.line(), "Qs123=5000\r\n");
}

TEST_F(TcpServerTest, WithoutRealTrafficOnThisPcNothingWaitsAndNothingIsSent) {
    realTrafficOnThisPc.store(false);
    // Called on the test thread with no server started and no client: if it waited for RealTraffic
    // the test would hang here.
    connectRealTraffic();
    sendUserState(userState);
    EXPECT_FALSE(realTrafficServer.connected.load());
    EXPECT_EQ(withdrawals, 0);
    EXPECT_EQ(logBody(), "");
}

TEST_F(TcpServerTest, LostClientWithdrawsTheTrafficAndTheNextContactIsWaitedFor) {
    const auto port = listen();
    TestClient first;
    firstContact(first, port);
    // A lost client is noticed only when a send fails, and the first sends after the abort may
    // still succeed. So the loop keeps sending, for about one second at most (200 times 5 ms),
    // until the server marks the link as down.
    first.stream.abort();
    for (int i = 0; i < 200 && realTrafficServer.connected.load(); ++i) {
        sendUserState(userState);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(realTrafficServer.connected.load());
    // The loss is reported once, however many sends came before it.
    EXPECT_EQ(withdrawals, 1);
    EXPECT_FALSE(mainWindow.realTrafficConnected.load());

    // The next call waits for RealTraffic and sends nothing; the one after sends the line.
    worker = std::async(std::launch::async, [] { sendUserState(userState); });
    TestClient second;
    // This connection releases the worker, whose sendUserState is blocked until RealTraffic is
    // back.
    ASSERT_TRUE(second.connect(port));
    ASSERT_EQ(worker.wait_for(3s), std::future_status::ready);
    EXPECT_TRUE(mainWindow.realTrafficConnected.load());
    sendSimTime(7);
    // The time line comes first, which shows that the call that waited did not send its state line
    // afterwards.
    EXPECT_EQ(second.line(), "Qs123=7000\r\n");
    sendUserState(userState);
    EXPECT_EQ(second.line(), gf_userStateLine(userState));

    const std::string log = logBody();
    EXPECT_NE(log.find("sendDataPacket to RealTraffic failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("RealTraffic client socket closed\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" RealTraffic gone? Wait for RealTraffic to re-connect ...\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" RealTraffic re-connected\n"), std::string::npos) << log;
}

TEST_F(TcpServerTest, LosingTheClientWhileClosingWithdrawsNothing) {
    const auto port = listen();
    TestClient client;
    firstContact(client, port);
    client.stream.abort();
    // With the program closing, the failed send still marks the link as down, but the traffic is
    // not withdrawn and no new client is awaited.
    programClosing.store(true);
    for (int i = 0; i < 200 && realTrafficServer.connected.load(); ++i) {
        sendUserState(userState);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(realTrafficServer.connected.load());
    EXPECT_EQ(withdrawals, 0);
}

TEST_F(TcpServerTest, CloseFromAnotherThreadReleasesTheWaitingWorker) {
    listen();
    worker = std::async(std::launch::async, [] { connectRealTraffic(); });
    // Gives the worker time to enter its wait, so that the close meets a call that is really
    // blocked.
    std::this_thread::sleep_for(50ms);
    closeServer();
    ASSERT_EQ(worker.wait_for(3s), std::future_status::ready);
    EXPECT_FALSE(realTrafficServer.connected.load());
    // A wait that was broken off must not count as a contact: the traffic clock stays unused and
    // the first contact is still to come.
    EXPECT_FALSE(useTrafficClock.load());
    EXPECT_TRUE(firstContactPending.load());
}

TEST_F(TcpServerTest, StopRequestReleasesTheWaitingWorker) {
    listen();
    // waitForClient reports false when it ends without a client, which is how its caller can tell
    // a stop from a connection.
    worker = std::async(std::launch::async, [] { EXPECT_FALSE(waitForClient()); });
    std::this_thread::sleep_for(50ms);
    // The server stays open here, so only the stop request can release the worker.
    gf_requestStop(exit_reason::userClosedSim, 0);
    ASSERT_EQ(worker.wait_for(3s), std::future_status::ready);
    EXPECT_FALSE(realTrafficServer.connected.load());
}

TEST_F(TcpServerTest, ConcurrentClosesSayGoodbyeOnce) {
    const auto port = listen();
    TestClient client;
    firstContact(client, port);
    // Two threads close at the same time. A second goodbye would show up in endedByServer, either
    // as data received or as text left in pending.
    std::thread window([] { closeServer(); });
    closeServer();
    window.join();
    EXPECT_EQ(client.line(), "exit\r\n");
    EXPECT_TRUE(client.endedByServer());
}

TEST_F(TcpServerTest, ANewRunListensOnTheSamePortAndWaitsAgain) {
    const auto port = listen();
    TestClient first;
    firstContact(first, port);
    closeServer();
    EXPECT_EQ(first.line(), "exit\r\n");
    // Listens on the same port number while the first client still holds its end of the old
    // connection, so the old link must not block the new bind.
    startServer(std::to_string(port));
    TestClient second;
    firstContact(second, port);
    sendSimTime(9);
    EXPECT_EQ(second.line(), "Qs123=9000\r\n");
}

TEST_F(TcpServerTest, StartFailuresThrowTheirMessages) {
    const auto port = listen();
    try {
        // The port is held by the server started in listen(), so the bind fails. FAIL() returns
        // from the test and does not throw, so the catch below sees only errors from startServer.
        startServer(std::to_string(port));
        FAIL() << "a second server on the port must not start";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Bind failed at port " + std::to_string(port) + " with error " +
                                                 net::gf_wsaErrorText(net::WSAEADDRINUSE));
    }
    try {
        startServer("no port");
        FAIL() << "a port text that is no number must not start";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 tests for the start of the text; what follows is the resolver's
        // own error and is not compared.
        EXPECT_EQ(std::string(error.what()).rfind("getaddrinfo failed with error ", 0), 0u) << error.what();
    }
}

}  // namespace
