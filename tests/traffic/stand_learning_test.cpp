// Learning stand use: scripted stays at a stand over a week (arrivals, births on the stand and
// departures at given weekdays and half hours) and the entries they leave; what is never
// learned; and the callsigns a live aircraft adopts from a learned use.
#include "traffic/stand_learning.h"

#include "airportparking/learned_updates.h"
#include "foundation/log.h"
#include "support/case_name.h"
#include "traffic/stand_fixture.h"
#include "traffic/stands.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;

// Feeds stand use to the learning code through the shared clock: a test sets the weekday and half
// hour, reports an arrival or departure with gf_addRealStandOption, and reads the entries left in
// the stand's options. The order matters, because the call takes its time from currentWeekSlot and
// builds on the entries of earlier calls. The table of stays compares whole entry lists and the
// count of learned updates; the single tests after it cover identity, airport file entries, a
// clock without a slot, and adopting callsigns.
struct StandEvent {
    std::int32_t weekday;
    std::int32_t slot;
    StandUse use;
};

// One expected entry, reduced to its weekday, its half hours in ascending order and whether the
// stay is complete. Comparison is exact, so the order of entries counts too.
struct LearnedEntry {
    std::int32_t weekday;
    std::vector<int> slots;
    bool cpl;
    friend bool operator==(const LearnedEntry&, const LearnedEntry&) = default;
};
// GoogleTest finds this by argument lookup and uses it to show entries readably when a comparison
// fails.
void PrintTo(const LearnedEntry& e, std::ostream* os) {
    *os << "{day " << e.weekday << ", slots";
    for (const int s : e.slots) *os << " " << s;
    *os << (e.cpl ? ", cpl}" : "}");
}

// One scripted stay with its expected outcome. The category comes last because it has a default,
// so that cases for Large aircraft can leave it out.
struct StayCase {
    const char* name;
    const char* registration;
    std::vector<StandEvent> events;
    std::vector<LearnedEntry> learned;
    std::int32_t updates;  // learned updates counted
    AircraftCategory category = AircraftCategory::Large;
};
void PrintTo(const StayCase& c, std::ostream* os) { *os << c.name; }

// Turns each entry's 48 half-hour bits into a list of slot numbers, 0 for 00:00 up to 47 for
// 23:30, keeping the order in which the entries were learned.
std::vector<LearnedEntry> lf_entries(const Stand& stand) {
    std::vector<LearnedEntry> out;
    for (const ParkDataEntry& e : stand.options) {
        LearnedEntry entry{e.day, {}, e.cpl};
        for (int s = 0; s < 48; ++s)
            if (e.hh.test(static_cast<std::size_t>(s))) entry.slots.push_back(s);
        out.push_back(entry);
    }
    return out;
}

class StayLearningTest : public EngineUnitTest, public ::testing::WithParamInterface<StayCase> {};

TEST_P(StayLearningTest, LeavesTheEntriesOfTheStay) {
    const StayCase& c = GetParam();
    installStands({standNear("E7", 0.0, 0.0)});
    LiveAircraft& ac = addParked(4736262, 301, standNumber(1), c.category);
    ac.identity.registration = c.registration;
    for (const StandEvent& event : c.events) {
        // The clock must be moved before the call, which has no time parameter of its own.
        setNow(event.weekday, event.slot);
        gf_addRealStandOption(1, ac, event.use);
    }
    EXPECT_EQ(lf_entries(standNumber(1)), c.learned);
    EXPECT_EQ(LearnedUpdateCount, c.updates);
}

using U = StandUse;

