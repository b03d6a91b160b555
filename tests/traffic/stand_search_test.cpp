// The search of learned stand uses for static aircraft: which uses serve a stand now, which
// aircraft are here already, one search pass over the stands, whether a static aircraft still
// fits, and the count of parked static aircraft.
#include "traffic/stand_search.h"

#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "support/case_name.h"
#include "traffic/parked_live.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace engine_testing;

// One row of the usability table. The test hands change a matching use and stand E1, change alters
// what the row is about, and usable is the answer then expected. The defaults describe the
// matching search, so a row that gives just a name and a change expects the use to serve.
struct UsableCase {
    const char* name;
    std::function<void(ParkDataEntry&, Stand&)> change;
    UseKind kind = UseKind::real;
    DayMatch day = DayMatch::sameDay;
    bool usable = true;
};
// GoogleTest finds this by argument lookup and prints the row's name in failure messages; without
// it the row would be dumped as raw bytes.
void PrintTo(const UsableCase& c, std::ostream* os) { *os << c.name; }

class UsableAtTest : public EngineUnitTest, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableAtTest, DecidesWhetherTheUseServesTheStandNow) {
    const UsableCase& c = GetParam();
    // E2 lies 30 m east of E1, which decides the two neighbour rows: 17.9 m of half span plus 15 m
    // makes 32.9 m and is refused, plus 10 m makes 27.9 m and is accepted.
    installStands({standNear("E1", 0.0, 0.0), standNear("E2", 90.0, 30.0, 330.0, 25.0)});
    ParkDataEntry use = learnedUse("PH-BXA", 3, {20, 21}, "KLM1234");
    // Order 0 marks a dropped use, so a use that has not gone through addUse needs a non-zero
    // order before it can serve at all.
    use.order = 1;
    use.identity.modelId = gf_internModel("B738");  // half span 17.9 m
    c.change(use, standNumber(1));
    EXPECT_EQ(gf_isUsableAt(use, c.kind, c.day, 3, 21, standNumber(1)), c.usable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsableAtTest,
    ::testing::Values(
        UsableCase{"a learned use of the day and half hour", [](ParkDataEntry&, Stand&) {}},
        UsableCase{"not a dropped one", [](ParkDataEntry& e, Stand&) { e.order = 0; }, UseKind::real, DayMatch::sameDay,
                   false},
        UsableCase{"not one passed by for its aircraft", [](ParkDataEntry& e, Stand&) { e.skipped = true; },
                   UseKind::real, DayMatch::sameDay, false},
        UsableCase{"not of another day", [](ParkDataEntry& e, Stand&) { e.day = 4; }, UseKind::real, DayMatch::sameDay,
                   false},
        UsableCase{"another day in week mode", [](ParkDataEntry& e, Stand&) { e.day = 4; }, UseKind::real,
                   DayMatch::anyDay, true},
        UsableCase{"not a soft use for the real search", [](ParkDataEntry& e, Stand&) { e.real = 0; }, UseKind::real,
                   DayMatch::sameDay, false},
        UsableCase{"a soft use for the soft search", [](ParkDataEntry& e, Stand&) { e.real = 0; }, UseKind::soft,
                   DayMatch::sameDay, true},
        UsableCase{"not a real use for the soft search", [](ParkDataEntry&, Stand&) {}, UseKind::soft,
                   DayMatch::sameDay, false},
        UsableCase{"not in another half hour", [](ParkDataEntry& e, Stand&) { e.hh.reset(21); }, UseKind::real,
                   DayMatch::sameDay, false},
        UsableCase{"no helipad without HELICOPTERS",
                   [](ParkDataEntry&, Stand& s) {
                       s.heli = true;
                       settings::HELICOPTERS.value = false;
                   },
                   UseKind::real, DayMatch::sameDay, false},
        UsableCase{"a helipad with HELICOPTERS",
                   [](ParkDataEntry&, Stand& s) {
                       s.heli = true;
                       settings::HELICOPTERS.value = true;
                   }},
        UsableCase{"not on a blocked stand", [](ParkDataEntry&, Stand& s) { s.blocked = true; }, UseKind::real,
                   DayMatch::sameDay, false},
        UsableCase{"not next to a static aircraft too close",
                   [](ParkDataEntry&, Stand&) { addStatic(2, standNumber(2), "DLH400*").halfSpan = 15.0 / 1852.0; },
                   UseKind::real, DayMatch::sameDay, false},
        UsableCase{"next to a static aircraft far enough",
                   [](ParkDataEntry&, Stand&) { addStatic(2, standNumber(2), "DLH400*").halfSpan = 10.0 / 1852.0; }}),
    testing_support::CaseNameOf{});

// Half hours run from 0 to 47, so 48 is the first value past the day. The check lets the exception
// out to its caller; a pass of gf_searchStands that meets such a half hour logs it instead.
TEST_F(EngineUnitTest, AHalfHourPastTheDayIsARangeFailure) {
    installStands({standNear("E1", 0.0, 0.0)});
    ParkDataEntry use = learnedUse("PH-BXA", 3, {20});
    use.order = 1;
    EXPECT_THROW(gf_isUsableAt(use, UseKind::real, DayMatch::sameDay, 3, 48, standNumber(1)), std::out_of_range);
}

struct PresentCase {
    const char* name;
    std::function<void()> present;
    bool expected;
};
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class AlreadyPresentTest : public EngineUnitTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(AlreadyPresentTest, FindsTheAircraftOfTheUse) {
    installStands({standNear("E1", 0.0, 0.0), standNear("E2", 90.0, 100.0)});
    GetParam().present();
    EXPECT_EQ(gf_isAlreadyPresent(learnedUse("PH-BXA", 3, {20}, "KLM1234")), GetParam().expected);
}

// A registration or a callsign is enough by itself. Callsigns are matched without their mark:
// KLM1234_ is the ghost of live KLM1234 and KLM1234* is the static shown for it, and both count as
// KLM1234.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlreadyPresentTest,
    ::testing::Values(
        PresentCase{"nobody", [] {}, false},
        PresentCase{"planned with its registration",
                    [] {
                        parkCandidates.push_back({2, 0, {}, "", "", "PH-BXA", true});
                    },
                    true},
        PresentCase{"planned under its callsign",
                    [] {
                        parkCandidates.push_back({2, 0, {}, "KLM1234", "", "", true});
                    },
                    true},
        PresentCase{"live traffic under its callsign", [] { liveIdentities.insert("KLM1234"); }, true},
        PresentCase{"live traffic as its ghost", [] { liveIdentities.insert("KLM1234_"); }, true},
        PresentCase{"standing static with its registration", [] { addStatic(2, standNumber(2), "", "PH-BXA"); }, true},
        PresentCase{"standing static under its callsign", [] { addStatic(2, standNumber(2), "KLM1234*"); }, true},
        PresentCase{"parked live under its callsign",
                    [] {
                        liveParkedList.push_back({"KLM1234", 2, 30});
                    },
                    true},
        // Two empty texts name no aircraft: a use without a second callsign is not the static
        // aircraft without one, nor the planned aircraft without a registration.
        PresentCase{"statics and plans without callsigns or registrations are others",
                    [] {
                        // Statics, plans and parked live aircraft each get an entry without a
                        // name, so an unguarded comparison in any one of them would match the
                        // use's empty second callsign and turn the answer to true.
                        addStatic(2, standNumber(2), "", "");
                        parkCandidates.push_back({2, 0, {}, "", "", "", true});
                        liveParkedList.push_back({"", 2, 30});
                    },
                    false}),
    testing_support::CaseNameOf{});

