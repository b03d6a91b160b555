// Live aircraft at stands: claiming a stand (ghosts, same flights, adjacent stands), a taxiing
// aircraft's stand search, freeing a named stand, static twins and duplicates, and the removal of
// all static aircraft.
#include "traffic/live_at_stands.h"

#include "support/case_name.h"
#include "traffic/stand_fixture.h"
#include "traffic/static_twins.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// One row per claim on a stand that already has a live aircraft. The expected return value and the
// fate of the holder are separate columns because they can differ: a taxiing holder loses the
// claim without being removed.
struct ClaimCase {
    const char* name;
    const char* holder;  // callsign of the live aircraft on the stand
    FlightState state;
    bool atStand;
    const char* newcomer;
    // Expected return value of gf_resolveStandClaim: true when the newcomer may use the stand.
    bool taken;
    bool holderRemoved;
};
void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class StandClaimTest : public EngineUnitTest, public ::testing::WithParamInterface<ClaimCase> {};

// The newcomer exists just as a callsign passed to the claim, so the decision rests on that string
// and on the holder's callsign, flight state and atStand flag, which are overwritten here after
// addParked has set the aircraft up.
TEST_P(StandClaimTest, DecidesWhoKeepsTheStand) {
    const ClaimCase& c = GetParam();
    installStands({standNear("E7", 0.0, 0.0)});
    LiveAircraft& holder = addParked(4736262, 301, standNumber(1));
    holder.identity.callsign = c.holder;
    holder.flightState = c.state;
    holder.atStand = c.atStand;
    EXPECT_EQ(gf_resolveStandClaim(1, c.newcomer), c.taken);
    // Comparing two booleans checks both directions: a holder that should stay fails the test if
    // it is marked for removal, and the reverse.
    EXPECT_EQ(holder.simState == SimState::removingfromsim, c.holderRemoved);
}

using F = FlightState;

// A trailing underscore marks a ghost. The rows pair ghost and real callsigns in both directions,
// then two real flights, where atStand decides. KLM1234 against KLM123 guards the ghost
// comparison: an extra last character makes a ghost of the same flight when it is an underscore,
// but not when it is a digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandClaimTest,
    ::testing::Values(
        ClaimCase{"the same flight again replaces it", "KLM123", F::parked, true, "KLM123", true, true},
        ClaimCase{"a ghost does not get the stand of its flight", "KLM123", F::parked, false, "KLM123_", false, false},
        ClaimCase{"the flight replaces its ghost", "KLM123_", F::parked, true, "KLM123", true, true},
        ClaimCase{"any ghost gives way to a real flight", "DLH400_", F::pushed_back, true, "KLM123", true, true},
        ClaimCase{"a ghost never takes a real flight's stand", "DLH400", F::parked, false, "KLM123_", false, false},
        ClaimCase{"a flight seen at its stand keeps it", "DLH400", F::parked, true, "KLM123", false, false},
        ClaimCase{"a flight not seen at its stand since gives way", "DLH400", F::pushing_back, false, "KLM123", true,
                  true},
        ClaimCase{"a callsign one character longer is another flight", "KLM1234", F::parked, true, "KLM123", false,
                  false},
        ClaimCase{"a taxiing aircraft holds no stand", "DLH400", F::taxi, true, "KLM123", true, false}),
    testing_support::CaseNameOf{});

// Stand ids follow the order of installation and start at 1, so E1 is 1, E1A is 2 and E2 is 3. A
// standId of 0 means that no stand was found.
class LiveAtStandsTest : public EngineUnitTest {
protected:
    LiveAtStandsTest() {
        // The tests keep references to list elements while they add more aircraft. Without the
        // reserved room a growing list could move its elements and leave those references
        // dangling, so a test must stay within 16 aircraft per list.
        liveAircraftList.reserve(16);
        staticAircraftList.reserve(16);
        // E1 and E1A overlap (20 m apart, radius 25 m), E2 lies 200 m off.
        installStands({standNear("E1", 0.0, 0.0), standNear("E1A", 90.0, 20.0), standNear("E2", 90.0, 200.0)});
    }

