// Simulator messages and configuration: the activation of created aircraft, removals at every
// stage of a creation, failed creations, removal reports, centre-of-gravity replies and the
// configuration setters.
#include "traffic/sim_messages.h"

#include "aircraftdata/livery_matching.h"
#include "foundation/tick_counter.h"
#include "simlink/sim_ids.h"
#include "traffic/aircraft_builder.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/flight_plans.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;
using Event = std::pair<std::uint32_t, std::uint32_t>;

// The tests play the simulator: they post a message, let the handler run and look at the aircraft,
// the queues and the events sent to the object. Each run of the handler is one tick for the
// aircraft waiting for activation, so a creation report is followed by some 200 further runs
// before the aircraft is active. Until then a removal can only be noted, and it is carried out
// when the activation comes. Since handling a message can erase an aircraft, many checks look it
// up again by its id.
constexpr std::uint32_t hexid = 4736262;
constexpr std::uint32_t objectId = 501;

class SimMessagesTest : public EngineUnitTest {
protected:
    // A live aircraft whose creation is on its way.
    LiveAircraft& creating(bool airborne, FlightState state) {
        // The state says that the creation has been sent but not answered. The altitude is set as
        // well as the track points, because the landing lights at activation depend on it.
        LiveAircraft& ac = addLive(hexid, {pointAt(airport, airborne ? 6000.0 : 0.0, airborne ? 250.0 : 10.0, 0),
                                           pointAt(metresFrom(airport, 90, 500), airborne ? 6000.0 : 0.0, 250.0, 500)});
        ac.simState = SimState::adding2sim;
        ac.flightState = state;
        ac.position.altitude = airborne ? 6000.0 : 0.0;
        return ac;
    }
    // Posting and handling go together, so a report already uses up one tick of an activation. The
    // meaning of v1 and v2 depends on the type: a creation report carries the height above the
    // ground in v2, a centre-of-gravity reply the height in v1 and the pitch in v2.
    static void report(SimMessageType type, std::uint32_t id, std::uint32_t object = objectId, double v1 = 0.0,
                       double v2 = 0.0) {
        gf_postSimMessage({object, id, 0, type, v1, v2});
        gf_handleSimMessages();
    }
    static bool hasEvent(const std::vector<Event>& events, std::uint32_t id, std::uint32_t data) {
        return std::find(events.begin(), events.end(), Event{id, data}) != events.end();
    }
};

TEST_F(SimMessagesTest, CreatedAircraftTogglesItsLightsTwiceAndIsActivatedAt200Ticks) {
    creating(true, FlightState::flying);
    report(SimMessageType::liveCreated, hexid, objectId, 0.0, 2500.0);
    EXPECT_EQ(live(hexid)->objectId, objectId);
    std::vector<int> toggles;
    int activatedAt = -1;
    // The report took the first tick, so pass n is tick n + 1: the toggles at passes 49 and 99 are
    // ticks 50 and 100. The bound of 205 ends the loop when no activation comes.
    for (int pass = 1; pass <= 205 && activatedAt < 0; ++pass) {
        // Clearing before each pass ties the events to that pass. The loop stops at the
        // activation, so the events checked afterwards are those of the activating pass alone.
        clearEvents();
        gf_handleSimMessages();
        const auto events = eventsFor(objectId);
        if (hasEvent(events, sim_id::allLightsToggle, 0)) toggles.push_back(pass);
        if (live(hexid)->simState == SimState::active) activatedAt = pass;
    }
    // The report's own pass counts the first tick.
    EXPECT_EQ(toggles, (std::vector<int>{49, 99}));
    EXPECT_EQ(activatedAt, 200);
    EXPECT_TRUE(PendingActivation.empty());
    const auto events = eventsFor(objectId);
    EXPECT_TRUE(hasEvent(events, sim_id::engineAutoStart, 0));
    EXPECT_TRUE(hasEvent(events, sim_id::spoilersSet, 0));
    EXPECT_TRUE(hasEvent(events, sim_id::navLightsSet, 1));
    EXPECT_TRUE(hasEvent(events, sim_id::strobesSet, 1));
    EXPECT_TRUE(hasEvent(events, sim_id::taxiLightsSet, 0));
    EXPECT_TRUE(hasEvent(events, sim_id::landingLightsSet, 1)) << "at 6000 ft";
    EXPECT_TRUE(hasEvent(events, sim_id::cabinLightsSet, 1)) << "2500 ft above the ground";
    // The data value is ignored here, so a gear event of either kind fails the test.
    for (const auto& [id, data] : events) EXPECT_NE(id, sim_id::gearSet) << "the gear is not set at activation";
}