class StandSearchTest : public EngineUnitTest {
protected:
    StandSearchTest() {
        // addStatic returns a reference into this list. With room for 16 the list does not
        // reallocate while a test adds its few statics, so references taken earlier stay valid.
        staticAircraftList.reserve(16);
        // Numbers follow the order in this list, not the names: E1 is 1, E1A is 2, E2 is 3 and E3
        // is 4. E1A stands 20 m from E1 and overlaps it; the other two are 200 m and 400 m out,
        // clear of their neighbours.
        installStands({standNear("E1", 0.0, 0.0), standNear("E1A", 90.0, 20.0), standNear("E2", 90.0, 200.0),
                       standNear("E3", 90.0, 400.0)});
    }
    static std::vector<std::int32_t> standsOf(const std::vector<ParkCandidate>& candidates) {
        std::vector<std::int32_t> numbers;
        for (const ParkCandidate& c : candidates) numbers.push_back(c.standNumber);
        return numbers;
    }
};

// The pass runs for Monday 10:00. Taking E1 marks it selected and blocks E1A before that stand's
// turn comes, so KLM1236 gets no candidate although its use is of the right half hour.
TEST_F(StandSearchTest, EachFreeStandWithAUseGivesOneCandidate) {
    addUse(standNumber(1), learnedUse("PH-BXA", 1, {20}, "KLM1234"));
    addUse(standNumber(2), learnedUse("PH-BXB", 1, {20}, "KLM1236"));
    addUse(standNumber(3), learnedUse("PH-BFA", 1, {20}, "KLM601", "KLM602"));
    addUse(standNumber(3), learnedUse("PH-BFA", 1, {20}, "KLM603"));
    addUse(standNumber(4), learnedUse("PH-HXA", 1, {20}, "TRA5678"));
    standNumber(4).reserved = true;
    std::vector<ParkCandidate> candidates;
    gf_searchStands({1, 20}, UseKind::real, DayMatch::sameDay, 0, candidates);
    EXPECT_EQ(standsOf(candidates), (std::vector<std::int32_t>{1, 3})) << "E1A overlaps E1; E3 is reserved";
    EXPECT_TRUE(standNumber(1).selected);
    EXPECT_TRUE(standNumber(2).blocked);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1].callsign1, "KLM601") << "the first usable use";
    EXPECT_EQ(candidates[1].registration, "PH-BFA");
    // Both candidates have half hour 20 as their last. The one with a departure callsign counts as
    // leaving and the other does not, so a missing next half hour is not enough by itself to make
    // staysNextHalfHour false.
    EXPECT_FALSE(candidates[1].staysNextHalfHour) << "it leaves as KLM602 before 10:30";
    EXPECT_TRUE(candidates[0].staysNextHalfHour) << "no second callsign";
    std::vector<ParkCandidate> again;
    gf_searchStands({1, 20}, UseKind::real, DayMatch::sameDay, 0, again);
    EXPECT_TRUE(again.empty()) << "selected stands are not searched again";
}

