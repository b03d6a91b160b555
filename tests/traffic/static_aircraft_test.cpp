// Static aircraft: their creation from the plan, the 20-minute adjustment, giving all parking up
// and the user aircraft against the aircraft on the ground.
#include "traffic/static_aircraft.h"

#include "support/case_name.h"
#include "traffic/park_fixture.h"
#include "traffic/parked_live.h"
#include "traffic/stands.h"
#include "traffic/static_adjustment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine_testing;
using ::testing::HasSubstr;

// Interns the codes anew at each call instead of keeping a shared constant, because an id is only
// good for the pools it was made in and those start fresh with each test.
AircraftIdentity klm738() {
    AircraftIdentity ids;
    ids.airlineId = gf_internAirline("KLM");
    ids.modelId = gf_internModel("B738");
    return ids;
}

ParkCandidate candidate(std::int32_t stand, std::string callsign1, std::string callsign2 = "", bool stays = true,
                        std::int32_t fit = 0) {
    return {stand, fit, klm738(), std::move(callsign1), std::move(callsign2), "PH-BXA", stays};
}

// Returns a pointer into the list, or nullptr when no static has this stand. Adding or removing
// statics can invalidate it, so the tests ask again instead of keeping it.
const AiAircraft* staticOn(std::int32_t stand) {
    const auto it = std::find_if(staticAircraftList.begin(), staticAircraftList.end(),
                                 [stand](const AiAircraft& ac) { return ac.standId == stand; });
    return it == staticAircraftList.end() ? nullptr : &*it;
}

class StaticAircraftTest : public ParkTest {
protected:
    StaticAircraftTest() {
        // S2 is 40 m from S1, near enough for an aircraft there to stand in the way of one on S1;
        // S3 is 300 m off and independent of both.
        installStands({standNear("S1", 0.0, 0.0), standNear("S2", 90.0, 40.0), standNear("S3", 180.0, 300.0)});
        settings::CUSTOM_PARKING_PERCENTAGE.value = 100;
        settings::MAX_PARK_SEL.value = 500;
        settings::MAX_FIT.value = 47;
    }
};

struct CallsignCase {
    const char* name;
    ParkCandidate c;
    std::string callsign;
};
void PrintTo(const CallsignCase& c, std::ostream* os) { *os << c.name; }

class StaticCallsignTest : public StaticAircraftTest, public ::testing::WithParamInterface<CallsignCase> {};

TEST_P(StaticCallsignTest, TheStaticShowsTheCallsignOfItsTimeAtTheStand) {
    // The next static gets id 42, which is the number in the KLM42* expected when the use has no
    // callsign at all.
    gf_setLastStaticId(41);
    ParkCandidate c = GetParam().c;
    c.ids = klm738();  // the code pools are fresh for each test
    parkCandidates = {c};
    gf_prepareNextStatic();
    ASSERT_EQ(staticAircraftList.size(), 1u);
    EXPECT_EQ(staticAircraftList.front().identity.callsign, GetParam().callsign);
    ASSERT_EQ(staticAddQueue.size(), 1u);
    EXPECT_EQ(staticAddQueue.front().callsign, GetParam().callsign);
}

// While the aircraft stays the first callsign is shown, when it leaves the second, and an empty
// one gives way to the other. The star marks a static: it replaces the underscore of a ghost and
// is added to a plain callsign.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticCallsignTest,
    ::testing::Values(CallsignCase{"a ghost mark becomes a star", candidate(3, "KL123_"), "KL123*"},
                      CallsignCase{"the arrival callsign while it stays", candidate(3, "KLM1", "KLM2", true), "KLM1*"},
                      CallsignCase{"the departure callsign when it leaves", candidate(3, "KLM1", "KLM2", false),
                                   "KLM2*"},
                      CallsignCase{"the other one when the first is empty", candidate(3, "KLM1", "", false), "KLM1*"},
                      CallsignCase{"airline and number without callsigns", candidate(3, ""), "KLM42*"}),
    testing_support::CaseNameOf{});

