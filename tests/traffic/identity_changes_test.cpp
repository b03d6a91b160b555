// Identity changes of a live aircraft: what a record changes of a buffered and of an active
// aircraft, when the aircraft respawns (GUID_CHANGES), what it keeps without a respawn, and the
// respawn itself.
#include "traffic/identity_changes.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_lookups.h"
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/livery_memory.h"
#include "foundation/settings_catalogue.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Each test hands gf_checkIdentityChange a record and checks what the aircraft takes over, keeps
// or gives up. The record is mostly a copy made by recordOf, with single fields altered, so only
// those fields can cause the outcome. In these tests true goes with an aircraft that carries on as
// it is, and false with a respawn or a dropped record. GUID_CHANGES has to be set before the
// check, because it decides whether an active aircraft respawns. The last test calls
// gf_liveryRespawn directly, for a parked aircraft.
class IdentityChangesTest : public EngineUnitTest {
protected:
    // Tests keep references into this list while they add a second aircraft; without the reserved
    // room, growth could move the elements and leave those references dangling.
    IdentityChangesTest() { liveAircraftList.reserve(8); }

    // An active aircraft taxiing with a known route, livery and cached livery.
    LiveAircraft& taxiing() {
        // Two points in the stream, so a respawn that adds a first point shows as a size of 3.
        LiveAircraft& ac =
            addActive(4736262, 301, {pointAt(airport, 0, 15, 0), pointAt(metresFrom(airport, 60, 100), 0, 15, 500)},
                      FlightState::taxi);
        ac.identity.callsign = "KLM1234";
        ac.identity.origin = FixedCode<3>("LHR");
        ac.identity.destination = FixedCode<3>("AMS");
        // The lookup is dereferenced without a check, so PH-BXA must be in the dbase the fixture
        // provides.
        ac.identity.ids = *gf_findRegistration("PH-BXA");
        // Filled so that a test can tell a respawn that keeps the cached livery from one that
        // drops it.
        gf_cacheLivery(4736262, ac.liveryTitle);
        return ac;
    }
    static TrafficRecord recordOf(const LiveAircraft& ac) {
        TrafficRecord r;
        r.hexid = static_cast<std::uint32_t>(ac.id);
        r.identity = ac.identity;
        // The newest point is reused, so the record brings no movement of its own.
        r.position = ac.stream.back();
        return r;
    }
};

TEST_F(IdentityChangesTest, ABufferedAircraftTakesWhatTheRecordBrings) {
    LiveAircraft& ac = addLive(4736262, {pointAt(airport, 3000, 200, 0)});
    TrafficRecord r = recordOf(ac);
    r.identity.destination = FixedCode<3>("AGP");
    r.identity.callsign = "KLM9";
    r.identity.registration = "";
    EXPECT_TRUE(gf_checkIdentityChange(ac, r));
    EXPECT_EQ(ac.identity.destination.toString(), "AGP");
    EXPECT_EQ(ac.identity.callsign, "KLM9");
    EXPECT_EQ(ac.identity.registration, "PH-BXA") << "an empty registration changes nothing";
}

TEST_F(IdentityChangesTest, WithoutGuidChangesTheAircraftKeepsItsLiveryAndState) {
    // With the setting off, even a record that changes route, registration and callsign together
    // leads to no respawn: the livery and its cache entry stay, while the identity fields are all
    // replaced.
    settings::GUID_CHANGES.value = false;
    LiveAircraft& ac = taxiing();
    const std::string_view livery = ac.liveryTitle;
    TrafficRecord r = recordOf(ac);
    r.identity.origin = FixedCode<3>("AMS");
    r.identity.destination = FixedCode<3>("AGP");
    r.identity.registration = "PH-HXA";
    r.identity.callsign = "TRA5678";
    EXPECT_TRUE(gf_checkIdentityChange(ac, r));
    EXPECT_EQ(ac.simState, SimState::active);
    EXPECT_EQ(ac.flightState, FlightState::taxi) << "no respawn follows, so the state stays";
    EXPECT_EQ(ac.liveryTitle, livery);
    EXPECT_EQ(gf_cachedLivery(4736262), livery);
    EXPECT_EQ(routeText(ac.identity), "AMS->AGP");
    EXPECT_EQ(ac.identity.registration, "PH-HXA");
    EXPECT_EQ(ac.identity.ids.airlineId, gf_internAirline("TRA")) << "the dbase identity the callsign confirms";
    EXPECT_EQ(ac.identity.callsign1, "TRA5678");
}

TEST_F(IdentityChangesTest, WithGuidChangesARouteChangeRespawnsWithTheSameLivery) {
    settings::GUID_CHANGES.value = true;
    LiveAircraft& ac = taxiing();
    // Cleared before recordOf copies the identity, so that AMS, set on the record below, is the
    // only difference between the two.
    ac.identity.destination = {};
    ac.position.heading = 1.0;
    TrafficRecord r = recordOf(ac);
    r.identity.destination = FixedCode<3>("AMS");
    EXPECT_FALSE(gf_checkIdentityChange(ac, r)) << "a destination given at last is a route change";
    EXPECT_EQ(ac.simState, SimState::liveryrespawn);
    EXPECT_EQ(ac.flightState, FlightState::taxi);
    EXPECT_FALSE(ac.liveryTitle.empty());
    // 301 is the object id given to addActive in taxiing(); the old object must be queued for
    // removal, since the aircraft comes back as a new one.
    EXPECT_EQ(RemovalQueue, std::deque<std::uint32_t>{301});
    EXPECT_TRUE(ac.savedHeadingValid);
    EXPECT_EQ(ac.savedHeading, 1.0);
    ASSERT_EQ(ac.stream.size(), 3u) << "a first point where the aircraft is";
    // The added point is due on the very next tick, ahead of the two points already there.
    EXPECT_EQ(ac.stream.front().dueTick, gf_trafficTickNow() + 1);
}