TEST_F(StandSearchTest, AFitOffsetPastMidnightSearchesThePreviousWeekday) {
    addUse(standNumber(1), learnedUse("PH-BXA", 7, {46}, "KLM1234"));
    std::vector<ParkCandidate> candidates;
    // The offset is taken from the half hour: 1 - 3 is -2, which becomes 46 with the weekday going
    // from 1 back to 7. The use is learned for that slot alone, so a slip in either the day or the
    // half hour leaves the vector empty.
    gf_searchStands({1, 1}, UseKind::real, DayMatch::sameDay, 3, candidates);
    ASSERT_EQ(candidates.size(), 1u) << "Monday 00:30 less 3 half hours is Sunday 23:00";
    EXPECT_EQ(candidates[0].fitOffset, 3);
}

TEST_F(StandSearchTest, AUseWhoseAircraftIsHereIsPassedByButKept) {
    addUse(standNumber(3), learnedUse("PH-BXA", 1, {20}, "KLM1234"));
    addUse(standNumber(3), learnedUse("PH-BXB", 1, {20}, "KLM1236"));
    liveIdentities.insert("KLM1234");
    std::vector<ParkCandidate> candidates;
    // In the first pass the first use matches but its aircraft is live, so it is marked skipped
    // and the stand is left without trying KLM1236. The second pass goes past the skipped use and
    // reaches KLM1236.
    gf_searchStands({1, 20}, UseKind::real, DayMatch::sameDay, 0, candidates);
    EXPECT_TRUE(candidates.empty()) << "this pass moves on to the next stand";
    const ParkDataEntry& passed = standNumber(3).options[0];
    EXPECT_TRUE(passed.skipped);
    EXPECT_EQ(passed.order, 1) << "a passed use is not dropped: the learned file keeps it";
    gf_searchStands({1, 20}, UseKind::real, DayMatch::sameDay, 0, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].callsign1, "KLM1236");
}

