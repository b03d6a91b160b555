// The stand-in's TCP side: a client that asks for much and reads nothing is dropped with a log
// line instead of having its messages pile up without end; a faster speed runs its frames faster.
#include "platform/simconnect/call.h"
#include "platform/simconnect/wire_format.h"
#include "platform/simconnect/wire_socket.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "tools/simhost/tcp_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using namespace simconnect;
using namespace std::chrono_literals;
using testing_support::waitUntil;

// Writes the whole buffer, waiting while the stand-in reads it.
bool lf_sendAll(SocketId socket, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const long sent = gf_sendSome(socket, bytes);
        if (sent < 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
        std::vector<PollEntry> entries{{socket, true}};
        if (sent == 0 && !gf_poll(entries, 100)) return false;
    }
    return true;
}

TEST(SimhostTcpHost, AClientThatReadsNothingIsDroppedWithALogLine) {
    const testing_support::TempFolder folder;
    simhost::SimWorld world;
    simhost::gf_initWorld(world, {}, nullptr);
    simhost::HostOptions options;
    options.portFile = (folder / "port").string();
    options.unsentLimit = 256 * 1024;
    std::mutex logMutex;
    std::vector<std::string> logged;
    options.log = [&](std::string_view line) {
        std::lock_guard lock(logMutex);
        logged.emplace_back(line);
    };
    std::atomic<bool> stop{false};
    std::string error;
    std::thread host([&] { simhost::gf_runTcpHost(world, options, stop, error); });
    ASSERT_TRUE(waitUntil([&] { return !testing_support::readFile(folder / "port").empty(); }));
    const auto port = static_cast<std::uint16_t>(std::stoi(testing_support::readFile(folder / "port")));

    // A hundred aircraft, then many requests for all of them: far more replies than the
    // sockets on the way hold.
    std::vector<std::uint8_t> out;
    gf_appendHello(out, "Greedy Client");
    Call call;
    call.kind = CallKind::AddToDataDefinition;
    call.defineId = 404;
    call.name = "ATC ID";
    call.dataType = DataType::String32;
    gf_appendCall(out, call);
    call = {};
    call.kind = CallKind::AICreateNonATCAircraft;
    call.name = "Livery";
    call.position = {47.4581, 8.5555, 0.0, 0.0, 0.0, 0.0, 1, 0};
    for (int i = 0; i < 100; ++i) {
        call.unit = "G" + std::to_string(i);
        gf_appendCall(out, call);
    }
    call = {};
    call.kind = CallKind::RequestDataOnSimObjectType;
    call.requestId = 101;
    call.defineId = 404;
    call.radiusMeters = 20000.0;
    call.objectType = ObjectType::Aircraft;
    for (int i = 0; i < 600; ++i) gf_appendCall(out, call);
    const SocketId client = gf_connectLoopback(port, std::chrono::steady_clock::now() + 2s, {});
    ASSERT_NE(client, noSocket);
    EXPECT_TRUE(lf_sendAll(client, out));

    const bool dropped = waitUntil(
        [&] {
            std::lock_guard lock(logMutex);
            return !logged.empty();
        },
        10s);
    stop.store(true);
    host.join();
    gf_closeSocket(client);
    ASSERT_TRUE(dropped) << "the client that reads nothing was kept";
    EXPECT_NE(logged[0].find("client 1 does not read its messages ("), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("bytes unsent): dropped"), std::string::npos) << logged[0];
    EXPECT_TRUE(world.sessions.empty());
    EXPECT_EQ(world.objects.size(), 1u) << "its aircraft left with it";
}

// Forty simulator seconds at twenty times the speed pass well before forty wall seconds would.
TEST(SimhostTcpHost, TheSpeedRunsTheSimulatorsSecondsFasterThanTheWallClock) {
    simhost::SimWorld world;
    simhost::gf_initWorld(world, {}, nullptr);
    simhost::HostOptions options;
    options.speed = 20.0;
    options.durationSeconds = 40.0;
    const std::atomic<bool> stop{false};
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(simhost::gf_runTcpHost(world, options, stop, error)) << error;
    const auto wall = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(world.summary.frames, 40u * simhost::framesPerSecond);
    EXPECT_LT(wall, 20s) << "the frames came at the wall clock's pace";
}

}  // namespace
