// Stands at run time: the stand a live aircraft parks on, stand names, the stand under the user
// aircraft (also while another thread reads it) and week keys.
#include "traffic/stands.h"

#include "airportparking/learned_updates.h"
#include "support/case_name.h"
#include "traffic/stand_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace engine_testing;

// Spans, radii and limits are held in this unit: multiplying converts metres for the engine, and
// dividing a radius by it gives metres back.
constexpr double metre = 1.0 / 1852.0;  // nautical miles

// Which learned use a stand gets in a case. With none it still gets one, for another flight,
// DLH400; callsign and identity make it fit the live aircraft, while dropped and soft carry the
// matching callsign but must not count.
enum class Learned { none, callsign, identity, dropped, soft };

struct StandCase {
    const char* name;
    double metres;  // from the aircraft's position, east
    double radiusMetres = 20.0;
    bool heli = false;
    Learned learned = Learned::none;
};

struct FindCase {
    const char* name;
    std::vector<StandCase> stands;
    double halfSpanMetres = 18.0;
    AircraftCategory category = AircraftCategory::Large;
    double limitMetres = 20.0;
    bool wide = false;
    std::string found;                 // empty: none
    double learnedRadiusMetres = 0.0;  // 0: the radius stays
};
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindParkingStandTest : public EngineUnitTest, public ::testing::WithParamInterface<FindCase> {};

// Builds the stands of the case, puts one KLM aircraft at the airport position from which the
// stands are laid out, and asks for its stand. The distances in the cases are therefore distances
// from the aircraft.
TEST_P(FindParkingStandTest, TakesTheStandThatFits) {
    const FindCase& c = GetParam();
    const AircraftIdentity klm{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 1};
    std::vector<Stand> stands;
    for (const StandCase& layout : c.stands) {
        Stand stand = standNear(layout.name, 90.0, layout.metres, 330.0, layout.radiusMetres);
        stand.heli = layout.heli;
        ParkDataEntry use = learnedUse("PH-BXB", 1, {20}, "DLH400");
        if (layout.learned == Learned::callsign) use.callsign1 = "KLM1234";
        if (layout.learned == Learned::identity) use.identity = klm;
        if (layout.learned == Learned::soft) {
            use.callsign1 = "KLM1234";
            use.real = 0;
        }
        addUse(stand, use);
        if (layout.learned == Learned::dropped) {
            // Set on the stored entry after addUse, so the order of 0 that marks a dropped use is
            // the one in the stand, whatever order addUse gives new entries.
            stand.options.back().callsign1 = "KLM1234";
            stand.options.back().order = 0;
        }
        stands.push_back(std::move(stand));
    }
    installStands(std::move(stands));
    LiveAircraft& ac = addLive(4736262, {pointAt(airport, 0, 0, 0)}, c.category);
    ac.halfSpan = c.halfSpanMetres * metre;
    ac.identity.ids = klm;
    const auto found = gf_findParkingStand(airport, ac, c.limitMetres * metre, c.wide);
    EXPECT_EQ(found ? found->name : std::string(), c.found);
    // Looks at each stand, not just the found one, so a radius changed on a stand that was passed
    // over fails the case too. A learned radius must also count as exactly one learned update.
    for (const Stand& stand : standTable.stands) {
        const bool learns = c.learnedRadiusMetres > 0.0 && stand.name == c.found;
        EXPECT_EQ(stand.radiusChanged, learns) << stand.name;
        if (learns) {
            EXPECT_NEAR(stand.radius / metre, c.learnedRadiusMetres, 1e-6);
            EXPECT_EQ(LearnedUpdateCount, 1);
        }
    }
}

