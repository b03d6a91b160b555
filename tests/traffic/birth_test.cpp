// Birth and creation of live aircraft: the limits and rules that keep a buffered aircraft from
// the simulator, ghosts, its livery and its first position.
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/livery_processing.h"
#include "foundation/tick_counter.h"
#include "simlink/link_state.h"
#include "traffic/aircraft_builder.h"
#include "traffic/live_at_stands.h"
#include "traffic/live_birth.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Above 10000, so the aircraft counts as live and not as static.
constexpr std::uint32_t newcomer = 5400000;

class BirthTest : public EngineUnitTest {
protected:
    // The points built below are due at tick 1000, so the first one is already due when a test
    // tries to create its aircraft.
    BirthTest() { g_trafficTick.store(1000); }

    // A buffered airborne aircraft `nm` north of the user, flying north, its first point due.
    static LiveAircraft& buffered(double nm = 5.0, const std::string& callsign = "KLM1") {
        const LatLon at = metresFrom(userStand, 0.0, nm * 1852.0);
        return addLive(newcomer,
                       {pointAt(at, 8000, 250, 1000, 0.0), pointAt(metresFrom(at, 0, 600), 8000, 250, 1500, 0.0)},
                       AircraftCategory::Large, callsign);
    }
};

// Follows one aircraft from the buffer to its creation request: gf_tryAddToSim picks the livery,
// the state and the first position, and the next traffic tick turns these into an entry of the add
// queue.
TEST_F(BirthTest, BufferedAircraftIsSpawnedWithItsLiveryAndFirstPosition) {
    LiveAircraft& ac = buffered();
    // The builder has already given the aircraft an installed livery; it is emptied so that the
    // title found below must come from the matching.
    ac.liveryTitle = {};
    gf_tryAddToSim(ac);
    EXPECT_EQ(ac.simState, SimState::adding2sim);
    EXPECT_EQ(ac.flightState, FlightState::flying);
    EXPECT_EQ(ac.liveryTitle, installedTitles.front());
    // The livery is also remembered under the aircraft's id, apart from the aircraft itself.
    EXPECT_EQ(gf_cachedLivery(newcomer), installedTitles.front());
    EXPECT_EQ(AddingStack, (std::vector<std::uint32_t>{newcomer}));
    EXPECT_NEAR(ac.position.heading, 0.0, 1e-6);
    EXPECT_NEAR(ac.position.pitch, -3.0 * degreesToRadians, 1e-12);
    EXPECT_EQ(twinCheckQueue.size(), 1u);
    // The next tick builds its request.
    simLinkFailed.store(true);
    gf_runTrafficTick();
    ASSERT_EQ(liveAddQueue.size(), 1u);
    EXPECT_EQ(liveAddQueue.front().callsign, "KLM1");
    EXPECT_EQ(liveAddQueue.front().initialPosition.onGround, 0u);
    // The request carries degrees, while the aircraft's own position above holds the same -3 in
    // radians.
    EXPECT_NEAR(liveAddQueue.front().initialPosition.pitch, -3.0, 1e-9);
    EXPECT_EQ(liveAddQueue.front().liveryTitle, installedTitles.front());
}

TEST_F(BirthTest, LiveLimitOfZeroAndTheFarthestRule) {
    // With a limit of 0 there is no farther aircraft that could give way, so the newcomer is
    // dropped at once.
    settings::MAX_LIVE_SEL.value = 0;
    gf_tryAddToSim(buffered());
    EXPECT_TRUE(liveAircraftList.back().erase);
    liveAircraftList.clear();
    settings::MAX_LIVE_SEL.value = 10;
    // Fills the limit of 10 with aircraft at 5.05 NM. The newcomer at 5.0 NM is only 0.05 NM
    // closer, less than the 0.1 NM needed to push one out.
    for (std::uint32_t i = 0; i < 10; ++i)
        addActive(5500000 + i, 800 + i, {pointAt(metresFrom(userStand, 0.0, 5.05 * 1852.0), 9000, 250, 0)});
    LiveAircraft& close = buffered(5.0);
    gf_tryAddToSim(close);
    EXPECT_TRUE(close.erase) << "nobody is more than 0.1 NM farther";
    // Takes the refused newcomer off the list before the same id is added again.
    liveAircraftList.pop_back();
    // One aircraft is now 9 NM away, 4 NM farther than the newcomer, so it is sent out of the
    // simulator and the newcomer may stay.
    liveAircraftList[3].position.latitude = metresFrom(userStand, 0.0, 9.0 * 1852.0).lat;
    LiveAircraft& again = buffered(5.0);
    gf_tryAddToSim(again);
    EXPECT_FALSE(again.erase);
    EXPECT_EQ(liveAircraftList[3].simState, SimState::removingfromsim);
}

// The last point has altitude 0 and so counts as on the ground. While that touchdown lies ahead
// the aircraft stays in the buffer, and its due point is used up: three points become two.
TEST_F(BirthTest, LandingStillAheadInTheBufferWaits) {
    const LatLon at = metresFrom(userStand, 0.0, 5 * 1852.0);
    LiveAircraft& ac = addLive(newcomer, {pointAt(at, 800, 140, 1000), pointAt(metresFrom(at, 0, 300), 600, 140, 1100),
                                          pointAt(metresFrom(at, 0, 900), 0, 130, 1200)});
    gf_tryAddToSim(ac);
    EXPECT_EQ(ac.simState, SimState::buffer);
    EXPECT_EQ(ac.stream.size(), 2u);
}

