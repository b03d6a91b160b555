// Driving onto a stand: the points of the drive, the arrival, the static aircraft that make way
// for a live one, and the cargo marking a cargo aircraft leaves on its stand.
#include "traffic/stand_driving.h"

#include "airportparking/learned_updates.h"
#include "foundation/log.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Runs the stand functions directly, with no ticking engine, and reads their effect from the
// shared lists and stand table. The fixture lays out three stands with a radius of 25 m: E1 at the
// airport's reference point, E1A 20 m east of it and so overlapping it, and E2 200 m away and
// clear of both. The tests reach them by number, from 1 to 3, in that order. Most tests put a live
// aircraft near E1 with parkingAt, call one function and then check the aircraft, the stand and
// sometimes the log, which has to be flushed before it is read.
class StandDrivingTest : public EngineUnitTest {
protected:
    StandDrivingTest() {
        // The tests hold references into both lists while adding more aircraft, so the capacity
        // must cover what a test adds; growth past it would leave those references dangling.
        liveAircraftList.reserve(16);
        staticAircraftList.reserve(16);
        installStands({standNear("E1", 0.0, 0.0), standNear("E1A", 90.0, 20.0), standNear("E2", 90.0, 200.0)});
        // Weekday 2, half hour 20: the slot the arrival test expects as the time of parking.
        setNow(2, 20);
    }
    // A parking aircraft at `metres` from stand E1, heading for it.
    LiveAircraft& parkingAt(double metres) {
        // The position is due south of E1, so the distance to the stand is exactly the metres
        // asked for.
        const Stand& e1 = standNumber(1);
        PositionRecord at = pointAt(metresFrom(placeOf(e1), 180.0, metres), 0, 0, 0, 0.0);
        at.stationary = true;
        LiveAircraft& ac = addActive(4736262, 301, {at}, FlightState::parking);
        ac.previousFlightState = FlightState::taxi;
        ac.standId = 1;
        // The aircraft carries its own copy of the stand's place beside the stand number, and both
        // must name the same stand.
        ac.standPlace = {e1.lat, e1.lon, e1.heading};
        ac.identity.ids.modelId = gf_internModel("B738");
        return ac;
    }
};

TEST_F(StandDrivingTest, TheDriveEndsWithAStopOnTheStand) {
    // The clock and the aircraft's one point share tick 1000, so the due ticks below count from
    // there at 100 ticks a second.
    g_trafficTick.store(1000);
    LiveAircraft& ac =
        addActive(4736262, 301, {pointAt(metresFrom(airport, 180.0, 2.0), 0, 3, 1000)}, FlightState::parking);
    ac.extensionBudget = 4;
    const Stand& e1 = standNumber(1);
    gf_drive2Stand(ac, {e1.lat, e1.lon, e1.heading});
    // The starting point stays first in the stream; the drive appends the point on the stand and
    // the stop.
    ASSERT_EQ(ac.stream.size(), 3u);
    const PositionRecord& onStand = ac.stream[1];
    const PositionRecord& stop = ac.stream[2];
    EXPECT_EQ(onStand.dueTick, 1100) << "2 m take less than the shortest drive of 1 s";
    // Half a second, 50 ticks, after reaching the stand at 1100.
    EXPECT_EQ(stop.dueTick, 1150);
    EXPECT_TRUE(stop.stationary);
    EXPECT_EQ(stop.groundSpeed, 0.0);
    EXPECT_EQ(onStand.groundSpeed, ac.standTaxiSpeed);
    // The drive itself runs due north, but the point on the stand takes the stand's heading. Track
    // is in degrees, while the stand and targetHeading are in radians.
    EXPECT_NEAR(onStand.track, 330.0, 1e-9);
    EXPECT_NEAR(ac.targetHeading, e1.heading, 1e-12);
    EXPECT_EQ(ac.extensionBudget, 0);
}

TEST_F(StandDrivingTest, ArrivingWithin2MetresParksAndLearnsTheStay) {
    LiveAircraft& ac = parkingAt(1.5);
    ac.identity.registration = "PH-BXA";
    gf_checkArrivalAtStand(ac);
    EXPECT_EQ(ac.flightState, FlightState::parked);
    EXPECT_EQ(ac.previousFlightState, FlightState::parking);
    // Taken from the clock the constructor set.
    EXPECT_EQ(ac.parkedSlot, (WeekSlot{2, 20}));
    EXPECT_TRUE(standNumber(1).liveOccupied);
    ASSERT_EQ(standNumber(1).options.size(), 1u) << "learned on arrival";
    // An arrival leaves the use open; cpl is set when the aircraft goes.
    EXPECT_FALSE(standNumber(1).options[0].cpl);
    EXPECT_EQ(twinCheckQueue.back(), 4736262u);
    gf_flushLog();
    EXPECT_NE(logBody().find("E1      : KLM6262  arrived at stand"), std::string::npos) << logBody();
}

TEST_F(StandDrivingTest, StoppingShortOfTheStandTaxiesOn) {
    LiveAircraft& ac = parkingAt(3.0);
    gf_checkArrivalAtStand(ac);
    EXPECT_EQ(ac.flightState, FlightState::taxi);
    EXPECT_FALSE(standNumber(1).liveOccupied);
}