TEST_F(StaticAircraftTest, TheCreationStandsOnTheStandParkedSinceTheUsesHalfHour) {
    setNow(3, 1);
    // Half hour 1 less the fit of 3 is -2, which is 46 on the day before. The static therefore
    // counts as parked since Tuesday 23:00, not since its creation on Wednesday 00:30.
    parkCandidates = {candidate(3, "KLM1", "", true, 3)};
    gf_prepareNextStatic();
    ASSERT_EQ(staticAircraftList.size(), 1u);
    const AiAircraft& ac = staticAircraftList.front();
    EXPECT_EQ(ac.parkedSlot, (WeekSlot{2, 46}));
    EXPECT_EQ(ac.simState, SimState::adding2sim);
    EXPECT_EQ(ac.standId, 3);
    const AddRequest& r = staticAddQueue.front();
    EXPECT_DOUBLE_EQ(r.initialPosition.latitude, standNumber(3).lat);
    EXPECT_NEAR(r.initialPosition.heading, 330.0, 1e-9);
    EXPECT_EQ(r.initialPosition.onGround, 1u);
    EXPECT_EQ(r.id, static_cast<std::uint32_t>(ac.id));
    EXPECT_FALSE(r.liveryTitle.empty());
}

TEST_F(StaticAircraftTest, StaticIdsRunTo9999AndStartAgain) {
    gf_setLastStaticId(9998);
    EXPECT_EQ(gf_nextStaticId(), 9999);
    EXPECT_EQ(gf_nextStaticId(), 1);
}

struct RefusalCase {
    const char* name;
    std::function<void()> setUp;
    std::string logged;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class StaticRefusalTest : public StaticAircraftTest, public ::testing::WithParamInterface<RefusalCase> {};

// A taken stand costs the candidate its place: it is removed from the plan with a reason in the
// log, unlike the one that waits for a static being removed.
TEST_P(StaticRefusalTest, ACandidateWhoseStandIsTakenIsDropped) {
    GetParam().setUp();
    const std::size_t statics = staticAircraftList.size();
    parkCandidates = {candidate(1, "KLM1")};
    gf_prepareNextStatic();
    EXPECT_TRUE(parkCandidates.empty());
    EXPECT_EQ(staticAircraftList.size(), statics);
    EXPECT_TRUE(staticAddQueue.empty());
    EXPECT_THAT(logBody(), HasSubstr(GetParam().logged));
}

// The last case erases S1, so S2 moves to the front of the table. The message about id 1 shows
// that the stand is looked up by its number and S2 is not taken in its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticRefusalTest,
    ::testing::Values(
        RefusalCase{"a live aircraft on the stand",
                    [] { addParked(4000001, 301, standNumber(1)).identity.callsign = "DLH9"; },
                    "S1      : no static parking for KLM1, live aircraft DLH9 standing here"},
        RefusalCase{"a live aircraft next to it",
                    [] { addParked(4000001, 301, standNumber(2)).identity.callsign = "DLH9"; },
                    "no static parking for KLM1, live aircraft DLH9 is adjacent at S2, possibly colliding"},
        RefusalCase{"a static aircraft next to it", [] { addStatic(2, standNumber(2), "TRA5*"); },
                    "no static parking for KLM1, static aircraft TRA5* is adjacent at S2, possibly colliding"},
        RefusalCase{"the stand occupied by a live aircraft", [] { standNumber(1).liveOccupied = true; },
                    "no static parking for KLM1, live aircraft occupies the stand"},
        RefusalCase{"a stand that is gone", [] { standTable.stands.erase(standTable.stands.begin()); },
                    "==> stand with id 1 not found"}),
    testing_support::CaseNameOf{});

TEST_F(StaticAircraftTest, ACandidateWaitsWhileTheStaticItReplacesIsBeingRemoved) {
    AiAircraft& leaving = addStatic(1, standNumber(1), "TRA5*");
    leaving.simState = SimState::removingfromsim;
    // S3 is free, so its candidate goes ahead on the first call. The one for S1 keeps its place in
    // the plan through both calls, as its stand still has a static on the way out.
    parkCandidates = {candidate(3, "KLM3"), candidate(1, "KLM1")};
    gf_prepareNextStatic();
    ASSERT_EQ(parkCandidates.size(), 1u);
    EXPECT_EQ(parkCandidates.front().standNumber, 1);
    gf_prepareNextStatic();
    EXPECT_EQ(parkCandidates.size(), 1u);
    // Plays the part of a finished removal. The leaving static was added first, so it is the first
    // entry.
    staticAircraftList.erase(staticAircraftList.begin());
    gf_prepareNextStatic();
    EXPECT_TRUE(parkCandidates.empty());
    ASSERT_NE(staticOn(1), nullptr);
    EXPECT_EQ(staticOn(1)->identity.callsign, "KLM1*");
}

