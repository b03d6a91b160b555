// The client layer's promises to its callers, checked against the in-process stand-in:
// messages only inside CallDispatch, rising packet ids named by exceptions, failures after
// Close or loss of the link, and safe use from several threads at once.
#include "tools/simhost_test_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

using namespace simconnect;
using simhost_test::SimhostClient;

// Drives the client calls against a simulator that runs inside the test and moves only when a test
// steps it. Calls send packets and return at once; replies, events and exceptions wait until
// CallDispatch hands them to a callback with a context pointer. A refused request therefore shows
// up later as an exception that carries the packet id of the failed call. Handles stop working
// after Close or once the QUIT message has been dispatched.
constexpr std::uint32_t titleDef = 407;

TEST(SimconnectConnection, MessagesArriveOnlyInsideCallDispatch) {
    SimhostClient client;
    ASSERT_EQ(Open(client.handle, "Tarnwick_P3D"), S_OK);
    std::atomic<int> delivered{0};
    // The callback captures nothing, so its state has to travel through the context pointer.
    auto count = [](const Recv&, void* context) { ++*static_cast<std::atomic<int>*>(context); };
    AddToDataDefinition(client.handle, titleDef, "TITLE", "", DataType::StringV);
    SubscribeToSystemEvent(client.handle, 204, "Frame");
    RequestDataOnSimObject(client.handle, 106, titleDef, userObject, Period::Once);
    client.sim.stepFrames(10);
    EXPECT_EQ(delivered.load(), 0) << "nothing is delivered by the calls or by the simulator's frames";
    ASSERT_EQ(CallDispatch(client.handle, count, &delivered), S_OK);
    // The frames stepped above were queued one by one, so ten events come out of a single
    // dispatch.
    EXPECT_EQ(delivered.load(), 1 + 1 + 10) << "OPEN, the title reply and ten frames";
    ASSERT_EQ(CallDispatch(client.handle, count, &delivered), S_OK);
    EXPECT_EQ(delivered.load(), 12) << "each message once";
}

TEST(SimconnectConnection, PacketIdsRiseByOneAndExceptionsNameTheFailedCall) {
    simhost::Scenario scenario;
    // Makes the simulator refuse this one title, so the second of the three calls below fails.
    scenario.refusedTitles = {"Refused Livery"};
    SimhostClient client(scenario);
    ASSERT_TRUE(client.open());
    std::uint32_t first = 0, second = 0, third = 0;
    MapClientEventToSimEvent(client.handle, 220, "GEAR_SET");
    ASSERT_EQ(GetLastSentPacketID(client.handle, first), S_OK);
    AICreateNonATCAircraft(client.handle, "Refused Livery", "D-AAAA", {}, 104);
    // Has to be read right after the call it belongs to, because the next call overwrites it.
    GetLastSentPacketID(client.handle, second);
    AICreateNonATCAircraft(client.handle, "Good Livery", "D-AAAB", {}, 104);
    GetLastSentPacketID(client.handle, third);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, second + 1);
    const auto exceptions = client.dispatchOf(RecvId::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].exception, Exception::CreateObjectFailed);
    // The create call itself does not report the refusal; sendId is what ties the late exception
    // to the second call.
    EXPECT_EQ(exceptions[0].sendId, second);
}

// A transport that numbers its packets its own way, as a real simulator's library does.
class OwnNumbers final : public Transport {
public:
    bool send(Call& call) override {
        call.packetId = last_ = next_;
        // Steps of three make the ids 700, 703 and so on, so a layer that counted its own calls by
        // one would give different numbers.
        next_ += 3;
        return true;
    }
    bool receive(std::vector<Recv>&) override { return true; }
    void close() override {}
    // Gives the id of the last packet sent, not the next one; before the first send it is 0.
    std::uint32_t lastSentPacketId() const override { return last_; }

private:
    std::uint32_t next_ = 700;
    std::uint32_t last_ = 0;
};

TEST(SimconnectConnection, TheLastSentPacketIdIsTheOneTheTransportGaveTheCall) {
    gf_setConnector([](std::string_view, const OpenCancelled&) { return std::make_unique<OwnNumbers>(); });
    Handle handle;
    ASSERT_EQ(Open(handle, "Tarnwick_P3D"), S_OK);
    // Only Open uses the connector. The handle keeps the transport it got, so the default can come
    // back while the connection is in use.
    gf_resetConnector();
    std::uint32_t packet = 0;
    ASSERT_EQ(GetLastSentPacketID(handle, packet), S_OK);
    EXPECT_EQ(packet, 0u) << "nothing sent yet";
    AICreateNonATCAircraft(handle, "Livery", "D-AAAA", {}, 104);
    GetLastSentPacketID(handle, packet);
    EXPECT_EQ(packet, 700u);
    AIRemoveObject(handle, 5, 105);
    GetLastSentPacketID(handle, packet);
    // The second call took the transport's next number, 700 + 3.
    EXPECT_EQ(packet, 703u);
    Close(handle);
}