// The occupied flag is set by hand to play the first aircraft. At 0.5 m the newcomer is well
// within the 2 m limit, so it is the flag that turns it away.
TEST_F(StandDrivingTest, TheSecondToArriveAtATakenStandLeaves) {
    standNumber(1).liveOccupied = true;
    LiveAircraft& ac = parkingAt(0.5);
    gf_checkArrivalAtStand(ac);
    EXPECT_EQ(ac.simState, SimState::removingfromsim);
    EXPECT_TRUE(standNumber(1).liveOccupied) << "the first one still stands there";
}

TEST_F(StandDrivingTest, StaticsOnTheStandAndTooCloseNextToItMakeWay) {
    AiAircraft& onStand = addStatic(1, standNumber(1), "KLM1234*", "PH-BXA");
    AiAircraft& adjacent = addStatic(2, standNumber(2), "DLH400*", "D-AIAA");
    AiAircraft& far = addStatic(3, standNumber(3), "DLH401*", "D-AIAB");
    // At 30 m the aircraft is still on its way, so the statics have to go before it arrives.
    LiveAircraft& ac = parkingAt(30.0);
    ac.identity.registration = "PH-BXA";
    gf_makeWay(ac, gf_foundStand(standNumber(1)));
    EXPECT_EQ(onStand.simState, SimState::removingfromsim);
    EXPECT_EQ(adjacent.simState, SimState::removingfromsim);
    EXPECT_EQ(far.simState, SimState::active);
    gf_flushLog();
    const std::string log = logBody();
    EXPECT_NE(log.find("E1      : KLM1234* PH-BXA makes way for the same live version KLM6262 PH-BXA"),
              std::string::npos)
        << log;
    // Stand names are padded to eight characters in the log, which is why the spaces before the
    // colon differ from those after E1.
    EXPECT_NE(log.find("E1A     : DLH400*  makes way for KLM6262 parking at excluded stand E1"), std::string::npos);
}

TEST_F(StandDrivingTest, AQueuedStaticIsWithdrawnAndOneUnderWayRemovedOnceCreated) {
    addStatic(1, standNumber(1), "KLM1*", "", 0, SimState::adding2sim);
    // The request shares its callsign with the static above, which marks that static as still
    // waiting to be sent.
    AddRequest queued;
    queued.callsign = "KLM1*";
    staticAddQueue.push_back(queued);
    LiveAircraft& ac = parkingAt(30.0);
    gf_makeWay(ac, gf_foundStand(standNumber(1)));
    EXPECT_TRUE(staticAircraftList.empty());
    EXPECT_TRUE(staticAddQueue.empty());
    // No request is queued this time, so the creation counts as under way: the entry must stay in
    // the list until the object exists and can be removed.
    addStatic(1, standNumber(1), "KLM2*", "", 0, SimState::adding2sim);
    gf_makeWay(ac, gf_foundStand(standNumber(1)));
    ASSERT_EQ(staticAircraftList.size(), 1u);
    EXPECT_TRUE(staticAircraftList[0].removeWhenCreated);
}

TEST_F(StandDrivingTest, ACargoAircraftMarksItsStandForCargo) {
    LiveAircraft& passenger = parkingAt(0.0);
    passenger.standCargo = false;
    gf_applyCargoRule(passenger);
    EXPECT_FALSE(standNumber(1).cargo);
    passenger.identity.ids.cargo = 1;
    gf_applyCargoRule(passenger);
    EXPECT_TRUE(standNumber(1).cargo);
    EXPECT_TRUE(standNumber(1).cargoChanged);
    EXPECT_TRUE(passenger.standCargo);
    EXPECT_EQ(LearnedUpdateCount, 1);
    gf_applyCargoRule(passenger);
    EXPECT_EQ(LearnedUpdateCount, 1) << "marked once";
}

TEST_F(StandDrivingTest, AStandIsFreedWhenItsAircraftFailsToBeCreatedOrIsRemovedBySimulator) {
    LiveAircraft& born = parkingAt(0.0);
    born.flightState = FlightState::parked;
    born.simState = SimState::adding2sim;
    born.objectId = 0;
    standNumber(1).liveOccupied = true;
    // A failed creation has no object id, so the message names the aircraft by its hexid; the
    // removal further down names it by object id 302 instead.
    gf_postSimMessage({0, 4736262, 0, SimMessageType::creationFailed, 0.0, 0.0});
    gf_handleSimMessages();
    EXPECT_TRUE(liveAircraftList.empty());
    EXPECT_FALSE(standNumber(1).liveOccupied) << "born parked, it had marked its stand";
    LiveAircraft& parked = addParked(4736263, 302, standNumber(3));
    standNumber(3).liveOccupied = true;
    ASSERT_EQ(parked.simState, SimState::active);
    gf_postSimMessage({302, 0, 0, SimMessageType::objectRemoved, 0.0, 0.0});
    gf_handleSimMessages();
    EXPECT_TRUE(liveAircraftList.empty());
    EXPECT_FALSE(standNumber(3).liveOccupied) << "the simulator took it away from its stand";
}

}  // namespace