// Widths count both ends: 20 to 25 is 6 half hours and still one entry for a Large aircraft, while
// 20 to 26 is 7 and makes two. Heavy stops at 8 and cargo at 12; the cargo case keeps the default
// category, so its limit comes from the aircraft being cargo. Midnight does not end a stay: 46 on
// day 3 to 1 on day 4 is 4 half hours, split over two entries, and day 7 is followed by day 1.
// There the departure adds two updates to the arrival's one. Leaving within the arrival's half
// hour completes the entry without counting an update.
INSTANTIATE_TEST_SUITE_P(
    Cases, StayLearningTest,
    ::testing::Values(
        StayCase{"large staying two and a half hours widens its entry",
                 "PH-BXA",
                 {{1, 20, U::arrived}, {1, 25, U::left}},
                 {{1, {20, 21, 22, 23, 24, 25}, true}},
                 2},
        StayCase{"large staying three hours is two uses",
                 "PH-BXA",
                 {{1, 20, U::arrived}, {1, 26, U::left}},
                 {{1, {20}, true}, {1, {26}, true}},
                 2},
        StayCase{"heavy widens up to 8 half hours",
                 "PH-BFA",
                 {{2, 10, U::arrived}, {2, 17, U::left}},
                 {{2, {10, 11, 12, 13, 14, 15, 16, 17}, true}},
                 2,
                 AircraftCategory::Heavy},
        StayCase{"heavy staying 4 hours is two uses",
                 "PH-BFA",
                 {{2, 10, U::arrived}, {2, 18, U::left}},
                 {{2, {10}, true}, {2, {18}, true}},
                 2,
                 AircraftCategory::Heavy},
        StayCase{"cargo aircraft widens up to 12 half hours",
                 "PH-CKA",
                 {{3, 30, U::createdParked}, {3, 41, U::vanished}},
                 {{3, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41}, true}},
                 2},
        StayCase{"an aircraft still standing widens without completing",
                 "PH-BXA",
                 {{4, 8, U::createdParked}, {4, 10, U::arrived}},
                 {{4, {8, 9, 10}, false}},
                 2},
        StayCase{"the same half hour learns nothing more",
                 "PH-BXA",
                 {{4, 8, U::arrived}, {4, 8, U::left}},
                 {{4, {8}, true}},
                 1},
        StayCase{"a stay recorded complete is not widened by the next visit",
                 "PH-BXA",
                 {{5, 12, U::arrived}, {5, 13, U::left}, {5, 15, U::arrived}},
                 {{5, {12, 13}, true}, {5, {15}, false}},
                 3},
        StayCase{"a stay over midnight goes on in an entry of the new day",
                 "PH-BXA",
                 {{7, 47, U::arrived}, {1, 1, U::left}},
                 {{7, {47}, true}, {1, {0, 1}, true}},
                 3},
        StayCase{"a stay from 23:00 splits its slots at midnight",
                 "PH-BXA",
                 {{3, 46, U::arrived}, {4, 1, U::left}},
                 {{3, {46, 47}, true}, {4, {0, 1}, true}},
                 3},
        StayCase{"a stay of a day is two uses",
                 "PH-BXA",
                 {{6, 20, U::arrived}, {7, 20, U::left}},
                 {{6, {20}, true}, {7, {20}, true}},
                 2},
        StayCase{
            "a ghost's registration learns without its mark", "PH-BXA_", {{1, 20, U::arrived}}, {{1, {20}, false}}, 1},
        StayCase{"a registration the dbase does not hold learns nothing", "PH-ZZZ", {{1, 20, U::arrived}}, {}, 0}),
    testing_support::CaseNameOf{});

class StandLearningTest : public EngineUnitTest {
protected:
    StandLearningTest() { installStands({standNear("E7", 0.0, 0.0)}); }
};

TEST_F(StandLearningTest, TheAircraftTakesTheDbaseIdentityOfItsRegistration) {
    LiveAircraft& ac = addParked(4736262, 301, standNumber(1));
    ac.identity.registration = "PH-BFA";
    // Emptied so that the model checked below can come from nowhere but the registration.
    ac.identity.ids = {};
    setNow(1, 20);
    gf_addRealStandOption(1, ac, StandUse::arrived);
    EXPECT_EQ(ac.identity.ids.modelId, gf_internModel("B744"));
    EXPECT_EQ(standNumber(1).options.at(0).reg, "PH-BFA");
    LiveAircraft& unknown = addParked(4736263, 302, standNumber(1));
    unknown.identity.registration = "PH-ZZZ";
    // This aircraft keeps the B738 that addParked gave it, since there is no dbase identity to
    // replace it.
    const AircraftIdentity before = unknown.identity.ids;
    gf_addRealStandOption(1, unknown, StandUse::arrived);
    EXPECT_EQ(unknown.identity.ids, before);
}