TEST(SimconnectConnection, CallsOnAClosedOrLostConnectionFail) {
    simhost::Scenario scenario;
    simhost::ScriptEvent quit;
    // Simulated seconds, so the quit happens when the test steps the clock and not after real
    // time.
    quit.at = 1.0;
    quit.kind = simhost::ScriptKind::Quit;
    scenario.events = {quit};
    SimhostClient client(scenario);
    ASSERT_TRUE(client.open());
    Handle second;
    ASSERT_EQ(Open(second, "Other client"), S_OK);
    // Closing the second handle leaves the first connection working, as the rest of the test
    // shows.
    ASSERT_EQ(Close(second), S_OK);
    std::uint32_t packet = 0;
    EXPECT_LT(MapClientEventToSimEvent(second, 220, "GEAR_SET"), 0);
    EXPECT_LT(GetLastSentPacketID(second, packet), 0);
    EXPECT_LT(CallDispatch(second, simhost_test::collect, nullptr), 0);
    EXPECT_LT(Close(second), 0) << "closing twice fails";
    // A handle that was not opened fails like a closed one.
    Handle none;
    EXPECT_LT(AIRemoveObject(none, 5, 105), 0);

    client.sim.stepSeconds(1.0);
    // The link ends with this dispatch: it still hands out what was queued, with QUIT last, and
    // the calls after it fail.
    const auto last = client.dispatch();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().id, RecvId::Quit) << "the QUIT is still delivered";
    EXPECT_LT(AIRemoveObject(client.handle, 5, 105), 0);
    EXPECT_LT(CallDispatch(client.handle, simhost_test::collect, nullptr), 0);
    Handle late;
    EXPECT_LT(Open(late, "Tarnwick_P3D"), 0) << "the simulator is gone";
    // A failed Open leaves the handle null, so it can be passed to Open again.
    EXPECT_EQ(late, nullptr);
}

TEST(SimconnectConnection, OpenFailsUntilTheSimulatorHasStarted) {
    simhost::Scenario scenario;
    scenario.startsAt = 2.0;
    SimhostClient client(scenario);
    EXPECT_LT(Open(client.handle, "Tarnwick_P3D"), 0);
    EXPECT_EQ(client.handle, nullptr);
    // 1.9 seconds is still short of the start at 2.0; the 0.1 below reaches it.
    client.sim.stepSeconds(1.9);
    EXPECT_LT(Open(client.handle, "Tarnwick_P3D"), 0);
    client.sim.stepSeconds(0.1);
    ASSERT_EQ(Open(client.handle, "Tarnwick_P3D"), S_OK);
    // The two failed attempts leave no trace: only the Open that worked produces an OPEN message.
    const auto open = client.dispatchOf(RecvId::Open);
    ASSERT_EQ(open.size(), 1u);
}

TEST(SimconnectConnection, AHandlerMayCallOperationsOnItsOwnConnection) {
    SimhostClient client;
    ASSERT_TRUE(client.open());
    SubscribeToSystemEvent(client.handle, 202, "ObjectAdded");
    AICreateNonATCAircraft(client.handle, "Livery", "D-AAAA", {47.0, 8.0, 0, 0, 0, 0, 1, 0}, 104);
    // Carries the handle into the callback, which needs it for its own call, and brings the count
    // back out.
    struct Context {
        Handle handle;
        int released = 0;
    } context{client.handle};
    auto onMessage = [](const Recv& message, void* raw) {
        auto* c = static_cast<Context*>(raw);
        // This call runs while CallDispatch is still on the stack. If the connection held a plain
        // mutex during the callback, it would deadlock here.
        if (message.id == RecvId::EventObjectAddRemove && AIReleaseControl(c->handle, message.data, 103) == S_OK)
            ++c->released;
    };
    ASSERT_EQ(CallDispatch(client.handle, onMessage, &context), S_OK);
    EXPECT_EQ(context.released, 1);
    // S_OK tells only that the call was sent, so the simulator's own state is checked too. at()
    // throws if no object has id 2.
    client.sim.inspect([](simhost::SimWorld& world) { EXPECT_TRUE(world.objects.at(2).released); });
}

// Two threads make requests while a third dispatches: every request is answered once, and the
// packet ids of all calls are distinct and without gaps.
TEST(SimconnectConnection, TwoCallingThreadsAndADispatchingThreadShareOneConnection) {
    SimhostClient client;
    ASSERT_TRUE(client.open());
    AddToDataDefinition(client.handle, titleDef, "TITLE", "", DataType::StringV);
    constexpr int perThread = 400;
    std::atomic<bool> stop{false};
    std::vector<Recv> received;
    // Only this thread touches received until it is joined, so the vector needs no lock.
    std::thread dispatcher([&] {
        while (!stop.load()) CallDispatch(client.handle, simhost_test::collect, &received);
        // Replies may arrive between the last dispatch in the loop and the stop flag; this extra
        // round collects them.
        CallDispatch(client.handle, simhost_test::collect, &received);
    });
    // The request number tells the two callers' replies apart when they are counted at the end.
    auto caller = [&](std::uint32_t request) {
        for (int i = 0; i < perThread; ++i) {
            EXPECT_EQ(RequestDataOnSimObject(client.handle, request, titleDef, userObject, Period::Once), S_OK);
            // Moves the simulator on in the middle of the traffic, eight times per thread: 400
            // calls, one step in 50.
            if (i % 50 == 0) client.sim.stepFrames(1);
        }
    };
    std::thread a(caller, 1u), b(caller, 2u);
    a.join();
    b.join();
    // Set after both callers have been joined, so the dispatcher's last round sees every request.
    stop.store(true);
    dispatcher.join();
    std::uint32_t last = 0;
    GetLastSentPacketID(client.handle, last);
    // One packet for the data definition and 2 * 400 requests make 801; a lost or doubled number
    // would change the last id.
    EXPECT_EQ(last, 1u + 2u * perThread);
    int fromA = 0, fromB = 0;
    for (const Recv& message : received) {
        // The OPEN message can be among those received and is no reply to a request.
        if (message.id != RecvId::SimObjectData) continue;
        EXPECT_EQ(gf_readText(message.block, 0, 0), simhost::Scenario{}.title);
        (message.requestId == 1 ? fromA : fromB)++;
    }
    EXPECT_EQ(fromA, perThread);
    EXPECT_EQ(fromB, perThread);
}

}  // namespace