TEST_F(SimMessagesTest, TaxiingAircraftIsActivatedForTheGround) {
    creating(false, FlightState::taxi);
    report(SimMessageType::liveCreated, hexid, objectId, 0.0, 0.0);
    // The height of 0 in the report puts the aircraft on the ground at once, well before it is
    // activated.
    EXPECT_TRUE(live(hexid)->onGround);
    for (int pass = 0; pass < 200; ++pass) gf_handleSimMessages();
    ASSERT_EQ(live(hexid)->simState, SimState::active);
    const auto events = eventsFor(objectId);
    EXPECT_TRUE(hasEvent(events, sim_id::engineAutoStart, 0));
    EXPECT_TRUE(hasEvent(events, sim_id::taxiLightsSet, 1));
    EXPECT_TRUE(hasEvent(events, sim_id::beaconLightsSet, 1));
    EXPECT_TRUE(hasEvent(events, sim_id::strobesSet, 0));
    EXPECT_TRUE(hasEvent(events, sim_id::throttleSet, 0));
    EXPECT_TRUE(hasEvent(events, sim_id::flapsSet, 3072)) << "flaps 1 when taxiing";
}

TEST_F(SimMessagesTest, RemovalWhileQueuedCancelsTheRequest) {
    // The request put into the queue below has not gone to the simulator yet, so taking it out is
    // enough. No object exists, and the removal queue has to stay empty.
    LiveAircraft& ac = creating(true, FlightState::flying);
    AddRequest request;
    request.callsign = ac.identity.callsign;
    request.id = hexid;
    liveAddQueue.push_back(request);
    gf_removeAircraftFromSim(ac);
    EXPECT_TRUE(ac.cancelled);
    EXPECT_TRUE(liveAddQueue.empty());
    EXPECT_TRUE(RemovalQueue.empty());
}

TEST_F(SimMessagesTest, RemovalWhileBeingCreatedRemovesTheObjectAtActivation) {
    LiveAircraft& ac = creating(true, FlightState::flying);
    // No request is left in the queue, so the creation cannot be called back and there is no
    // object id to remove by. The removal is kept as a flag.
    gf_removeAircraftFromSim(ac);
    EXPECT_TRUE(ac.removeWhenCreated);
    report(SimMessageType::liveCreated, hexid, objectId, 0.0, 2500.0);
    // The aircraft goes through the whole wait like any other, and at the activation the flag
    // sends it to removal instead of to the active state.
    for (int pass = 0; pass < 200; ++pass) gf_handleSimMessages();
    EXPECT_EQ(live(hexid)->simState, SimState::removingfromsim);
    EXPECT_EQ(RemovalQueue, (std::deque<std::uint32_t>{objectId}));
    EXPECT_TRUE(PendingActivation.empty());
}

TEST_F(SimMessagesTest, SecondRemovalOfAnAircraftBeingRemovedDoesNothing) {
    LiveAircraft& ac = addActive(hexid, objectId, {pointAt(airport, 6000, 250, 0)});
    gf_removeAircraftFromSim(ac);
    // A second entry in the queue would ask the simulator to remove the same object twice.
    gf_removeAircraftFromSim(ac);
    EXPECT_EQ(RemovalQueue, (std::deque<std::uint32_t>{objectId}));
    // An aircraft waiting to respawn with another livery is already losing its object. Changing
    // its state would make the removal report drop it instead of returning it to the buffer.
    ac.simState = SimState::liveryrespawn;
    gf_removeAircraftFromSim(ac);
    EXPECT_EQ(ac.simState, SimState::liveryrespawn);
    EXPECT_EQ(RemovalQueue.size(), 1u);
}