// The file's entry covers day 1, half hours 30 and 31, and decides what may be learned on that
// weekday.
TEST_F(StandLearningTest, TheAirportFileSayingOtherHalfHoursStopsTheLearning) {
    ParkDataEntry fromFile = learnedUse("PH-BXA", 1, {30, 31});
    fromFile.fromAirportFile = 1;
    addUse(standNumber(1), fromFile);
    LiveAircraft& ac = addParked(4736262, 301, standNumber(1));
    setNow(1, 20);
    gf_addRealStandOption(1, ac, StandUse::arrived);
    // Half hour 20 lies outside the file's hours for day 1, so the file's entry stays the only
    // one.
    EXPECT_EQ(standNumber(1).options.size(), 1u);
    setNow(1, 31);
    gf_addRealStandOption(1, ac, StandUse::arrived);
    ASSERT_EQ(standNumber(1).options.size(), 2u) << "the file's own half hour";
    setNow(2, 20);
    gf_addRealStandOption(1, ac, StandUse::arrived);
    // The file says nothing about day 2, so half hour 20 is learned here. It is 37 half hours
    // after the last use, too far to widen that entry, so a third one appears.
    EXPECT_EQ(standNumber(1).options.size(), 3u) << "another weekday";
}

TEST_F(StandLearningTest, AClockWithoutAWeekSlotLearnsNothingAndSaysSoOnce) {
    LiveAircraft& ac = addParked(4736262, 301, standNumber(1));
    // The first two calls see a slot of -1, the third a stored zero; all of them must be refused
    // and share a single log line.
    currentWeekSlot.store(gf_weekSlotBits({-1, -1}));
    gf_addRealStandOption(1, ac, StandUse::arrived);
    gf_addRealStandOption(1, ac, StandUse::left);
    currentWeekSlot.store(0);  // the reset's value: no weekday either
    gf_addRealStandOption(1, ac, StandUse::left);
    EXPECT_TRUE(standNumber(1).options.empty());
    gf_flushLog();
    const std::string log = logBody();
    const std::string line = "lf_addRealStandOption: the clock gives no week slot";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The first and last match being at the same place means the line occurs once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line for the whole time without a slot";
}

TEST_F(StandLearningTest, AdoptsTheCallsignsOfItsFlightsLearnedUse) {
    const AircraftIdentity klm{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 1};
    // A different flight with both callsigns filled in, placed first and at a later half hour, so
    // that picking by position or by nearness in time would give the wrong names.
    addUse(standNumber(1), learnedUse("PH-BXB", 2, {30}, "KLM1235", "KLM1236", klm));
    addUse(standNumber(1), learnedUse("PH-BXA", 2, {20}, "KLM1234", "", klm));
    addUse(standNumber(1), learnedUse("PH-BXA", 2, {20}, "KLM1234", "KLM1237", klm));
    LiveAircraft& ac = addParked(4736262, 301, standNumber(1));
    ac.identity.ids = klm;
    // The trailing underscore must not keep the flight from matching KLM1234.
    ac.identity.callsign = "KLM1234_";
    // The time is passed in here, not read from the clock. Half hour 31 is 1 after the other
    // flight's use but 11 after this one's, so nothing is adopted.
    gf_adoptParkDataNames(ac, {2, 31});
    EXPECT_EQ(ac.identity.namesAdopted, 0) << "31 is more than 10 half hours after 20";
    // Half hour 25 is only 5 after 20, so the weekday alone rules this out.
    gf_adoptParkDataNames(ac, {3, 25});
    EXPECT_EQ(ac.identity.namesAdopted, 0) << "another weekday";
    // 28 is 8 after 20 and within reach. Two uses of the flight fit equally well in time, and the
    // later one in the list wins because it also supplies callsign2.
    gf_adoptParkDataNames(ac, {2, 28});
    EXPECT_EQ(ac.identity.callsign1, "KLM1234") << "the use with a second callsign";
    EXPECT_EQ(ac.identity.callsign2, "KLM1237");
    EXPECT_EQ(ac.identity.namesAdopted, 1);
}

}  // namespace