// The numbers sit on both sides of each rule. Against a half span of 18 m, a radius of 16.5 m is
// taken even 50 m away and stays as it is; 15 m is taken at 15 m and grows to 17 m, but is refused
// at 25 m. The wide search goes past the 55 m limit for stands learned for this flight: 70 m is
// found, 90 m is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindParkingStandTest,
    ::testing::Values(
        FindCase{
            "nearest within the limit", {{"A1", 15.0}, {"A2", 5.0}}, 18.0, AircraftCategory::Large, 20.0, false, "A2"},
        FindCase{"none beyond the limit", {{"A1", 30.0}}, 18.0, AircraftCategory::Large, 20.0, false, ""},
        FindCase{"3 m too small 15 m away is taken and learns the size",
                 {{"A1", 15.0, 15.0}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 false,
                 "A1",
                 17.0},
        FindCase{"3 m too small 25 m away is not taken",
                 {{"A1", 25.0, 15.0}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 false,
                 ""},
        FindCase{"1.5 m too small is taken anywhere within the limit",
                 {{"A1", 50.0, 16.5}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 false,
                 "A1"},
        FindCase{"a too small stand does not hide a fitting one",
                 {{"A1", 25.0, 15.0}, {"A2", 40.0}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 false,
                 "A2"},
        FindCase{
            "no helipad for an aeroplane", {{"H1", 5.0, 20.0, true}}, 18.0, AircraftCategory::Large, 20.0, false, ""},
        FindCase{"a rotorcraft takes a helipad",
                 {{"H1", 5.0, 20.0, true}},
                 5.0,
                 AircraftCategory::Rotorcraft,
                 20.0,
                 false,
                 "H1"},
        FindCase{"no stand for a rotorcraft", {{"A1", 5.0}}, 5.0, AircraftCategory::Rotorcraft, 20.0, false, ""},
        FindCase{"wide search finds the stand learned for the callsign",
                 {{"A1", 70.0, 20.0, false, Learned::callsign}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 true,
                 "A1"},
        FindCase{"wide search finds the stand learned for the identity",
                 {{"A1", 70.0, 20.0, false, Learned::identity}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 true,
                 "A1"},
        FindCase{"wide search passes stands of other flights",
                 {{"A1", 70.0}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 true,
                 ""},
        FindCase{"wide search passes dropped and soft uses",
                 {{"A1", 70.0, 20.0, false, Learned::dropped}, {"A2", 75.0, 20.0, false, Learned::soft}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 true,
                 ""},
        FindCase{"wide search reaches 85 m only",
                 {{"A1", 90.0, 20.0, false, Learned::callsign}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 true,
                 ""},
        FindCase{"a stand in reach goes before a learned one",
                 {{"A1", 70.0, 20.0, false, Learned::callsign}, {"A2", 50.0}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 true,
                 "A2"},
        FindCase{"without the wide search a learned stand beyond the limit is not taken",
                 {{"A1", 70.0, 20.0, false, Learned::callsign}},
                 18.0,
                 AircraftCategory::Large,
                 55.0,
                 false,
                 ""}),
    testing_support::CaseNameOf{});

class StandsTest : public EngineUnitTest {
protected:
    StandsTest() {
        installStands({standNear("E1", 0.0, 0.0), standNear("E2", 90.0, 40.0), standNear("E3", 90.0, 80.0)});
    }
};

// Number 0 means no stand and has a text of its own; negative numbers and those past the last
// stand share another.
TEST_F(StandsTest, NamesByNumber) {
    EXPECT_EQ(gf_standName(2), "E2");
    EXPECT_EQ(gf_standName(0), "sid==0?");
    EXPECT_EQ(gf_standName(-3), "sid==?");
    EXPECT_EQ(gf_standName(4), "sid==?");
    EXPECT_EQ(gf_standByNumber(3)->name, "E3");
    EXPECT_EQ(gf_standByNumber(0), nullptr);
}

TEST_F(StandsTest, MarkingSelectedBlocksTheOverlappingStands) {
    // Replaces the three stands of the fixture, so number 2 is now E1A, 20 m from E1, and number 3
    // is E2, 200 m away.
    installStands({standNear("E1", 0.0, 0.0), standNear("E1A", 90.0, 20.0), standNear("E2", 90.0, 200.0)});
    gf_markSelected(standNumber(1));
    EXPECT_TRUE(standNumber(1).selected);
    EXPECT_TRUE(standNumber(2).blocked);
    EXPECT_FALSE(standNumber(3).blocked);
}

TEST_F(StandsTest, UserStandIsTheNearestWithin55MetresWhileOnTheGround) {
    userOnGround.store(true);
    EXPECT_EQ(gf_userStandName(metresFrom(airport, 90.0, 30.0)), "E2") << "10 m from E2, 30 m from E1";
    // A point 60 m north of E1 is also 72 m from E2 and 100 m from E3, so no stand is within
    // reach.
    EXPECT_EQ(gf_userStandName(metresFrom(airport, 0.0, 60.0)), "");
    EXPECT_EQ(gf_userStandName(airport), "E1");
    userOnGround.store(false);
    EXPECT_EQ(gf_userStandName(airport), "") << "in the air";
    // Back on the ground first, so that the empty name comes from the cleared table and not from
    // being in the air.
    userOnGround.store(true);
    gf_clearStands();
    EXPECT_EQ(gf_userStandName(airport), "") << "no stands";
}

TEST_F(StandsTest, UserStandIsReadSafelyWhileTheWorkerReplacesTheTable) {
    // In the air each answer would be empty, and the lookups would not put the changing table to
    // the test.
    userOnGround.store(true);
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    // The simulator link's thread asks for the user's stand through the hook the engine installs.
    std::thread link([&] {
        // Even and odd turns ask 1 m from E1 and 1 m from E2, so the expected name keeps changing.
        // An empty name is a proper answer too, for the moments when the table is cleared.
        for (int i = 0; !stop.load(); ++i) {
            const std::string name = gf_userStandName(metresFrom(airport, 90.0, i % 2 == 0 ? 1.0 : 41.0));
            if (name == "E1" || name == "E2" || name.empty()) answers.fetch_add(1);
        }
    });
    // Each round takes the table through three kinds of change: replaced as a whole, one radius
    // rewritten in place, and cleared, all while the other thread looks stands up.
    for (int round = 0; round < 200; ++round) {
        installStands({standNear("E1", 0.0, 0.0), standNear("E2", 90.0, 40.0)});
        LiveAircraft& ac = addLive(4736262 + static_cast<std::uint32_t>(round), {pointAt(airport, 0, 0, 0)});
        ac.halfSpan = 30.0 * metre;
        gf_findParkingStand(airport, ac, 20.0 * metre, false);  // learns a radius under the table's lock
        gf_clearStands();
    }
    while (answers.load() < 100) std::this_thread::yield();
    // The thread uses stop and answers by reference, so it has to end before they go out of scope;
    // destroying a std::thread that is still joinable would also end the program.
    stop.store(true);
    link.join();
    EXPECT_GE(answers.load(), 100);
}

// The key counts half hours from Monday 00:00: 6 * 48 + 47 is 335, the last of 336. A difference
// that comes out negative gets a week added, so {1,1} since {7,46} is 1 - 334 + 336 = 3.
TEST(WeekKeysTest, CountHalfHoursAcrossTheWeek) {
    EXPECT_EQ(gf_weekKey({1, 0}), 0);
    EXPECT_EQ(gf_weekKey({7, 47}), 335);
    EXPECT_EQ(gf_halfHoursSince({1, 1}, {7, 46}), 3) << "Monday 00:30 since Sunday 23:00";
    EXPECT_EQ(gf_halfHoursSince({1, 1}, {7, 47}), 2);
    EXPECT_EQ(gf_halfHoursSince({3, 10}, {3, 10}), 0);
    EXPECT_EQ(gf_previousWeekday(1), 7);
    EXPECT_EQ(gf_nextWeekday(7), 1);
}

}  // namespace