TEST_F(StandSearchTest, WithRandomTheUseOfTheStaticStandingThereIsKept) {
    settings::RANDOM.value = true;
    const AircraftIdentity ids{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 1};
    // Six uses that differ in nothing but the callsign, all good for this slot. The static shows
    // KLM5*, so the fifth use, options[4], is the one it stands for.
    for (const char* callsign : {"KLM1", "KLM2", "KLM3", "KLM4", "KLM5", "KLM6"})
        addUse(standNumber(3), learnedUse("PH-BXA", 1, {20}, callsign, "", ids));
    AiAircraft& parked = addStatic(3, standNumber(3), "KLM5*");
    parked.identity.ids = ids;
    // Five rounds, since one could come out right by luck: an even draw among six uses would hit
    // the fifth every time just once in 7776 runs.
    for (int round = 0; round < 5; ++round) {
        // A selected stand is left out of the search and a skipped use is passed by, so both marks
        // are cleared from round to round; otherwise a later round could not repeat the choice.
        standNumber(3).selected = false;
        std::vector<ParkCandidate> candidates;
        gf_searchStands({1, 20}, UseKind::real, DayMatch::anyDay, 0, candidates);
        // The use the static stands for is taken, not a shuffled other one; its aircraft is here,
        // so the stand gives no candidate and the static keeps it.
        ASSERT_EQ(candidates.size(), 0u);
        EXPECT_TRUE(standNumber(3).options[4].skipped);
        standNumber(3).options[4].skipped = false;
    }
}

TEST_F(StandSearchTest, WithoutAWeekSlotNothingIsSearched) {
    addUse(standNumber(1), learnedUse("PH-BXA", 1, {20}, "KLM1234"));
    std::vector<ParkCandidate> candidates;
    gf_searchStands({-1, -1}, UseKind::real, DayMatch::anyDay, 0, candidates);
    EXPECT_TRUE(candidates.empty());
    gf_flushLog();
    EXPECT_NE(logBody().find("lf_searchStands: the clock gives no week slot"), std::string::npos);
}

TEST_F(StandSearchTest, AFailurePartWayKeepsTheCandidatesFound) {
    addUse(standNumber(1), learnedUse("PH-BXA", 1, {47}, "KLM1234"));
    std::vector<ParkCandidate> candidates{{9, 0, {}, "KLM9", "", "PH-BXX", true}};
    // The offset is subtracted, so -1 leads from 47 to 48, one past the day. Stand 1 needs a use
    // because the failure comes up when a use's half hours are read. The search catches it, logs
    // the slot and offset and returns with the earlier candidate still in the vector.
    gf_searchStands({1, 47}, UseKind::real, DayMatch::sameDay, -1, candidates);
    EXPECT_EQ(candidates.size(), 1u);
    gf_flushLog();
    EXPECT_NE(logBody().find("lf_searchStands: day: [1,48], offset -1: "), std::string::npos) << logBody();
}

