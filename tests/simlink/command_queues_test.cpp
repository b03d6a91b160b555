// The per-frame flush of the command queues through the in-process stand-in.
#include "link_fixture.h"

#include <condition_variable>
#include <thread>

namespace {

using namespace link_testing;
using simconnect::CallKind;

// Tests that need a connection first build a list of steps, which run then works through; the
// journal of calls is read afterwards. Locals that a step captures by reference must therefore
// live until run returns.
class CommandQueuesTest : public LinkTest {
protected:
    // Connected, with the user aircraft's id known (1 in the stand-in) and two AI objects made.
    std::vector<Step> connectedWithObjects() {
        return {connected(), act([] {
                    UserAircraftState ignored;
                    // The position itself is not used: the request is what makes userObjectId
                    // known, and the until step waits for that. The tests then address the two AI
                    // objects as 2 and 3.
                    gf_requestUserPosition(ignored);
                    gf_queueAiCreation(creation(0x4B0001, "KLM1"));
                    gf_queueAiCreation(creation(0x4B0002, "KLM2"));
                }),
                frames(1), pass(), until([] { return userObjectId.load() == 1; })};
    }

    std::vector<std::uint32_t> setDataObjects() {
        std::vector<std::uint32_t> ids;
        for (const auto& call : journal->of(CallKind::SetDataOnSimObject)) ids.push_back(call.objectId);
        return ids;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> transmitted() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
        for (const auto& call : journal->of(CallKind::TransmitClientEvent))
            events.emplace_back(call.eventId, call.value);
        return events;
    }
};

TEST_F(CommandQueuesTest, AFrameSendsCreationsWithTheirPacketIdsAndPosesOnlyAboveTheUser) {
    makeSim();
    auto steps = connectedWithObjects();
    std::vector<std::uint32_t> pendingPackets;
    steps.push_back(act([&] {
        for (const auto& p : pendingCreations) pendingPackets.push_back(p.packetId);
        // Of these four poses only those for 2 and 3 may go out: 0 is no AI object and 1 is the
        // user's own aircraft.
        swapInPositions({positionFor(0, 47.0), positionFor(1, 47.1), positionFor(2, 47.2), positionFor(3, 47.3)});
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    double movedLatitude = 0.0;
    steps.push_back(
        act([&] { sim->inspect([&](simhost::SimWorld& world) { movedLatitude = world.objects.at(3).latitude; }); }));
    steps.push_back(frames(1));  // no swap in between: nothing more
    steps.push_back(pass());
    run(steps);

    const auto creates = journal->of(CallKind::AICreateNonATCAircraft);
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[0].unit, "KLM1");
    EXPECT_EQ(creates[0].name, "Demo Livery");
    EXPECT_EQ(creates[0].requestId, 104u);
    std::vector<std::uint32_t> standInPackets;
    for (const auto& line : traceOf("call"))
        if (line.at("op") == "AICreateNonATCAircraft") standInPackets.push_back(line.at("packet"));
    EXPECT_EQ(pendingPackets, standInPackets);
    EXPECT_EQ(setDataObjects(), (std::vector<std::uint32_t>{2, 3}));
    for (const auto& call : journal->of(CallKind::SetDataOnSimObject)) {
        EXPECT_EQ(call.defineId, 402u);
        EXPECT_EQ(call.unitSize, 64u);
        EXPECT_EQ(call.block.size(), 64u);
    }
    // Read from the simulated world, not the journal, so it shows that the pose queued for object
    // 3 took effect.
    EXPECT_NEAR(movedLatitude, 47.3, 1e-9);
}

// The light set alone gives the first seven events, alternating 1 and 0 so that two exchanged
// neighbours would show. Then come engine start 221, flaps 218 with 8000, engine shutdown 222, and
// the single lights 208 and 212, which reuse ids from the set.
TEST_F(CommandQueuesTest, EventsGoInQueueOrderAndFlapsSitBetweenTwoReleases) {
    makeSim();
    auto steps = connectedWithObjects();
    steps.push_back(act([] {
        gf_queueLights(2, LightSet{1, 0, 1, 0, 1, 0, 1});
        gf_queueEngineStart(3);
        gf_queueEvent(3, 218, 8000);
        gf_queueEngineShutdown(2);
        gf_queueNavLights(3, 0);
        gf_queueCabinLights(3, 1);
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    run(steps);

    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{208, 1},    {207, 0}, {211, 1}, {209, 0},
                                                                        {210, 1},    {213, 0}, {212, 1}, {221, 0},
                                                                        {218, 8000}, {222, 0}, {208, 0}, {212, 1}};
    EXPECT_EQ(transmitted(), expected);
    // Release, flaps, release: the calls around the flaps event.
    std::vector<CallKind> aroundFlaps;
    // Object 3 also gets engine and light events in this frame, yet only two releases are
    // expected, so they belong to the flaps event alone.
    for (const auto& call : journal->calls)
        if ((call.kind == CallKind::AIReleaseControl && call.objectId == 3) ||
            (call.kind == CallKind::TransmitClientEvent && call.eventId == 218))
            aroundFlaps.push_back(call.kind);
    EXPECT_EQ(aroundFlaps, (std::vector<CallKind>{CallKind::AIReleaseControl, CallKind::TransmitClientEvent,
                                                  CallKind::AIReleaseControl}));
    for (const auto& call : journal->of(CallKind::TransmitClientEvent)) EXPECT_EQ(call.groupId, 301u);
}

TEST_F(CommandQueuesTest, AFlapsEventThatFailsIsNotFollowedByTheSecondRelease) {
    makeSim();
    // Refuses just the flaps event of object 3. The same event for object 2 passes, so one run
    // shows both the sequence cut short and the full one.
    journal->refuse = [](const simconnect::Call& call) {
        return call.kind == CallKind::TransmitClientEvent && call.eventId == 218 && call.objectId == 3;
    };
    auto steps = connectedWithObjects();
    steps.push_back(act([] {
        gf_queueEvent(3, 218, 8000);
        gf_queueEvent(2, 218, 4000);
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    run(steps);
    std::vector<std::pair<CallKind, std::uint32_t>> aroundFlaps;  // kind and object
    for (const auto& call : journal->calls)
        if (call.kind == CallKind::AIReleaseControl ||
            (call.kind == CallKind::TransmitClientEvent && call.eventId == 218))
            aroundFlaps.emplace_back(call.kind, call.objectId);
    // A refused call is still journaled. Object 3 has one release and its failed event, object 2
    // has release, event, release: the failure does not hold up the rest of the queue.
    EXPECT_EQ(aroundFlaps, (std::vector<std::pair<CallKind, std::uint32_t>>{{CallKind::AIReleaseControl, 3},
                                                                            {CallKind::TransmitClientEvent, 3},
                                                                            {CallKind::AIReleaseControl, 2},
                                                                            {CallKind::TransmitClientEvent, 2},
                                                                            {CallKind::AIReleaseControl, 2}}));
    EXPECT_EQ(shownNotice(), "SimConnect TransmitClientEvent: 218 fails");
    EXPECT_FALSE(simLinkFailed.load()) << "a failed event ends nothing";
}

// Holds simCommandMutex on its own thread until released.
class MutexHolder {
public:
    MutexHolder()
        : thread_([this] {
              // simCommandMutex stays locked for as long as this lambda runs, since waiting on
              // changed_ gives up only mutex_, which guards just the two flags.
              std::unique_lock hold(simCommandMutex);
              std::unique_lock lock(mutex_);
              held_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return release_; });
          }) {
        // The constructor returns only when the thread has reported the lock, so a frame that
        // follows finds simCommandMutex taken.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
        // After the join simCommandMutex is free. The destructor calls release again, and the
        // joinable check keeps that second call from joining twice.
        if (thread_.joinable()) thread_.join();
    }
    ~MutexHolder() { release(); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool release_ = false;
    // Declared last so that the mutex, the condition and the flags exist before the thread starts
    // to use them.
    std::thread thread_;
};

TEST_F(CommandQueuesTest, ABusyMutexSkipsOneFrameAndTheNextSendsEverythingInOrder) {
    makeSim();
    auto steps = connectedWithObjects();
    std::optional<MutexHolder> holder;
    std::size_t sentWhileBusy = 99;
    steps.push_back(act([&] {
        // The order here is event, creation, position, event, removal. It differs from the order
        // expected below, so the result shows that the flush sorts by kind and not by time of
        // queueing.
        gf_queueEngineStart(2);
        gf_queueAiCreation(creation(0x4B0003, "KLM3"));
        swapInPositions({positionFor(2, 47.5)});
        gf_queueNavLights(3, 1);
        gf_queueRemoval(2);
        // Comes last, since anything that needs simCommandMutex would block from here until
        // release.
        holder.emplace();
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    steps.push_back(act([&] {
        // Counted after the busy frame: a call sent in that frame would fall below this mark and
        // be missing from the list compared at the end.
        sentWhileBusy = journal->size();
        holder->release();
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    run(steps);

    const std::size_t before = sentWhileBusy;
    ASSERT_LE(before, journal->calls.size());
    std::vector<CallKind> after;
    for (std::size_t i = before; i < journal->calls.size(); ++i) after.push_back(journal->calls[i].kind);
    // Nothing left during the busy frame; the next one sends positions, events, creations, removals.
    EXPECT_EQ(after, (std::vector<CallKind>{CallKind::SetDataOnSimObject, CallKind::TransmitClientEvent,
                                            CallKind::TransmitClientEvent, CallKind::AICreateNonATCAircraft,
                                            CallKind::AIRemoveObject}));
}

// Three removals are queued and one call is expected, for object 3. The log still has a line for 0
// and for 1, so such a line is no proof that a call went out.
TEST_F(CommandQueuesTest, RemovalsOfTheUserOrOfIdZeroNeverReachTheSimulator) {
    makeSim();
    auto steps = connectedWithObjects();
    steps.push_back(act([] {
        gf_queueRemoval(0);
        gf_queueRemoval(1);
        gf_queueRemoval(3);
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    run(steps);
    const auto removes = journal->of(CallKind::AIRemoveObject);
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(removes[0].objectId, 3u);
    EXPECT_EQ(removes[0].requestId, 105u);
    const auto log = logLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "==> SimConnect call to remove ac with objectid 0"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "==> SimConnect call to remove ac with objectid 1"), log.end());
}

TEST_F(CommandQueuesTest, AFailedLinkOnlyEmptiesTheQueues) {
    makeSim();
    auto steps = connectedWithObjects();
    std::size_t before = 0;
    // With the link marked as failed, one entry goes into creations, events, removals and the
    // simulator's side of the positions. The next frame must empty them all without adding a call
    // to the journal.
    steps.push_back(act([&] {
        simLinkFailed.store(true);
        before = journal->size();
        gf_queueAiCreation(creation(0x4B0009, "KLM9"));
        gf_queueEngineStart(2);
        gf_queueRemoval(2);
        swapInPositions({positionFor(2, 47.5)});
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    run(steps);
    EXPECT_EQ(journal->size(), before);
    std::lock_guard lock(simCommandMutex);
    EXPECT_TRUE(simCommandQueues.creations.empty());
    EXPECT_TRUE(simCommandQueues.events.empty());
    EXPECT_TRUE(simCommandQueues.removals.empty());
    EXPECT_TRUE(simCommandQueues.simSide->empty());
    EXPECT_EQ(pendingCreations.size(), 2u);  // the two made before the failure, nothing added
}

TEST_F(CommandQueuesTest, AFailedLinkFlushLeavesTheSideTheWorkerIsFilling) {
    // The worker appends to its side without the mutex; only the swap is locked.
    simLinkFailed.store(true);
    // One pose lies on each side. The flush must drop the one for object 3 and keep the one for
    // object 2, because clearing the traffic side would race with the worker's unlocked append.
    simCommandQueues.trafficSide->push_back(positionFor(2, 47.5));
    simCommandQueues.simSide->push_back(positionFor(3, 47.6));
    gf_flushSimCommands();
    ASSERT_EQ(simCommandQueues.trafficSide->size(), 1u);
    EXPECT_EQ(simCommandQueues.trafficSide->front().objectId, 2u);
    EXPECT_TRUE(simCommandQueues.simSide->empty());
}

TEST_F(CommandQueuesTest, AFailedCreationEndsTheRunWithSimConnectError) {
    // No connection: every call fails as a closed link would.
    gf_queueAiCreation(creation(0x4B0001, "KLM1"));
    // One failed creation is enough: it marks the link as failed, leaves nothing pending and asks
    // for a stop with a restart delay of 9 seconds.
    gf_flushSimCommands();
    EXPECT_TRUE(simLinkFailed.load());
    EXPECT_TRUE(pendingCreations.empty());
    EXPECT_TRUE(stopRequest.stop.load());
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simConnectError);
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 9);
    // The id is logged in decimal: 0x4B0001 is 75 * 65536 + 1 = 4915201.
    const auto log = logLines();
    EXPECT_NE(
        std::find(log.begin(), log.end(),
                  "==> ! Simcon call to create ac in sim failed, hexid:4915201, liv: 'Demo Livery', callsign: KLM1)"),
        log.end());
}

}  // namespace
