// The traffic tick: pacing of creations and removals, two records a tick, the hand-over of
// positions past a busy lock, the farthest-aircraft removal, the withdrawal of live traffic and
// the reset.
#include "foundation/tick_counter.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/tcp_server.h"
#include "simlink/link_state.h"
#include "traffic/aircraft_builder.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace engine_testing;

// Drives gf_runTrafficTick step by step and checks what it hands on. The tests fill the global
// queues and the aircraft list directly, run one or more ticks, and read the outcome from those
// lists or from simCommandQueues, which is guarded by simCommandMutex. Three paths beside the tick
// are covered too: gf_removeFarthestLiveAc, the hook that withdraws live traffic, and
// gf_resetTraffic.
AddRequest requestFor(std::uint32_t id, std::string callsign) {
    AddRequest r;
    r.id = id;
    r.callsign = std::move(callsign);
    return r;
}

class TrafficTickTest : public EngineUnitTest {
protected:
    TrafficTickTest() { simLinkFailed.store(true); }  // no simulator: nothing is asked of it

    // Copies under the lock and releases it on return, so that the tick run next finds the mutex
    // free.
    static std::vector<AddRequest> creationsSent() {
        std::lock_guard lock(simCommandMutex);
        return simCommandQueues.creations;
    }
    static std::vector<std::uint32_t> removalsSent() {
        std::lock_guard lock(simCommandMutex);
        return simCommandQueues.removals;
    }
};

TEST_F(TrafficTickTest, OneCreationEvery50TicksLiveFirstAndOneRemovalEvery10) {
    for (std::uint32_t i = 0; i < 3; ++i) liveAddQueue.push_back(requestFor(5000000 + i, "L" + std::to_string(i)));
    staticAddQueue.push_back(requestFor(7, "S7*"));
    for (std::uint32_t i = 0; i < 12; ++i) RemovalQueue.push_back(900 + i);
    std::vector<std::pair<int, std::uint32_t>> creations;
    std::vector<std::pair<int, std::uint32_t>> removals;
    // Runs ticks 0 to 200. Tick 200 is due for a creation too, and shows that nothing more is sent
    // once the four requests are used up.
    for (int t = 0; t < 201; ++t) {
        const auto beforeCreations = creationsSent().size();
        const auto beforeRemovals = removalsSent().size();
        gf_runTrafficTick();
        // Only the last entry is noted, so two creations in one tick would leave a gap in the
        // expected list.
        if (creationsSent().size() > beforeCreations) creations.emplace_back(t, creationsSent().back().id);
        if (removalsSent().size() > beforeRemovals) removals.emplace_back(t, removalsSent().back());
    }
    // The static request 7 was queued from the start, but goes only after the three live ones.
    EXPECT_EQ(creations,
              (std::vector<std::pair<int, std::uint32_t>>{{0, 5000000}, {50, 5000001}, {100, 5000002}, {150, 7}}));
    ASSERT_EQ(removals.size(), 12u);
    for (std::size_t i = 0; i < removals.size(); ++i) EXPECT_EQ(removals[i].first, static_cast<int>(10 * i));
}

TEST_F(TrafficTickTest, TwoRecordsATickTheThirdWaits) {
    {
        std::lock_guard lock(trafficRecordMutex);
        for (std::uint32_t i = 0; i < 3; ++i) {
            TrafficRecord r;
            r.hexid = 5100000 + i;
            r.identity.callsign = "DLH" + std::to_string(i);
            r.identity.ids.modelId = gf_internModel("A320");
            r.position = pointAt(airport, 5000, 250, 3000);
            incomingRecordQueue.push_back(r);
        }
    }
    gf_runTrafficTick();
    EXPECT_EQ(liveAircraftList.size(), 2u);
    gf_runTrafficTick();
    EXPECT_EQ(liveAircraftList.size(), 3u);
}

TEST_F(TrafficTickTest, BusyLinkLockDropsThatTicksPositions) {
    // Between its points: the tick only moves it, it asks nothing of the link.
    addActive(4736262, 301, {pointAt(airport, 6000, 250, 1000)});
    {
        std::unique_lock held(simCommandMutex);
        // The tick needs a thread of its own, because this one already owns the mutex and may not
        // try to lock it again. The join also proves that the tick does not wait for the lock: a
        // waiting tick would hang the test here.
        std::thread tick([] { gf_runTrafficTick(); });
        tick.join();
        EXPECT_TRUE(simCommandQueues.simSide->empty());
        EXPECT_TRUE(simCommandQueues.trafficSide->empty()) << "the tick's positions are dropped";
    }
    gf_runTrafficTick();
    std::lock_guard lock(simCommandMutex);
    // One position, not two: the one from the busy tick was not kept for later.
    ASSERT_EQ(simCommandQueues.simSide->size(), 1u);
    EXPECT_EQ(simCommandQueues.simSide->front().objectId, 301u);
}

TEST_F(TrafficTickTest, PoppedHexidOfAnAircraftGoneBuildsNoRequest) {
    // No aircraft with this hexid exists, so the tick takes the entry off the stack and has
    // nothing to build a request from.
    AddingStack.push_back(4736262);
    gf_runTrafficTick();
    EXPECT_TRUE(AddingStack.empty());
    EXPECT_TRUE(liveAddQueue.empty());
}

struct FarthestCase {
    const char* name;
    // In nautical miles, like the distances. With a negative limit the farthest aircraft goes
    // whatever its distance.
    double limit;
    std::vector<double> distances;
    int removed;  // index, -1 for none
};
void PrintTo(const FarthestCase& c, std::ostream* os) { *os << c.name; }