    // A taxiing aircraft whose newest point stands still near the stand.
    LiveAircraft& taxiingNear(const Stand& stand, double metres, const std::string& callsign = "TRA5678") {
        // Both points lie south of the stand: the stop at the given distance and the earlier
        // moving point 30 m beyond it. With heading 0 the aircraft therefore rolls north, toward
        // the stand.
        const LatLon at = metresFrom(placeOf(stand), 180.0, metres);
        PositionRecord moving = pointAt(metresFrom(at, 180.0, 30.0), 0, 5, 0, 0.0);
        PositionRecord stopped = pointAt(at, 0, 0, 600, 0.0);
        stopped.stationary = true;
        LiveAircraft& ac = addActive(5000001, 401, {moving, stopped}, FlightState::taxi);
        ac.identity.callsign = callsign;
        ac.identity.ids.modelId = gf_internModel("B738");
        // Starts as flying so that a test can see the value change to taxi when gf_try2Park moves
        // the aircraft on to parking.
        ac.previousFlightState = FlightState::flying;
        return ac;
    }
};

// The result reads the other way round from the function's name: false means that the neighbour is
// in the way, true means that it does not hinder the newcomer. Each later check changes one
// condition that lifts the obstacle.
TEST_F(LiveAtStandsTest, AdjacentAircraftInTheWayConflicts) {
    LiveAircraft& neighbour = addParked(4736262, 301, standNumber(2));
    const FoundStand e1 = gf_foundStand(standNumber(1));
    LiveAircraft& newcomer = taxiingNear(standNumber(1), 5.0);
    // The half spans add up to 35.8 m, more than the 20 m between the stands, so the two aircraft
    // would overlap.
    EXPECT_FALSE(gf_adjacentStandConflict(2, newcomer, e1)) << "20 m apart, two half spans of 17.9 m";
    neighbour.identity.callsign = newcomer.identity.callsign;
    EXPECT_TRUE(gf_adjacentStandConflict(2, newcomer, e1)) << "the same flight";
    // Gives the neighbour a foreign callsign again, so that the next result comes from its flight
    // state and not from the matching flight.
    neighbour.identity.callsign = "KLM9";
    neighbour.flightState = FlightState::taxi;
    EXPECT_TRUE(gf_adjacentStandConflict(2, newcomer, e1)) << "not standing there";
    EXPECT_TRUE(gf_adjacentStandConflict(3, newcomer, e1)) << "nobody on E2";
}

// Runs the whole chain for an aircraft 5 m from E1: finding the stand, clearing the static on it
// and the live neighbour on E1A, changing the flight state and rewriting the stream.
TEST_F(LiveAtStandsTest, TaxiingAircraftClaimsAndDrivesOntoTheStand) {
    LiveAircraft& neighbour = addParked(4736262, 301, standNumber(2));
    AiAircraft& onStand = addStatic(1, standNumber(1), "DLH400*", "D-AIAA");
    LiveAircraft& ac = taxiingNear(standNumber(1), 5.0);
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.flightState, FlightState::parking);
    EXPECT_EQ(ac.previousFlightState, FlightState::taxi);
    EXPECT_EQ(ac.standId, 1);
    EXPECT_EQ(neighbour.simState, SimState::removingfromsim) << "parked on the adjacent stand, in the way";
    EXPECT_EQ(onStand.simState, SimState::removingfromsim) << "the static makes way";
    ASSERT_EQ(ac.stream.size(), 3u) << "the front point, the stand point and the stop";
    // The stream went in with two points, the second being the reported stop 5 m south of the
    // stand. Index 1 now lies on the stand itself, so the aircraft ends there and not where the
    // report left it.
    EXPECT_NEAR(ac.stream[1].lat, standNumber(1).lat, 1e-9);
    EXPECT_TRUE(ac.stream[2].stationary);
}

// gf_try2Park remembers the newest point it searched from and skips the search while that point is
// unchanged. The test puts a new stand exactly there, which is found only after the point has
// moved.
TEST_F(LiveAtStandsTest, TheSameNewestPointIsSearchedOnce) {
    LiveAircraft& ac = taxiingNear(standNumber(3), 100.0);
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 0) << "no stand within 20 m";
    // The first three stands are installed again in the same order to keep their ids, which makes
    // R1 number 4. It sits at the newest point, so distance cannot be the reason for the next
    // miss.
    installStands({standNear("E1", 0.0, 0.0), standNear("E1A", 90.0, 20.0), standNear("E2", 90.0, 200.0),
                   Stand("R1", {}, {ac.stream.back().lat, ac.stream.back().lon, 0.0}, 25.0, 0, false, false, false)});
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 0) << "searched there already";
    // A millionth of a degree is about 0.11 m: enough to count as a new position, and far too
    // little to leave R1's reach.
    ac.stream.back().lat += 1e-6;
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 4);
}