TEST_F(IdentityChangesTest, WithGuidChangesANewIdentityChoosesLiveryAndStateAnew) {
    settings::GUID_CHANGES.value = true;
    LiveAircraft& ac = taxiing();
    TrafficRecord r = recordOf(ac);
    // Registration and callsign both point to TRA here, so the new identity is accepted. Unlike
    // after a mere route change, the state returns to birth, and both the livery and its cache
    // entry are emptied.
    r.identity.registration = "PH-HXA";
    r.identity.callsign = "TRA5678";
    EXPECT_FALSE(gf_checkIdentityChange(ac, r));
    EXPECT_EQ(ac.simState, SimState::liveryrespawn);
    EXPECT_EQ(ac.flightState, FlightState::birth);
    EXPECT_TRUE(ac.liveryTitle.empty());
    EXPECT_FALSE(gf_cachedLivery(4736262));
}

TEST_F(IdentityChangesTest, ARegistrationOfAnotherAirlineKeepsTheIdentity) {
    settings::GUID_CHANGES.value = true;
    LiveAircraft& ac = taxiing();
    TrafficRecord r = recordOf(ac);
    r.identity.registration = "PH-HXA";  // Transavia's, but the callsign says KLM
    // Only the registration text is taken. The airline stays KLM, so even with GUID_CHANGES on
    // there is no respawn.
    EXPECT_TRUE(gf_checkIdentityChange(ac, r));
    EXPECT_EQ(ac.identity.registration, "PH-HXA");
    EXPECT_EQ(ac.identity.ids.airlineId, gf_internAirline("KLM"));
    EXPECT_EQ(ac.simState, SimState::active);
}

TEST_F(IdentityChangesTest, TheGhostOfALiveFlightIsDroppedAndAFlightReplacesItsGhost) {
    LiveAircraft& ac = taxiing();
    // The second aircraft already flies as DLH400, which makes a record for DLH400_ its ghost: the
    // trailing underscore is the mark. The first aircraft must then keep KLM1234.
    addActive(4736263, 302, {pointAt(airport, 3000, 200, 0)}).identity.callsign = "DLH400";
    TrafficRecord r = recordOf(ac);
    r.identity.callsign = "DLH400_";
    EXPECT_FALSE(gf_checkIdentityChange(liveAircraftList[0], r));
    EXPECT_EQ(liveAircraftList[0].identity.callsign, "KLM1234");
    // Now the roles are reversed: the second aircraft carries the ghost callsign and the record
    // brings the real one to the first, so the second has to leave the sim.
    liveAircraftList[1].identity.callsign = "KLM1235_";
    r.identity.callsign = "KLM1235";
    settings::GUID_CHANGES.value = false;
    EXPECT_TRUE(gf_checkIdentityChange(liveAircraftList[0], r));
    EXPECT_EQ(liveAircraftList[0].identity.callsign, "KLM1235");
    EXPECT_EQ(liveAircraftList[1].simState, SimState::removingfromsim) << "its ghost";
}

TEST_F(IdentityChangesTest, NothingChangesDuringATakeOffAnApproachOrAnExtension) {
    settings::GUID_CHANGES.value = true;
    LiveAircraft& ac = taxiing();
    TrafficRecord r = recordOf(ac);
    r.identity.destination = FixedCode<3>("AGP");
    // Each function sets one blocking condition only, so every condition is shown to be enough by
    // itself.
    for (const auto& set : std::vector<std::function<void(LiveAircraft&)>>{
             [](LiveAircraft& a) { a.takeOffPhase = true; }, [](LiveAircraft& a) { a.approach = true; },
             [](LiveAircraft& a) { a.extensionBudget = 3; },
             [](LiveAircraft& a) { a.flightState = FlightState::pushing_back; }}) {
        // A fresh aircraft for each round keeps a condition set in one round from hiding a failure
        // in the next.
        LiveAircraft copy(performanceOf(4736262, AircraftCategory::Large), ac.stream.front(), 0.0);
        copy.simState = SimState::active;
        copy.identity = ac.identity;
        set(copy);
        // The result is true although nothing was taken: AGP is ignored and AMS stays, without a
        // respawn.
        EXPECT_TRUE(gf_checkIdentityChange(copy, r));
        EXPECT_EQ(copy.identity.destination.toString(), "AMS");
        EXPECT_EQ(copy.simState, SimState::active);
    }
}

TEST_F(IdentityChangesTest, AParkedAircraftRespawnsOnItsStand) {
    installStands({standNear("E1", 0.0, 0.0)});
    LiveAircraft& ac = addParked(4736262, 301, standNumber(1));
    // Doubling the front point makes the cut visible: two points go in, one is kept and a new one
    // is put first, giving 2. Without the cut there would be 3.
    ac.stream.push_back(ac.stream.front());
    ac.position.heading = 2.0;
    gf_liveryRespawn(ac);
    ASSERT_EQ(ac.stream.size(), 2u) << "cut to its front point, with a new first point";
    EXPECT_TRUE(ac.stream[0].stationary);
    EXPECT_TRUE(ac.stream[1].stationary);
    // The heading is in radians and the track in degrees, so 2.0 becomes about 114.59.
    EXPECT_NEAR(ac.stream[1].track, 2.0 * radiansToDegrees, 1e-9);
    EXPECT_EQ(ac.simState, SimState::liveryrespawn);
}

}  // namespace