// The aircraft is 100 m from the user and rolls farther east. It is not erased for being too
// close; it uses up the due point and can try again from the next one.
TEST_F(BirthTest, GroundAircraftOnTheUsersPlaceWaitsUntilItMovesAway) {
    const LatLon at = metresFrom(userStand, 90.0, 100.0);
    LiveAircraft& ac = addLive(newcomer, {pointAt(at, 0, 10, 1000), pointAt(metresFrom(at, 90, 100), 0, 10, 1400),
                                          pointAt(metresFrom(at, 90, 200), 0, 10, 1800)});
    gf_tryAddToSim(ac);
    EXPECT_EQ(ac.simState, SimState::buffer);
    EXPECT_EQ(ac.stream.size(), 2u);
}

TEST_F(BirthTest, AircraftNearTheFlyingUserIsHeldNotRemoved) {
    userOnGround.store(false);
    // Puts the user at the same height as the buffered aircraft, so the 2 NM between them are the
    // whole separation.
    userState.altitude = 8000.0;
    LiveAircraft& ac = buffered(2.0);
    gf_tryAddToSim(ac);
    EXPECT_FALSE(ac.erase);
    EXPECT_TRUE(ac.nearUserHeld);
    EXPECT_EQ(ac.simState, SimState::buffer);
    EXPECT_EQ(ac.stream.size(), 1u);
}

TEST_F(BirthTest, BlockedCallsignsAndMissingNamesAreNeverCreated) {
    // The blocked callsign is the one `buffered` gives by default.
    settings::BLOCK_CALLSIGN.value = "KLM1";
    gf_tryAddToSim(buffered());
    EXPECT_TRUE(liveAircraftList.back().erase);
    liveAircraftList.clear();
    LiveAircraft& noCallsign = buffered(5.0, "");
    gf_tryAddToSim(noCallsign);
    // Without a callsign the registration takes its place, and the aircraft is created under that
    // name.
    EXPECT_EQ(noCallsign.identity.callsign, "PH-BXA");
    EXPECT_EQ(noCallsign.simState, SimState::adding2sim);
    liveAircraftList.clear();
    LiveAircraft& nameless = buffered(5.0, "");
    // With the registration gone as well nothing is left to name it by, so it is erased.
    nameless.identity.registration.clear();
    gf_tryAddToSim(nameless);
    EXPECT_TRUE(nameless.erase);
}

TEST_F(BirthTest, NoInstalledLiveryForItRemembersTheAircraft) {
    // No table means no match can be found. The emptied title below matters too, since the
    // builder's title would otherwise stand in for a match.
    gf_clearLiveryTables();
    LiveAircraft& ac = buffered();
    ac.liveryTitle = {};
    gf_tryAddToSim(ac);
    EXPECT_TRUE(ac.erase);
    // The registration is noted as having no match, and that note outlives the erased aircraft.
    EXPECT_TRUE(gf_isNoMatch(identityRegistrationText(ac.identity)));
}

TEST_F(BirthTest, GhostsGiveWayToTheirFlight) {
    LiveAircraft& ghost = addActive(5600000, 900, {pointAt(airport, 8000, 250, 0)});
    // A ghost carries its flight's callsign with an underscore at the end, so this one belongs to
    // the KLM1 added next.
    ghost.identity.callsign = "KLM1_";
    LiveAircraft& ac = buffered(5.0, "KLM1");
    gf_tryAddToSim(ac);
    EXPECT_EQ(ac.simState, SimState::adding2sim);
    EXPECT_EQ(liveAircraftList[0].simState, SimState::removingfromsim) << "the ghost goes";
    EXPECT_EQ(ghostList, (std::vector<std::string>{"KLM1_"}));
    // Removes the old ghost from the list but leaves its callsign in ghostList, which is what the
    // next attempt runs into. The references taken above are not used after this.
    liveAircraftList.erase(liveAircraftList.begin());
    // A ghost whose callsign was removed as one is not created again...
    LiveAircraft& again = addLive(5600001, {pointAt(airport, 8000, 250, 1000), pointAt(airport, 8100, 250, 1500)},
                                  AircraftCategory::Large, "KLM1_");
    gf_tryAddToSim(again);
    EXPECT_TRUE(again.erase);
    liveAircraftList.pop_back();
    // With the list of removed ghosts empty, only the live KLM1 still in the aircraft list can be
    // the reason for the refusal below.
    gf_clearGhostList();
    // ...nor one whose flight is live.
    LiveAircraft& other = addLive(5600002, {pointAt(airport, 8000, 250, 1000), pointAt(airport, 8100, 250, 1500)},
                                  AircraftCategory::Large, "KLM1_");
    gf_tryAddToSim(other);
    EXPECT_TRUE(other.erase);
}

TEST_F(BirthTest, AircraftCreatedParkedOverAStaticRemovesItWithAUtf8Line) {
    AiAircraft parked(performanceOf(17, AircraftCategory::Large, "KLM17*"), 4, StandPlace{}, false);
    parked.simState = SimState::active;
    parked.objectId = 700;
    // The list holds a copy, so the check below reads the list element; `parked` itself never
    // changes.
    staticAircraftList.push_back(parked);
    LiveAircraft& ac = addLive(newcomer, {pointAt(airport, 0, 0, 1000)});
    ac.flightState = FlightState::parked;
    // The same stand number as the static's, which is what ties the two together.
    ac.standId = 4;
    gf_startParked(ac);
    EXPECT_TRUE(ac.onGround);
    EXPECT_EQ(staticAircraftList[0].simState, SimState::removingfromsim);
    // The three escaped bytes are the UTF-8 form of a long dash, written out so that the test does
    // not depend on the encoding of the source. The space after them also ends the last hex
    // escape.
    EXPECT_NE(logBody().find("parks over static KLM17* \xE2\x80\x94 static will be removed"), std::string::npos);
}

}  // namespace
