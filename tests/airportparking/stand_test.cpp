// Stands and their learned uses: recording a use, callsigns, widening half hours (also over
// midnight), the half-hour lists back in time, and the learned-update count.
#include "airportparking/stand.h"

#include "parking_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace parking_testing;

namespace {

// Exercises one stand at a time: uses are recorded with addOption, and the other calls then find
// an entry by the order number it was given, counting from 1. The widening calls take their list
// of half hours by reference and use it up from the back, so what remains in the list tells how
// far they got. Expected values depend on the learned-update count starting at zero in each test.
Stand plainStand() { return Stand("D4", {}, StandPosition{52.3, 4.76, 1.0}, 40.0, 14, false, false, false); }

class StandTest : public ParkingTest {};

TEST_F(StandTest, ConstructorKeepsTheRadiusInNauticalMilesAndStartsClear) {
    // The constructor takes metres: 1852 of them are exactly one nautical mile, so the stored
    // radius must be 1.0.
    const Stand stand("H1", {}, StandPosition{1.0, 2.0, 0.5}, 1852.0, 0, true, true, true);
    EXPECT_DOUBLE_EQ(stand.radius, 1.0);
    EXPECT_EQ(stand.number, 0);
    EXPECT_FALSE(stand.manual || stand.radiusChanged || stand.cargoChanged);
    EXPECT_FALSE(stand.selected || stand.liveOccupied || stand.reserved || stand.blocked);
    EXPECT_TRUE(stand.cargo && stand.ramp && stand.heli);
    EXPECT_GE(stand.overlaps.capacity(), 8u);
}

TEST_F(StandTest, AddOptionRecordsOneUseWithTheDbaseIdentityAndCountsIt) {
    Stand stand = plainStand();
    AircraftIdentity given;
    // This identity holds an airline but does not come from the Dbase, so the one the Dbase has
    // for PH-BXA, KLM with a B738, replaces it.
    given.airlineId = gf_internAirline("XXX");
    const AddedOption added = stand.addOption(given, WeekSlot{1, 20}, "KLM1234_", "PH-BXA", true);
    EXPECT_EQ(added, (AddedOption{1, true}));
    ASSERT_EQ(stand.options.size(), 1u);
    const ParkDataEntry& entry = stand.options[0];
    EXPECT_EQ(entry.identity, dbaseIdentity("KLM", "B738"));
    EXPECT_EQ(entry.callsign1, "KLM1234");
    EXPECT_EQ(entry.callsign2, "");
    EXPECT_EQ(entry.hh, HalfHourSet().set(20));
    EXPECT_EQ(entry.day, 1);
    EXPECT_EQ(entry.fromAirportFile, 0);
    EXPECT_EQ(entry.real, 1);
    EXPECT_TRUE(entry.cpl);
    EXPECT_EQ(LearnedUpdateCount, 1);
    EXPECT_EQ(mainWindow.learnedUpdates.load(), 1);
}

TEST_F(StandTest, AddOptionKeepsAnIdentityFromTheDbaseAndOneOfAnUnknownRegistration) {
    Stand stand = plainStand();
    // PH-BXA itself belongs to KLM in the Dbase, so finding TRA in the entry proves that an
    // identity already from the Dbase is not looked up again.
    AircraftIdentity fromDbase = dbaseIdentity("TRA", "B737");
    stand.addOption(fromDbase, WeekSlot{2, 3}, "TRA1", "PH-BXA", false);
    AircraftIdentity unknown;
    // Nothing can be looked up for PH-ABC, so even an identity with only a model is kept as given.
    unknown.modelId = gf_internModel("C172");
    stand.addOption(unknown, WeekSlot{2, 3}, "PHABC", "PH-ABC", false);
    ASSERT_EQ(stand.options.size(), 2u);
    EXPECT_EQ(stand.options[0].identity, fromDbase);
    EXPECT_EQ(stand.options[1].identity, unknown);
    EXPECT_EQ(stand.options[1].order, 2);
}

TEST_F(StandTest, AddOptionAddsNothingForTheSameSingleHalfHourOrWithoutRegistration) {
    Stand stand = plainStand();
    stand.addOption({}, WeekSlot{3, 10}, "KLM1", "PH-BXA", false);
    EXPECT_EQ(stand.addOption({}, WeekSlot{3, 10}, "KLM1", "PH-BXA", false), AddedOption{});
    EXPECT_EQ(stand.addOption({}, WeekSlot{3, 10}, "KLM1", "", false), AddedOption{});
    EXPECT_EQ(LearnedUpdateCount, 1);
    // Another half hour, another weekday, or an entry that has been widened: new entries.
    EXPECT_TRUE(stand.addOption({}, WeekSlot{3, 11}, "KLM1", "PH-BXA", false).added);
    EXPECT_TRUE(stand.addOption({}, WeekSlot{4, 10}, "KLM1", "PH-BXA", false).added);
    // With half hour 9 added, the first entry no longer consists of half hour 10 alone, so the
    // same use counts as new. It becomes entry 4 after the two added above, and the count is 4
    // because refused calls are not counted.
    stand.options[0].hh.set(9);
    EXPECT_EQ(stand.addOption({}, WeekSlot{3, 10}, "KLM1", "PH-BXA", false), (AddedOption{4, true}));
    EXPECT_EQ(LearnedUpdateCount, 4);
}

TEST_F(StandTest, AddOptionRefusesAWeekSlotOutsideTheWeek) {
    Stand stand = plainStand();
    EXPECT_EQ(stand.addOption({}, WeekSlot{-1, -1}, "KLM1", "PH-BXA", false), AddedOption{});
    // Half hours run from 0 to 47, so 48 is the first value past the day.
    EXPECT_EQ(stand.addOption({}, WeekSlot{1, 48}, "KLM1", "PH-BXA", false), AddedOption{});
    EXPECT_TRUE(stand.options.empty());
    EXPECT_THAT(logBody(), HasSubstr("==> addOption: no week slot [-1,-1] for PH-BXA"));
}

TEST_F(StandTest, SetOptionCallsignFillsTheFirstThenReplacesTheSecond) {
    Stand stand = plainStand();
    // An empty callsign leaves the first place free, so KLM1 fills it without its underscore, KLM2
    // goes to the second place, and KLM3 then replaces KLM2.
    stand.addOption({}, WeekSlot{1, 1}, "", "PH-BXA", false);
    stand.setOptionCallsign(1, "KLM1_");
    stand.setOptionCallsign(1, "KLM2");
    stand.setOptionCallsign(1, "KLM3");
    EXPECT_EQ(stand.options[0].callsign1, "KLM1");
    EXPECT_EQ(stand.options[0].callsign2, "KLM3");
    // None of these may change anything: both callsigns are already present, an underscore alone
    // leaves no callsign after trimming, and no entry has order 0 or 7.
    stand.setOptionCallsign(1, "KLM1");
    stand.setOptionCallsign(1, "KLM3");
    stand.setOptionCallsign(1, "_");
    stand.setOptionCallsign(0, "KLM9");
    stand.setOptionCallsign(7, "KLM9");
    EXPECT_EQ(stand.options[0].callsign1, "KLM1");
    EXPECT_EQ(stand.options[0].callsign2, "KLM3");
}

TEST_F(StandTest, UpdateOptionsSetsEverySlotOfTheList) {
    Stand stand = plainStand();
    stand.addOption({}, WeekSlot{1, 20}, "KLM1", "PH-BXA", false);
    std::vector<std::int32_t> slots{20, 19, 18};
    EXPECT_TRUE(stand.updateOptions(slots, 1));
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(stand.options[0].hh, HalfHourSet().set(18).set(19).set(20));

    // An empty list is a success with nothing to do, whereas an unknown order number fails and
    // leaves the list as it was.
    std::vector<std::int32_t> none;
    EXPECT_TRUE(stand.updateOptions(none, 1));
    std::vector<std::int32_t> other{5};
    EXPECT_FALSE(stand.updateOptions(other, 2));
    EXPECT_THAT(other, ElementsAre(5));
}

TEST_F(StandTest, UpdateOptionsStopsAtASlotOutsideTheDay) {
    Stand stand = plainStand();
    stand.addOption({}, WeekSlot{1, 20}, "KLM1", "PH-BXA", false);
    // The list is worked from its end, so 21 is set before 48 fails. The failure is logged and the
    // half hours set until then stay in the entry.
    std::vector<std::int32_t> slots{48, 21};
    EXPECT_FALSE(stand.updateOptions(slots, 1));
    EXPECT_EQ(stand.options[0].hh, HalfHourSet().set(20).set(21));
    EXPECT_THAT(logBody(), HasSubstr("==> updateOptions exception:"));
}

TEST_F(StandTest, UpdateOptionsWrappedSplitsAStayOverMidnight) {
    Stand stand = plainStand();
    stand.addOption({}, WeekSlot{1, 47}, "KLM1", "PH-BXA", false);
    stand.addOption({}, WeekSlot{2, 2}, "KLM1", "PH-BXA", false);
    // A stay from half hour 46 of day 1 to half hour 2 of day 2, latest first. From the back, 46
    // and 47 go to entry 1, then 0 and 1 to entry 2. The last element stays in the list; half hour
    // 2 was already set when the entry was added.
    std::vector<std::int32_t> slots{2, 1, 0, 47, 46};
    EXPECT_TRUE(stand.updateOptionsWrapped(slots, 1, 2));
    EXPECT_THAT(slots, ElementsAre(2));
    EXPECT_EQ(stand.options[0].hh, HalfHourSet().set(46).set(47));
    EXPECT_EQ(stand.options[1].hh, HalfHourSet().set(0).set(1).set(2));

    // This stay begins after midnight, so entry 1 gets nothing and keeps 46 and 47.
    std::vector<std::int32_t> early{1, 0};
    EXPECT_TRUE(stand.updateOptionsWrapped(early, 1, 2));
    EXPECT_THAT(early, ElementsAre(1));
    EXPECT_EQ(stand.options[0].hh, HalfHourSet().set(46).set(47));
}

TEST_F(StandTest, UpdateOptionsWrappedReportsMissingEntries) {
    Stand stand = plainStand();
    stand.addOption({}, WeekSlot{1, 47}, "KLM1", "PH-BXA", false);
    // Entry 9 is missing for the part before midnight, so nothing is used up. In the next call 47
    // goes to entry 1 and is removed, and only then does the missing second entry stop the work at
    // 0.
    std::vector<std::int32_t> slots{0, 47};
    EXPECT_FALSE(stand.updateOptionsWrapped(slots, 9, 1));
    EXPECT_THAT(slots, ElementsAre(0, 47));
    EXPECT_FALSE(stand.updateOptionsWrapped(slots, 1, 9));
    EXPECT_THAT(slots, ElementsAre(0));
    std::vector<std::int32_t> bad{0, 50};
    EXPECT_FALSE(stand.updateOptionsWrapped(bad, 1, 1));
    EXPECT_THAT(logBody(), HasSubstr("==> updateOptionsWrapped exception:"));
}

TEST_F(StandTest, HalfHoursBackWrapFromZeroToFortySeven) {
    // Starting from half hour 1 and going back four steps gives 1, 0, 47 and 46. The result holds
    // half hours only, so the change of weekday is left to the caller.
    EXPECT_THAT(gf_halfHoursBack(WeekSlot{1, 1}, 4), ElementsAre(1, 0, 47, 46));
    EXPECT_THAT(gf_halfHoursBack(WeekSlot{1, 30}, 0), ElementsAre());
    EXPECT_GE(gf_halfHoursBack(WeekSlot{1, 30}, 1).capacity(), 48u);
    std::vector<std::int32_t> slots{9};
    // Appending keeps what the list already holds, here the 9, and the starting half hour itself
    // counts as the first of the two.
    gf_appendHalfHoursBack(slots, 2, WeekSlot{3, 0});
    EXPECT_THAT(slots, ElementsAre(9, 0, 47));
}

}  // namespace