TEST_F(SimMessagesTest, FailedCreationDropsTheAircraftAndItsTitle) {
    creating(true, FlightState::flying);
    const std::string_view title = live(hexid)->liveryTitle;
    report(SimMessageType::creationFailed, hexid, 0);
    EXPECT_EQ(live(hexid), nullptr);
    EXPECT_TRUE(gf_liveryFailed(title));
    // A second aircraft of the same category gets its title emptied, so the matching has to choose
    // one and must pass over the title that failed. Otherwise the same creation could fail again
    // and again.
    AircraftPerformance next = performanceOf(hexid + 1, AircraftCategory::Large);
    next.liveryTitle = {};
    gf_matchLivery(next);
    EXPECT_NE(next.liveryTitle, title) << "the next attempt takes another livery";
    EXPECT_NE(logBody().find("could not be created by your Sim!"), std::string::npos);
}

// An object that no aircraft owns would stay in the simulator with nothing to steer or remove it,
// so the report itself leads to its removal. This holds for live and static creations alike, and
// neither leaves an activation waiting.
TEST_F(SimMessagesTest, CreationReportWithoutItsAircraftRemovesTheObject) {
    report(SimMessageType::liveCreated, hexid, objectId, 0.0, 100.0);
    EXPECT_EQ(RemovalQueue, (std::deque<std::uint32_t>{objectId}));
    report(SimMessageType::staticCreated, 17, objectId + 1);
    EXPECT_EQ(RemovalQueue, (std::deque<std::uint32_t>{objectId, objectId + 1}));
    EXPECT_TRUE(PendingActivation.empty());
}

TEST_F(SimMessagesTest, AircraftRemovedDuringItsActivationLeavesNoEntry) {
    creating(true, FlightState::flying);
    report(SimMessageType::liveCreated, hexid, objectId, 0.0, 2500.0);
    ASSERT_EQ(PendingActivation.size(), 1u);
    // A removal report names only the object, and the id is 0. The aircraft is found by its object
    // id, which a live one holds from its creation report on. Its waiting entry has to go too, or
    // a later tick would activate an aircraft that is gone.
    report(SimMessageType::objectRemoved, 0, objectId);
    EXPECT_EQ(live(hexid), nullptr);
    EXPECT_TRUE(PendingActivation.empty());
}

TEST_F(SimMessagesTest, StaticAircraftIsActivatedWithItsObjectAfter200Ticks) {
    AiAircraft parked(performanceOf(17, AircraftCategory::Large, "KLM17*"), 3,
                      StandPlace{airport.lat, airport.lon, 1.0}, false);
    parked.simState = SimState::adding2sim;
    staticAircraftList.push_back(parked);
    report(SimMessageType::staticCreated, 17, objectId);
    // With the report's own tick these 199 passes make 200, one short of the activation.
    for (int pass = 1; pass < 200; ++pass) gf_handleSimMessages();
    EXPECT_EQ(staticAircraftList[0].simState, SimState::adding2sim);
    // Unlike a live aircraft, a static one gets its object id only at the activation, so the
    // removal below has nothing to send and sets the flag instead.
    EXPECT_EQ(staticAircraftList[0].objectId, 0u);
    gf_removeStaticFromSim(staticAircraftList[0]);
    EXPECT_TRUE(staticAircraftList[0].removeWhenCreated);
    // This tick assigns the object id and at once queues the removal with it. The aircraft stays
    // in the list until the simulator reports the object gone.
    gf_handleSimMessages();
    EXPECT_EQ(staticAircraftList[0].objectId, objectId);
    EXPECT_EQ(staticAircraftList[0].simState, SimState::removingfromsim);
    EXPECT_EQ(RemovalQueue, (std::deque<std::uint32_t>{objectId}));
    report(SimMessageType::objectRemoved, 0, objectId);
    EXPECT_TRUE(staticAircraftList.empty());
}