class FarthestTest : public EngineUnitTest, public ::testing::WithParamInterface<FarthestCase> {};

TEST_P(FarthestTest, RemovesOnlyAnAircraftClearlyFarther) {
    const FarthestCase& c = GetParam();
    for (std::size_t i = 0; i < c.distances.size(); ++i)
        addActive(5200000 + i, 600 + i, {pointAt(metresFrom(userStand, 0.0, c.distances[i] * 1852.0), 9000, 250, 0)});
    // The result is true when nothing was removed.
    EXPECT_EQ(gf_removeFarthestLiveAc(c.limit), c.removed < 0);
    for (std::size_t i = 0; i < c.distances.size(); ++i)
        EXPECT_EQ(liveAircraftList[i].simState,
                  static_cast<int>(i) == c.removed ? SimState::removingfromsim : SimState::active);
}

// The margin lies between 0.1 and 0.2 miles: at a limit of 5.0 an aircraft at 5.1 stays and one at
// 5.2 goes. Of the two at 7.0, the first in the list goes.
INSTANTIATE_TEST_SUITE_P(Cases, FarthestTest,
                         ::testing::Values(FarthestCase{"FartherThanTheNewcomer", 5.0, {5.05, 5.2}, 1},
                                           FarthestCase{"NotClearlyFarther", 5.0, {5.05, 5.1}, -1},
                                           FarthestCase{"AnyFarthest", -1.0, {3.0, 7.0, 7.0, 2.0}, 1}));

TEST_F(TrafficTickTest, LostRealTrafficWithdrawsTheLiveTraffic) {
    // Four aircraft in four stages: request still queued, request already sent, active, and only
    // buffered. The references are used only until the next aircraft is added; the checks look
    // each one up again by hexid.
    LiveAircraft& queued = addLive(5300000, {pointAt(airport, 6000, 250, 0)});
    queued.simState = SimState::adding2sim;
    liveAddQueue.push_back(requestFor(5300000, queued.identity.callsign));
    LiveAircraft& onItsWay = addLive(5300001, {pointAt(airport, 6000, 250, 0)}, AircraftCategory::Large, "DLH1");
    // The same state as the first aircraft, but without an entry in liveAddQueue: there is no
    // request left to withdraw, so it is marked for removal once it has been created.
    onItsWay.simState = SimState::adding2sim;
    addActive(5300002, 700, {pointAt(airport, 6000, 250, 0)});
    addLive(5300003, {pointAt(airport, 6000, 250, 0)}, AircraftCategory::Large, "DLH3");
    gf_installTrafficHooks();
    ASSERT_NE(realTrafficServer.withdrawLiveTraffic, nullptr);
    realTrafficServer.withdrawLiveTraffic();
    EXPECT_EQ(live(5300000), nullptr) << "its request withdrawn";
    EXPECT_TRUE(live(5300001)->removeWhenCreated);
    EXPECT_EQ(live(5300002)->simState, SimState::removingfromsim);
    EXPECT_EQ(live(5300003)->simState, SimState::buffer);
    EXPECT_TRUE(liveAddQueue.empty());
    // realTrafficServer is global and was given a hook here, so it is reset before another test
    // uses it.
    gf_resetRealTrafficServer();
}

TEST_F(TrafficTickTest, ResetEmptiesTheRunsState) {
    // The state gets values that differ from those expected after the reset, since a check on
    // something already empty would prove nothing.
    addActive(4736262, 301, {pointAt(airport, 6000, 250, 0)});
    staticAircraftList.emplace_back(performanceOf(3, AircraftCategory::Large, "S3*"));
    liveAddQueue.push_back(requestFor(1, "A"));
    staticAddQueue.push_back(requestFor(2, "B"));
    RemovalQueue.push_back(9);
    AddingStack.push_back(4);
    PendingActivation.push_back({});
    twinCheckQueue.push_back(4);
    ghostList.push_back("X_");
    liveIdentities.insert("X");
    gf_postSimMessage({});
    gf_cacheLivery(4736262, installedTitles.front());
    gf_addNoMatch("text");
    fastPollFlag = true;
    currentQnh.store(1030);
    currentWeekSlot.store(99);
    gf_publishParkAirportPlace(ParkAirportPlace{airport, 10.0});
    g_trafficTick.store(12345);
    {
        std::lock_guard lock(trafficRecordMutex);
        incomingRecordQueue.emplace_back();
    }
    gf_resetTraffic();
    EXPECT_TRUE(liveAircraftList.empty() && staticAircraftList.empty() && liveAddQueue.empty() &&
                staticAddQueue.empty() && RemovalQueue.empty() && AddingStack.empty() && PendingActivation.empty() &&
                twinCheckQueue.empty() && ghostList.empty() && liveIdentities.empty());
    EXPECT_TRUE(SimMessageQueue.messages.empty());
    EXPECT_FALSE(gf_cachedLivery(4736262));
    EXPECT_FALSE(gf_isNoMatch("text"));
    EXPECT_FALSE(fastPollFlag);
    EXPECT_EQ(currentQnh.load(), standardQnh);
    EXPECT_EQ(currentWeekSlot.load(), 0u);
    EXPECT_FALSE(gf_hasParkAirport());
    EXPECT_EQ(gf_trafficTickNow(), 0);
    std::lock_guard lock(trafficRecordMutex);
    EXPECT_TRUE(incomingRecordQueue.empty());
}

}  // namespace
