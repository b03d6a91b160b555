// The loopback TCP transport against simulators that misbehave: one that never answers the
// opening, one that stops reading, one that floods. None of them may hold the caller.
#include "platform/net/tcp_socket.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/tcp_transport.h"
#include "platform/simconnect/transport.h"
#include "platform/simconnect/wire_format.h"
#include "platform/simconnect/wire_socket.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace simconnect;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::waitUntil;

// The simulator's socket side done by hand, so that the test decides what it reads and answers.
struct RawSimulator {
    std::uint16_t port = 0;
    SocketId listener = gf_listenLoopback(0, port);
    SocketId peer = noSocket;

    ~RawSimulator() {
        gf_closeSocket(peer);
        gf_closeSocket(listener);
    }
    bool accept() {
        return waitUntil([&] { return (peer = gf_acceptConnection(listener)) != noSocket; });
    }
    // Accepts the next client and greets it as the stand-in does, on its own thread.
    std::thread welcomeOnce() {
        return std::thread([this] {
            if (!accept()) return;
            std::vector<std::uint8_t> welcome;
            gf_appendWelcome(welcome);
            gf_sendSome(peer, welcome);
        });
    }
};

enum class Silence { QueueFull, NoAnswer };

const char* lf_silenceName(Silence silence) {
    return silence == Silence::QueueFull ? "ListenerQueueFull" : "AcceptedButNeverAnswered";
}
void PrintTo(Silence silence, std::ostream* out) { *out << lf_silenceName(silence); }
std::string silenceName(const testing::TestParamInfo<Silence>& info) { return lf_silenceName(info.param); }

class SimconnectTcpOpen : public testing::TestWithParam<Silence> {};

// Without a time-out the first would wait for the system's connect retries (minutes) and the
// second for ever; a run that stops must not wait for either.
TEST_P(SimconnectTcpOpen, AnOpeningTheSimulatorNeverAnswersEndsWhenCancelled) {
    net::TcpListener full;
    net::TcpStream filler;
    RawSimulator silent;
    std::uint16_t port = silent.port;
    if (GetParam() == Silence::QueueFull) {
        ASSERT_EQ(full.open(), 0);
        ASSERT_EQ(full.bind({net::loopbackAddress, 0}), 0);
        ASSERT_EQ(full.listen(0), 0);  // room for one connection, which the filler takes
        ASSERT_EQ(filler.open(), 0);
        ASSERT_EQ(filler.connect(*full.localEndpoint(), 2000ms), 0);
        port = full.localEndpoint()->port;
    }
    std::atomic<int> asked{0};
    std::atomic<bool> done{false};
    std::unique_ptr<Transport> transport;
    std::thread opening([&] {
        transport = gf_openTcpTransport(port, "Tarnwick_P3D", [&] { return ++asked >= 3; });
        done.store(true);
    });
    const bool ended = waitUntil([&] { return done.load(); }, 2000ms);
    if (!ended) {  // let a hanging connect fail so that the thread can be joined
        full.close();
        filler.close();
    }
    opening.join();
    EXPECT_TRUE(ended) << "the opening did not see the cancel";
    EXPECT_GE(asked.load(), 3);
    EXPECT_EQ(transport, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Silences, SimconnectTcpOpen, testing::Values(Silence::QueueFull, Silence::NoAnswer),
                         silenceName);

TEST(SimconnectTcp, ASimulatorThatStopsReadingLosesTheLinkWithoutHoldingAnyCall) {
    RawSimulator simulator;
    std::thread greeter = simulator.welcomeOnce();
    const std::uint16_t port = simulator.port;
    gf_setConnector([port](std::string_view name, const OpenCancelled& cancelled) {
        return gf_openTcpTransport(port, name, cancelled);
    });
    Handle handle;
    const HRESULT opened = Open(handle, "Tarnwick_P3D");
    greeter.join();
    gf_resetConnector();
    ASSERT_EQ(opened, S_OK);

    // Calls as a frame's flush and the dispatch make them, until the link is given up.
    const std::vector<std::uint8_t> block(60000, 7);
    Clock::duration longest{};
    const auto timed = [&](auto&& call) {
        const auto start = Clock::now();
        const HRESULT result = call();
        longest = std::max(longest, Clock::now() - start);
        return gf_succeeded(result);
    };
    int calls = 0;
    bool up = true;
    while (up && calls < 5000) {
        ++calls;
        up = timed([&] { return SetDataOnSimObject(handle, 402, 2, 0, 0, 60000, block.data()); });
        if (up && calls % 10 == 0)
            up = timed([&] {
                return CallDispatch(
                    handle, [](const Recv&, void*) {}, nullptr);
            });
    }
    EXPECT_FALSE(up) << "a simulator that reads nothing keeps the link";
    EXPECT_LT(calls, 1000) << "what waits unsent is bounded";
    EXPECT_LT(CallDispatch(
                  handle, [](const Recv&, void*) {}, nullptr),
              0);
    EXPECT_NE(gf_linkFailure(handle).find("does not keep up"), std::string::npos) << gf_linkFailure(handle);
    EXPECT_TRUE(timed([&] { return Close(handle); }));
    EXPECT_LT(longest, 1s) << "a call waited on the stalled socket";
}

TEST(SimconnectTcp, AReadTakesAtMostItsLimitAndLeavesTheRestForTheNext) {
    RawSimulator simulator;
    const SocketId client = gf_connectLoopback(simulator.port, Clock::now() + 2s, {});
    ASSERT_NE(client, noSocket);
    ASSERT_TRUE(simulator.accept());
    // The flooding side writes until every buffer on the way is full.
    const std::vector<std::uint8_t> chunk(65536, 1);
    std::size_t written = 0;
    for (long sent = 1; sent > 0;) {
        sent = gf_sendSome(simulator.peer, chunk);
        if (sent > 0) written += static_cast<std::size_t>(sent);
    }
    ASSERT_GT(written, 64u * 1024u);
    std::vector<std::uint8_t> into;
    EXPECT_EQ(gf_receiveSome(client, into, 16384), 16384);
    EXPECT_EQ(into.size(), 16384u);
    EXPECT_GT(gf_receiveSome(client, into, 16384), 0) << "the rest waits in the socket";
    gf_closeSocket(client);
}

}  // namespace