TEST_F(SimMessagesTest, RespawnedAircraftLosesItsFlightPlanWithItsObject) {
    LiveAircraft& ac = addActive(hexid, objectId, {pointAt(airport, 6000, 250, 0)});
    ac.flightPlanSet = true;
    // The plan's file is named after the object id, which the aircraft loses here. The file and
    // the flag have to go with it, so that the respawned aircraft is given a plan under its new
    // object.
    testing_support::writeFile(gf_flightPlanPath(objectId), "plan");
    ac.simState = SimState::liveryrespawn;
    report(SimMessageType::objectRemoved, 0, objectId);
    // A respawning aircraft returns to the buffer instead of being dropped, ready to be created
    // again.
    EXPECT_EQ(live(hexid)->simState, SimState::buffer);
    EXPECT_EQ(live(hexid)->objectId, 0u);
    EXPECT_FALSE(live(hexid)->flightPlanSet);
    EXPECT_FALSE(std::filesystem::exists(gf_flightPlanPath(objectId)));
}

TEST_F(SimMessagesTest, CentreOfGravityReplyIsTakenWithinItsLimits) {
    LiveAircraft& ac = addActive(hexid, objectId, {pointAt(airport, 0, 0, 0)});
    ac.staticCgHeight = 7.0;
    // A height of 40 is refused and the old 7.0 stays, while a pitch of 3 degrees ends as 0.7.
    // That 0.7 is no upper limit, as the 1.0 degree below is taken unchanged.
    report(SimMessageType::staticCgReply, 0, objectId, 40.0, 3.0 * degreesToRadians);
    EXPECT_EQ(live(hexid)->staticCgHeight, 7.0);
    EXPECT_NEAR(live(hexid)->staticPitch, 0.7 * degreesToRadians, 1e-12);
    report(SimMessageType::staticCgReply, 0, objectId, 9.5, 1.0 * degreesToRadians);
    EXPECT_EQ(live(hexid)->staticCgHeight, 9.5);
    EXPECT_NEAR(live(hexid)->staticPitch, 1.0 * degreesToRadians, 1e-12);
}

TEST_F(SimMessagesTest, BlockedAircraftLeavesTheBufferOrTheSimulator) {
    LiveAircraft& buffered = addLive(hexid, {pointAt(airport, 6000, 250, 0)});
    report(SimMessageType::blocked, hexid);
    // The buffered aircraft has no object, so it is marked for erasing and is still in the list
    // after this pass. The active one below has to leave through the simulator.
    EXPECT_TRUE(buffered.erase);
    LiveAircraft& active = addActive(hexid + 1, objectId, {pointAt(airport, 6000, 250, 0)});
    report(SimMessageType::blocked, hexid + 1);
    EXPECT_EQ(active.simState, SimState::removingfromsim);
}

TEST_F(SimMessagesTest, SettersSendOnlyChangesAndRefuseBadFlaps) {
    LiveAircraft& ac = addActive(hexid, objectId, {pointAt(airport, 6000, 250, 0)});
    gf_setFlaps(ac, 2);
    gf_setFlaps(ac, 2);
    gf_setThrottle(ac, 5);
    gf_setThrottle(ac, 2);
    gf_setFlaps(ac, 5);
    gf_setFlaps(ac, -1);
    // Six calls give two events: the repeated flaps 2 changes nothing, and throttle 5, flaps 5 and
    // flaps -1 send nothing. The stored indexes below stay at the last accepted values, so a
    // refused call does not upset the next comparison.
    EXPECT_EQ(eventsFor(objectId), (std::vector<Event>{{sim_id::flapsSet, 10240}, {sim_id::throttleSet, 8191}}));
    EXPECT_EQ(ac.flapsIndex, 2);
    EXPECT_EQ(ac.throttleIndex, 2);
    // Flaps 1 would be a change from 2, so its missing event is due to the category and not to an
    // equal value. A rotorcraft takes neither flaps nor gear, but its throttle still goes out.
    ac.category = AircraftCategory::Rotorcraft;
    clearEvents();
    gf_setFlaps(ac, 1);
    gf_setGear(ac, true);
    gf_setThrottle(ac, 3);
    EXPECT_EQ(eventsFor(objectId), (std::vector<Event>{{sim_id::throttleSet, 11468}}));
    EXPECT_NE(logBody().find("gf_setFlaps: invalid flaps index"), std::string::npos);
}

}  // namespace