// The adjustment at Wednesday 10:00 when S1's static has ended its stay and another use fills it.
class AdjustWithRemovalDelayTest : public StaticAircraftTest, public ::testing::WithParamInterface<int> {};

TEST_P(AdjustWithRemovalDelayTest, NoPlannedStandStaysEmpty) {
    setNow(3, 20);
    // At half hour 20 the use of KLM7, 10 to 12, is over, while KLM1 covers 18 to 21. So S1 needs
    // one removal and one addition, and the empty S3 needs one addition, which gives the 1 and 2
    // in the log.
    addUse(standNumber(1), learnedUse("PH-BXB", 3, {10, 11, 12}, "KLM7", "", klm738()));
    addUse(standNumber(1), learnedUse("PH-BXA", 3, {18, 19, 20, 21}, "KLM1", "", klm738()));
    addUse(standNumber(3), learnedUse("PH-HXA", 3, {19, 20, 21}, "TRA3", "", klm738()));
    AiAircraft& ended = addStatic(1, standNumber(1), "KLM7*", "PH-BXB");
    ended.identity.ids = klm738();
    ended.parkedSlot = {3, 10};
    gf_adjustParking();
    EXPECT_EQ(ended.simState, SimState::removingfromsim);
    EXPECT_EQ(parkCandidates.size(), 2u);
    // From here on the test finds statics through staticOn: the ticks remove and add entries, so
    // the reference ended may no longer be valid.
    runTicks(1200, GetParam());
    ASSERT_NE(staticOn(1), nullptr);
    EXPECT_EQ(staticOn(1)->identity.callsign, "KLM1*");
    EXPECT_EQ(staticOn(1)->simState, SimState::active);
    ASSERT_NE(staticOn(3), nullptr);
    EXPECT_EQ(staticOn(3)->simState, SimState::active);
    EXPECT_EQ(staticAircraftList.size(), 2u);
    EXPECT_THAT(logBody(), HasSubstr("Parking adjustments: 1 to be removed, 2 to be added"));
}

// The delays are in ticks and lie well within the 1200 the test runs. GoogleTest allows no spaces
// in these names, so the number is built into one word.
INSTANTIATE_TEST_SUITE_P(Delays, AdjustWithRemovalDelayTest, ::testing::Values(0, 50, 300),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Report" + std::to_string(info.param) + "TicksLater";
                         });

TEST_F(StaticAircraftTest, AStaticAboutToLeaveComesBackUnderItsDepartureCallsignParkedAsBefore) {
    setNow(3, 20);
    // Half hour 20 is the last of the use, so the aircraft leaves before the next one. Its static
    // under KLM1* is replaced by one under KLM2*, and the fit of 20 - 16 = 4 gives the new one the
    // old parked slot.
    addUse(standNumber(1), learnedUse("PH-BXA", 3, {16, 17, 18, 19, 20}, "KLM1", "KLM2", klm738()));
    AiAircraft& leaving = addStatic(1, standNumber(1), "KLM1*", "PH-BXA");
    leaving.identity.ids = klm738();
    leaving.identity.callsign2 = "KLM2";
    leaving.parkedSlot = {3, 16};
    gf_adjustParking();
    ASSERT_EQ(parkCandidates.size(), 1u);
    EXPECT_EQ(parkCandidates.front().fitOffset, 4);
    runTicks(600);
    ASSERT_NE(staticOn(1), nullptr);
    EXPECT_EQ(staticOn(1)->identity.callsign, "KLM2*");
    EXPECT_EQ(staticOn(1)->parkedSlot, (WeekSlot{3, 16}));
}