// Follows a claim through gf_try2Park instead of calling the claim function directly: the newcomer
// gets the stand id and the earlier aircraft is marked for removal in the same call.
TEST_F(LiveAtStandsTest, ParkedAircraftGoesWhenANewcomerWantsItsStand) {
    LiveAircraft& there = addParked(4736262, 301, standNumber(3));
    LiveAircraft& ac = taxiingNear(standNumber(3), 10.0);
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 3);
    EXPECT_EQ(there.simState, SimState::removingfromsim);
}

TEST_F(LiveAtStandsTest, NeverParksOnTheStandUnderTheUser) {
    userState.latitude = standNumber(3).lat;
    userState.longitude = standNumber(3).lon;
    // The position alone does not block the stand. Once this flag is false, the same coordinates
    // no longer matter, as the second half of the test shows.
    userOnGround.store(true);
    LiveAircraft& ac = taxiingNear(standNumber(3), 10.0);
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 0);
    EXPECT_EQ(ac.flightState, FlightState::taxi);
    userOnGround.store(false);
    // Forgets the last searched position. The newest point has not changed, so without this reset
    // the second call would skip the search and standId would stay 0.
    ac.parkSearchPosition = {};
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 3) << "the user has taken off";
}

// At 40 m the stand is beyond the 20 m of the normal search, and the second argument widens the
// reach. The search position is reset in between, or the second call would not look at all.
TEST_F(LiveAtStandsTest, TheWideSearchReachesFarther) {
    LiveAircraft& ac = taxiingNear(standNumber(3), 40.0);
    gf_try2Park(ac, false);
    EXPECT_EQ(ac.standId, 0);
    ac.parkSearchPosition = {};
    gf_try2Park(ac, true);
    EXPECT_EQ(ac.standId, 3);
}

TEST_F(LiveAtStandsTest, GhostsAreRemovedOnceAndRemembered) {
    LiveAircraft& ghost = addParked(4736262, 301, standNumber(3));
    ghost.identity.callsign = "KLM123_";
    LiveAircraft& other = addParked(4736263, 302, standNumber(1));
    other.identity.callsign = "KLM123";
    EXPECT_TRUE(gf_isLiveCallsign("KLM123_"));
    // One character shorter than the real ghost: the whole callsign has to match, not just its
    // beginning and the underscore.
    EXPECT_FALSE(gf_isLiveCallsign("KLM12_"));
    // The argument is the flight's callsign without the underscore, while the remembered entry is
    // the ghost's callsign with it.
    gf_removeGhost("KLM123");
    EXPECT_EQ(ghost.simState, SimState::removingfromsim);
    EXPECT_EQ(ghostList, std::vector<std::string>{"KLM123_"});
    // The ghost is still in the aircraft list, in state removingfromsim, and must be passed over,
    // or ghostList would get a second entry.
    gf_removeGhost("KLM123");
    EXPECT_EQ(ghostList.size(), 1u) << "a ghost being removed is not removed again";
    gf_clearGhostList();
    EXPECT_TRUE(ghostList.empty());
}

// One call removes one aircraft. The static goes first; on the second call it is already being
// removed, so the live aircraft on the same stand has its turn.
TEST_F(LiveAtStandsTest, ClearingAStandRemovesItsStaticElseItsLiveAircraft) {
    AiAircraft& parked = addStatic(3, standNumber(3), "DLH400*");
    LiveAircraft& live = addParked(4736262, 301, standNumber(3));
    gf_clearStand("E2");
    EXPECT_EQ(parked.simState, SimState::removingfromsim);
    EXPECT_EQ(live.simState, SimState::active);
    gf_clearStand("E2");
    EXPECT_EQ(live.simState, SimState::removingfromsim);
    // An empty name and an unknown stand have nothing to clear. The calls just have to return
    // normally.
    gf_clearStand("");
    gf_clearStand("Z9");
}

struct TwinCase {
    const char* name;
    const char* liveCallsign;
    const char* liveCallsign2;
    const char* liveRegistration;
    bool twin;
};
void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class StaticTwinTest : public EngineUnitTest, public ::testing::WithParamInterface<TwinCase> {};

// The static can match by registration, by first or by second callsign. The live aircraft is in
// flight at 3000 feet, so the match has to come from identity and not from standing at the same
// place.
TEST_P(StaticTwinTest, RemovesTheStaticThatStandsForTheLiveAircraft) {
    const TwinCase& c = GetParam();
    installStands({standNear("E1", 0.0, 0.0)});
    AiAircraft& parked = addStatic(1, standNumber(1), "KLM1234*", "PH-BXA");
    parked.identity.callsign2 = "KLM1235";
    LiveAircraft& ac = addActive(4736262, 301, {pointAt(airport, 3000, 200, 0)});
    ac.identity.callsign = c.liveCallsign;
    ac.identity.callsign2 = c.liveCallsign2;
    ac.identity.registration = c.liveRegistration;
    gf_removeStaticTwin(ac);
    EXPECT_EQ(parked.simState == SimState::removingfromsim, c.twin);
}

