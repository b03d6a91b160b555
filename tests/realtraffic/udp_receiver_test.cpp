// The readers on loopback: datagrams handed on, the repeat filter, the size limits, the sender
// check, stopping, and a failing bind ending the run with "READER ERROR".
#include "realtraffic/udp_receiver.h"

#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "platform/net/wsa_error.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/traffic_reader.h"
#include "support/scratch_folder.h"
#include "support/wait_until.h"
#include "traffic_line_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t otherLoopbackAddress = 0x7F000002;

using testing_support::waitUntil;

// Loopback datagrams arrive at once; three seconds is only there to end a failing test.
constexpr std::chrono::milliseconds arrivalWait = 3000ms;

// Collects what the loop hands on. processDatagram runs on the loop's thread while the test reads
// through takenNow, so the list is copied and changed only under the mutex.
class RecordingReceiver : public UdpReceiver {
public:
    RecordingReceiver() : UdpReceiver("Test Reader") {}
    void processDatagram() override {
        std::lock_guard lock(mutex);
        taken.emplace_back(datagram());
    }
    // Tells the two endings of the loop apart: a stop brings this call, a receive error leaves the
    // count at 0.
    void stopped() override { stoppedCalls.fetch_add(1); }
    std::vector<std::string> takenNow() {
        std::lock_guard lock(mutex);
        return taken;
    }
    std::mutex mutex;
    std::vector<std::string> taken;
    std::atomic<int> stoppedCalls{0};
};

class Sender {
public:
    // Port 0 lets the system pick a free port, while the test fixes the source address that the
    // sender check sees. Failures are only recorded, because ASSERT macros do not work in a
    // constructor.
    explicit Sender(std::uint32_t address = net::loopbackAddress) {
        EXPECT_EQ(socket.open(), 0);
        EXPECT_EQ(socket.bind({address, 0}), 0);
    }
    void send(const std::string& datagram, std::uint16_t port) {
        EXPECT_EQ(socket.sendTo(datagram, {net::loopbackAddress, port}), 0);
    }
    net::UdpSocket socket;
};

void clearStopRequest() {
    std::lock_guard lock(stopRequest.mutex);
    stopRequest.stop.store(false);
    stopRequest.reason = 0;
    stopRequest.restartDelaySeconds = 0;
}

class UdpReceiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearStopRequest();
        gf_openLogIn(folder.path());
    }
    void TearDown() override {
        // Closing wakes the receive at once instead of after its time-out.
        receiver.stop.store(true);
        receiver.closeSocket();
        // The loop's thread uses receiver and loopError, so it must end before the fixture goes. A
        // test that never called start has no valid future, and waiting on that is undefined.
        if (loop.valid()) loop.wait();
        gf_closeLog();
        clearStopRequest();
    }

    // Opens the receiver on an ephemeral loopback port and runs its loop on a thread.
    std::uint16_t start(bool realTrafficHere) {
        receiver.createSocket();
        // Binding happens here and not on the loop's thread, so the port the system chose for 0 is
        // known when start returns.
        receiver.bindPort(0, realTrafficHere);
        // launch::async forces a thread of its own; the default policy may defer the loop until
        // somebody waits for it.
        loop = std::async(std::launch::async, [this, realTrafficHere] {
            try {
                receiver.receiveLoop(realTrafficHere);
            } catch (const std::exception& error) {
                loopError = error.what();
            }
        });
        return receiver.boundPort.load();
    }

    // A marker datagram that the loop has taken proves everything sent before has been seen.
    void sync(Sender& sender, std::uint16_t port, const std::string& marker) {
        // The marker must differ from the last text taken, or the wait would succeed before it
        // arrives, and must come from a sender the loop accepts. ASSERT_TRUE leaves only sync, so
        // the test's later checks still run.
        sender.send(marker, port);
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto taken = receiver.takenNow();
                return !taken.empty() && taken.back() == marker;
            },
            arrivalWait));
    }

    std::string logBody() { return testing_support::closeAndReadLogBody(folder.path()); }

    testing_support::TempFolder folder;
    RecordingReceiver receiver;
    std::future<void> loop;
    // Written by the loop's thread without a lock, so read it only once the future is ready.
    std::string loopError;
};