TEST_F(StandSearchTest, AStaticStillFitsBackToTheLargestFitOffset) {
    const AircraftIdentity ids{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 1};
    addUse(standNumber(1), learnedUse("PH-BXA", 7, {42}, "KLM1234", "", ids));
    addUse(standNumber(2), learnedUse("PH-BXA", 7, {41}, "KLM1234", "", ids));
    AiAircraft& a = addStatic(1, standNumber(1), "KLM1234*", "PH-BXA");
    a.identity.ids = ids;
    AiAircraft& b = addStatic(2, standNumber(2), "KLM1234*", "PH-BXA");
    b.identity.ids = ids;
    maxFitReal = 6;
    maxFitSoft = -1;
    // Monday 00:30 with a fit of 6: slots 1 and 0 today, 47 down to 42 on Sunday.
    EXPECT_TRUE(gf_staticStillFits({1, 1}, 1, staticAircraftList[0]));
    EXPECT_FALSE(gf_staticStillFits({1, 1}, 2, staticAircraftList[1]));
    EXPECT_FALSE(gf_staticStillFits({1, 1}, 5, staticAircraftList[0])) << "no such stand";
    // The callsign and the ids still match the use, so the differing registration is enough on its
    // own to end the fit.
    staticAircraftList[0].identity.registration = "PH-BXB";
    EXPECT_FALSE(gf_staticStillFits({1, 1}, 1, staticAircraftList[0])) << "another aircraft";
    EXPECT_TRUE(gf_staticStillFits({7, 44}, 2, staticAircraftList[1])) << "the same day, 3 half hours back";
}

TEST_F(StandSearchTest, WithoutAWeekSlotAStaticStaysWhereItStands) {
    const AircraftIdentity ids{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 1};
    // Not this aircraft's use: with a time it would leave.
    addUse(standNumber(2), learnedUse("PH-BXA", 7, {47}, "KLM1234", "", ids));
    AiAircraft& a = addStatic(2, standNumber(2), "KLM1234*", "PH-BXB");
    a.identity.ids = ids;
    maxFitReal = 6;
    maxFitSoft = -1;
    // The answer is true when there is nothing to judge by: false would mark the static as unfit
    // merely because the clock gives no slot.
    EXPECT_TRUE(gf_staticStillFits({-1, -1}, 2, staticAircraftList[0])) << "another aircraft, but no time to judge by";
    gf_flushLog();
    EXPECT_NE(logBody().find("gf_staticStillFits: the clock gives no week slot [-1,-1]"), std::string::npos)
        << logBody();
}

TEST_F(StandSearchTest, ParkedStaticsAreCountedWithTheirAverageTime) {
    AiAircraft& a = addStatic(1, standNumber(1), "KLM1*");
    a.parkedSlot = {7, 47};
    addStatic(2, standNumber(2), "KLM2*", "", 0, SimState::adding2sim);
    setNow(1, 1);
    const ParkedCount counted = gf_countParkedStatics(true);
    EXPECT_EQ(counted.count, 1) << "not the one being created";
    // Week keys wrap: Sunday 23:30 is 335 and Monday 00:30 is 1, and 1 - 335 + 336 gives 2. The
    // average is in hours, so 2 half hours are 1.0 and the rounding up adds the last 0.5.
    EXPECT_FLOAT_EQ(counted.averageFit, 1.5f) << "Sunday 23:30 to Monday 00:30: 2 half hours, shown rounded up";
    EXPECT_FLOAT_EQ(mainWindow.staticAverageFit.load(), 1.5f);
    lastPassWeek = true;
    // The static has now stood 10 half hours, so a fresh average would differ. An unchanged 1.5
    // shows that the earlier value was kept.
    setNow(1, 9);
    EXPECT_FLOAT_EQ(gf_countParkedStatics(true).averageFit, 1.5f) << "after a week pass no average is made";
}

}  // namespace