TEST_F(StaticAircraftTest, AWantedCountOfZeroLeavesTheParkedLiveAircraft) {
    // A wanted count of zero clears the static aircraft, while a parked live one is real traffic
    // and stays. Giving up all parking through gf_removeAllParking removes both.
    settings::CUSTOM_PARKING_PERCENTAGE.value = 0;
    LiveAircraft& parked = addParked(4000001, 301, standNumber(3));
    parked.atStand = true;
    addStatic(1, standNumber(1), "KLM7*");
    gf_adjustParking();
    EXPECT_EQ(parked.simState, SimState::active);
    EXPECT_EQ(staticAircraftList.front().simState, SimState::removingfromsim);
}

TEST_F(StaticAircraftTest, AnAdjustmentWithoutAWeekSlotChangesNothing) {
    // Weekdays run from 1 to 7, so day 0 is no slot, and the adjustment has to stop before it
    // marks any static for removal.
    currentWeekSlot.store(gf_weekSlotBits({0, 0}));
    addStatic(1, standNumber(1), "KLM7*");
    gf_adjustParking();
    EXPECT_EQ(staticAircraftList.front().simState, SimState::active);
    EXPECT_THAT(logBody(), HasSubstr("no week slot"));
}

TEST_F(StaticAircraftTest, GivingUpTheParkingLeavesNoStandNumberBehind) {
    // Still on its way to S2, so it holds a stand number without being parked. A clean-up that
    // went through parked aircraft alone would miss it.
    LiveAircraft& arriving = addActive(4000002, 302, {pointAt(placeOf(standNumber(2)), 0, 5, 0)}, FlightState::parking);
    arriving.standId = 2;
    LiveAircraft& parked = addParked(4000001, 301, standNumber(3));
    addStatic(1, standNumber(1), "KLM7*");
    parkCandidates = {candidate(2, "KLM2")};
    gf_removeAllParking();
    EXPECT_TRUE(parkCandidates.empty());
    EXPECT_TRUE(standTable.stands.empty());
    EXPECT_EQ(parked.simState, SimState::removingfromsim);
    EXPECT_EQ(staticAircraftList.front().simState, SimState::removingfromsim);
    // The table is empty now. A number left on an aircraft would point at whatever stand gets that
    // number in the next table.
    for (const LiveAircraft& ac : liveAircraftList) EXPECT_EQ(ac.standId, 0) << ac.identity.callsign;
    for (const AiAircraft& ac : staticAircraftList) EXPECT_EQ(ac.standId, 0) << ac.identity.callsign;
}

struct AirCase {
    const char* name;
    double aboveGroundFt;
    bool removed;
};
void PrintTo(const AirCase& c, std::ostream* os) { *os << c.name; }

class UserAirCollisionTest : public StaticAircraftTest, public ::testing::WithParamInterface<AirCase> {};

TEST_P(UserAirCollisionTest, ALandingUserClearsTheAircraftOnItsLine) {
    // The user is at -1.0 on the runway line, heading along it, and the taxiing aircraft is at
    // -0.5, so it lies ahead. The two cases differ in height alone: at 400 ft the aircraft is
    // removed, at 600 ft it stays.
    const LatLon user = onRunwayLine(-1.0);
    placeUser(user, false, GetParam().aboveGroundFt);
    userState.trueHeading = runwayHeadingDeg * degreesToRadians;
    LiveAircraft& ahead = addActive(4000003, 303, {pointAt(onRunwayLine(-0.5), 0, 10, 0)}, FlightState::taxi);
    gf_checkUserAirCollisions();
    EXPECT_EQ(ahead.simState == SimState::removingfromsim, GetParam().removed);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserAirCollisionTest,
                         ::testing::Values(AirCase{"at 400 ft", 400.0, true}, AirCase{"at 600 ft", 600.0, false}),
                         testing_support::CaseNameOf{});

TEST_F(StaticAircraftTest, TheUserOnTheGroundClearsTheStaticUnderIt) {
    addStatic(3, standNumber(3), "KLM7*");
    placeUser(placeOf(standNumber(3)), true);
    gf_checkUserGroundCollisions();
    EXPECT_EQ(staticAircraftList.front().simState, SimState::removingfromsim);
}

}  // namespace