// Five datagrams go out: the second A equals the one before it and is dropped, the last A follows
// B and is taken. The count of 4 shows that a dropped repeat is not counted.
TEST_F(UdpReceiverTest, OffThisPcRepeatsInARowAreHandledOnce) {
    const auto port = start(false);
    Sender sender;
    for (const char* text : {"A", "A", "B", "A"}) sender.send(text, port);
    sync(sender, port, "end");
    EXPECT_EQ(receiver.takenNow(), (std::vector<std::string>{"A", "B", "A", "end"}));
    EXPECT_EQ(receiver.datagramCount.load(), 4u);
}

TEST_F(UdpReceiverTest, OnThisPcEveryDatagramIsTaken) {
    const auto port = start(true);
    Sender sender;
    for (const char* text : {"A", "A"}) sender.send(text, port);
    sync(sender, port, "end");
    EXPECT_EQ(receiver.takenNow(), (std::vector<std::string>{"A", "A", "end"}));
}

// With a buffer of 16384 bytes, a datagram of 16383 is taken and one of 16384 is logged and
// dropped. The marker taken afterwards shows that the loop carries on.
TEST_F(UdpReceiverTest, DatagramOfTheBufferSizeIsDroppedOneByteLessIsTaken) {
    const auto port = start(true);
    Sender sender;
    sender.send(std::string(receiveBufferSize - 1, 'x'), port);
    sender.send(std::string(receiveBufferSize, 'y'), port);
    sync(sender, port, "end");
    const auto taken = receiver.takenNow();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].size(), receiveBufferSize - 1);
    EXPECT_EQ(logBody(), "buffer overrun: 16384 bytes\n");
}