// Each matching row agrees with the static in one field, so a broken comparison shows up by
// itself. The static's asterisk and the ghost's underscore do not take part in the match. The last
// row has the right registration but still expects false, because a live aircraft without a
// callsign is not matched.
INSTANTIATE_TEST_SUITE_P(Cases, StaticTwinTest,
                         ::testing::Values(TwinCase{"the same registration", "DLH400", "", "PH-BXA", true},
                                           TwinCase{"its first callsign", "KLM1234", "", "", true},
                                           TwinCase{"its second callsign", "KLM1235", "", "", true},
                                           TwinCase{"the live aircraft's second callsign", "KLM9", "KLM1234", "", true},
                                           TwinCase{"the ghost of its callsign", "KLM1234_", "", "", true},
                                           TwinCase{"another aircraft", "DLH400", "", "D-AIAA", false},
                                           TwinCase{"no callsign, no twin", "", "", "PH-BXA", false}),
                         testing_support::CaseNameOf{});

TEST_F(LiveAtStandsTest, AStaticDuplicateOfALiveGroundAircraftGoes) {
    AiAircraft& duplicate = addStatic(3, standNumber(3), "TRA5678*");
    AiAircraft& other = addStatic(1, standNumber(1), "TRA9*");
    LiveAircraft& flying = addActive(5000002, 402, {pointAt(airport, 3000, 200, 0)});
    flying.identity.callsign = "TRA9";
    // Keeps the default callsign TRA5678, which equals the first static's apart from the asterisk.
    // It is near stand 2 while that static is on stand 3, so the duplicate is found by callsign
    // and not by place.
    taxiingNear(standNumber(2), 80.0);
    gf_removeDuplicateStatic();
    EXPECT_EQ(duplicate.simState, SimState::removingfromsim);
    EXPECT_EQ(other.simState, SimState::active) << "its live version is in the air";
}

TEST_F(LiveAtStandsTest, MovingGroundAircraftClearsAStaticInItsWay) {
    AiAircraft& inTheWay = addStatic(3, standNumber(3), "DLH400*");
    // Half spans are held in nautical miles, hence the division of 17.9 m by 1852.
    inTheWay.halfSpan = 17.9 / 1852.0;
    LiveAircraft& ac = taxiingNear(standNumber(3), 25.0);
    // Sets the position itself, since the check works from it. One degree of latitude is about
    // 111133 m, so this lies 25 m south of the stand. The limit is 1.1 x 35.8 = 39.4 m, so the
    // static is in the way.
    ac.position.latitude = standNumber(3).lat - 25.0 / 111132.95;
    ac.position.longitude = standNumber(3).lon;
    ac.halfSpan = 17.9 / 1852.0;
    gf_checkLiveGroundCollisions();
    EXPECT_EQ(inTheWay.simState, SimState::removingfromsim) << "25 m apart, within 1.1 x 35.8 m";
    // The check records where it was made.
    EXPECT_NEAR(ac.clearCheckPosition.lat, ac.position.latitude, 1e-12);
}

// Covers three stages of a static: in the simulator, still waiting in staticAddQueue, and
// requested but no longer queued. The second is erased outright. The third cannot be withdrawn, so
// it is flagged to go as soon as it has been created.
TEST_F(LiveAtStandsTest, RemovingAllStaticsWithdrawsQueuedOnesAndMarksThoseUnderWay) {
    AiAircraft& active = addStatic(1, standNumber(1), "KLM1*");
    addStatic(2, standNumber(2), "KLM2*", "", 0, SimState::adding2sim);
    addStatic(3, standNumber(3), "KLM3*", "", 0, SimState::adding2sim);
    AddRequest queued;
    queued.callsign = "KLM2*";
    // Gives just KLM2* a waiting request, matched by callsign. KLM3* has none, and that is how the
    // two aircraft in state adding2sim are told apart.
    staticAddQueue.push_back(queued);
    gf_removeAllStaticAc();
    ASSERT_EQ(staticAircraftList.size(), 2u) << "the queued one is withdrawn";
    EXPECT_EQ(active.simState, SimState::removingfromsim);
    // Index 1 is KLM3*, which moved up when KLM2* was erased.
    EXPECT_TRUE(staticAircraftList[1].removeWhenCreated) << "its request was taken by the simulator link";
    EXPECT_TRUE(staticAddQueue.empty());
}

}  // namespace