// At 16385 bytes Winsock fails the receive itself with WSAEMSGSIZE, and the loop ends by an
// exception. No marker can follow, so the test waits for the future, which also makes loopError
// readable.
TEST_F(UdpReceiverTest, DatagramLargerThanTheBufferEndsTheLoopWithAReceiveError) {
    const auto port = start(true);
    Sender sender;
    sender.send("first", port);
    sender.send(std::string(receiveBufferSize + 1, 'z'), port);
    ASSERT_EQ(loop.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(loopError, "receive error: " + net::gf_wsaErrorText(net::WSAEMSGSIZE));
    EXPECT_EQ(receiver.stoppedCalls.load(), 0);
}

// The sender of the first datagram becomes the only one heard, so A has to go first. Three
// datagrams of the stranger are refused, yet one log line is expected.
TEST_F(UdpReceiverTest, OtherSendersThanTheFirstAreRefusedAndLoggedOnce) {
    const auto port = start(false);
    Sender realTraffic;
    Sender stranger(otherLoopbackAddress);
    realTraffic.send("A", port);
    stranger.send("forged 1", port);
    stranger.send("forged 2", port);
    // Not even an oversized datagram of a stranger may end the reader.
    stranger.send(std::string(receiveBufferSize + 1, 'z'), port);
    sync(realTraffic, port, "B");
    EXPECT_EQ(receiver.takenNow(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(logBody(), "Test Reader: datagrams from 127.0.0.2 refused, RealTraffic sends from 127.0.0.1\n");
}

TEST_F(UdpReceiverTest, AStopEndsTheWaitingLoopWithinAboutASecond) {
    start(false);
    // Gives the loop time to enter its receive. Only the flag is set afterwards and the socket
    // stays open, so the receive's time-out has to bring the loop back to see it.
    std::this_thread::sleep_for(20ms);
    receiver.stop.store(true);
    EXPECT_EQ(loop.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(receiver.stoppedCalls.load(), 1);
    EXPECT_EQ(loopError, "");
}

// The whole thread bodies with the process's readers.
class ReaderThreadTest : public testing_support::TrafficLineTest {
protected:
    void SetUp() override {
        TrafficLineTest::SetUp();
        clearStopRequest();
        gf_resetReaders();
        trafficReader.setReferencePosition(testing_support::schiphol);
    }
    void stopThreads() {
        gf_stopReaders();
        trafficReader.closeSocket();
        qnhReader.closeSocket();
    }
    void TearDown() override {
        stopThreads();
        // A test may have joined its thread already, and a second join would throw.
        for (auto& thread : threads)
            if (thread.joinable()) thread.join();
        clearStopRequest();
        gf_resetReaders();
        realTrafficOnThisPc.store(true);
        TrafficLineTest::TearDown();
    }
    std::uint16_t startTrafficThread() {
        // Cleared first, so that the wait below sees the port of this bind and not one left from
        // before. If the wait times out, 0 is returned.
        trafficReader.boundPort.store(0);
        threads.emplace_back([] { gf_trafficReaderThread(0, true); });
        EXPECT_TRUE(waitUntil([] { return trafficReader.boundPort.load() != 0; }, arrivalWait));
        return trafficReader.boundPort.load();
    }
    std::vector<std::thread> threads;
};

TEST_F(ReaderThreadTest, TrafficThreadQueuesRecordsAndEndsCleanlyOnStop) {
    const auto port = startTrafficThread();
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampReceiving);
    Sender sender;
    sender.send(testing_support::trafficLine(), port);
    ASSERT_TRUE(waitUntil([this] { return queued().size() == 1; }, arrivalWait));
    stopThreads();
    // Joining first makes sure the thread's last lamp change and log lines are there. An ordinary
    // stop must leave stopRequest alone, unlike a reader error.
    threads.front().join();
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampStopped);
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampStopped);
    EXPECT_FALSE(stopRequest.stop.load());
    EXPECT_EQ(logBody(),
              "          Traffic Reader connected\n"
              "Traffic Reader has stopped\n"
              "          Traffic Reader disconnected\n");
}

TEST_F(ReaderThreadTest, TrafficSocketHasRoomForABurst) {
    startTrafficThread();
    net::UdpSocket plain;
    ASSERT_EQ(plain.open(), 0);
    // The system may cap what is asked; it still grants more than its default.
    EXPECT_GT(trafficReader.receiveBufferBytes(), plain.receiveBufferSize());
}

TEST_F(ReaderThreadTest, QnhThreadTakesWeatherDatagrams) {
    realTrafficOnThisPc.store(true);
    qnhReader.boundPort.store(0);
    threads.emplace_back([] { gf_qnhReaderThread(0); });
    ASSERT_TRUE(waitUntil([] { return qnhReader.boundPort.load() != 0; }, arrivalWait));
    Sender sender;
    sender.send(R"({"QNH": 1021})", qnhReader.boundPort.load());
    EXPECT_TRUE(waitUntil([] { return currentQnh.load() == 1021; }, arrivalWait));
}

TEST_F(ReaderThreadTest, BindConflictEndsTheRunWithReaderErrorAfter15Seconds) {
    net::UdpSocket occupant;
    ASSERT_EQ(occupant.open(), 0);
    ASSERT_EQ(occupant.bind({net::anyAddress, 0}), 0);
    const std::uint16_t port = occupant.localEndpoint()->port;
    // Runs on the test's own thread, since the failed bind makes the body return by itself. The 15
    // seconds are only recorded as the restart delay, not waited here.
    gf_trafficReaderThread(port, false);
    EXPECT_TRUE(stopRequest.stop.load());
    EXPECT_EQ(stopRequest.reason, exit_reason::readerError);
    EXPECT_EQ(stopRequest.restartDelaySeconds, 15);
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampStopped);
    const std::string log = logBody();
    EXPECT_NE(log.find("The Traffic Reader has stopped with error: bind to stream socket failed, error: " +
                       net::gf_wsaErrorText(net::WSAEADDRINUSE) + "\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(log.ends_with("          Traffic Reader disconnected\n")) << log;
}

// An update looks at whether the datagram count has moved since the one before. Traffic moves to 5
// while the latch holds the lamp, stays at 5 and goes idle, then moves to 6 and lights up.
TEST_F(ReaderThreadTest, LampsGoIdleWithoutNewDatagramsAndBackWhenTheyCome) {
    mainWindow.realTrafficConnected.store(true);
    gf_resetReadersForContact();
    trafficReader.datagramCount.store(5);
    gf_updateReaderLamps();
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampIdle);
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampStopped);  // moved, latch still set
    gf_updateReaderLamps();
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampIdle);
    trafficReader.datagramCount.store(6);
    gf_updateReaderLamps();
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampReceiving);
    // Without a connection the update leaves the lamp alone; the unchanged count of 6 would
    // otherwise turn it idle.
    mainWindow.realTrafficConnected.store(false);
    trafficReader.datagramCount.store(6);
    gf_updateReaderLamps();
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampReceiving);
}

}  // namespace
