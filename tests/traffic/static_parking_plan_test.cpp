// The static parking plan: the wanted count, the search passes by fit offset, day and kind of
// learned use, and the stands kept free.
#include "traffic/static_parking_plan.h"

#include "support/case_name.h"
#include "traffic/park_fixture.h"
#include "traffic/stands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine_testing;
using ::testing::HasSubstr;

// Checks how many stands the static plan wants and which ones it picks. The first group of cases
// compares gf_wantedParkCount with fixed results. SearchPassesTest builds eight stands with one
// learned use each, fixes the time, runs gf_calculateStaticParking and reads the outcome from the
// global parkCandidates. The last tests reuse those stands and change one condition: the count,
// the stands kept free, an aircraft already present or a missing week slot.
struct WantedCase {
    const char* name;
    int stands;
    int percentage;
    // With -1 the ordinary percentage stays in force. A custom 10 replaces it and gives 20 of 200
    // stands, although the percentage says 30.
    int custom;
    int maxPark;
    // The share of the stands, rounded to the nearest whole and limited by maxPark: 3 stands at 40
    // percent are 1.2 and give 1, at 50 percent 1.5 and give 2. One stand at 0 percent still gives
    // 1.
    int wanted;
};
void PrintTo(const WantedCase& c, std::ostream* os) { *os << c.name; }

class WantedParkCountTest : public EngineUnitTest, public ::testing::WithParamInterface<WantedCase> {};

TEST_P(WantedParkCountTest, FollowsTheStandsThePercentageAndTheMaximum) {
    const WantedCase& c = GetParam();
    std::vector<Stand> stands;
    for (int i = 0; i < c.stands; ++i) stands.push_back(standNear("S" + std::to_string(i), 0.0, 100.0 * i));
    installStands(std::move(stands));
    settings::parking_percentage.value = c.percentage;
    settings::CUSTOM_PARKING_PERCENTAGE.value = c.custom;
    settings::MAX_PARK_SEL.value = c.maxPark;
    EXPECT_EQ(gf_wantedParkCount(), c.wanted);
    EXPECT_EQ(maxParkedCount, c.wanted);
    EXPECT_EQ(mainWindow.wantedParked.load(), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, WantedParkCountTest,
                         ::testing::Values(WantedCase{"200 stands at 30 percent", 200, 30, -1, 500, 60},
                                           WantedCase{"the maximum limits it", 200, 30, -1, 50, 50},
                                           WantedCase{"a custom percentage of 0", 200, 30, 0, 500, 0},
                                           WantedCase{"a custom percentage wins", 200, 30, 10, 500, 20},
                                           WantedCase{"no static aircraft at all", 200, 30, -1, 0, 0},
                                           WantedCase{"one stand", 1, 0, -1, 500, 1},
                                           WantedCase{"three stands at 40 percent", 3, 40, -1, 500, 1},
                                           WantedCase{"three stands at 50 percent round up", 3, 50, -1, 500, 2}),
                         testing_support::CaseNameOf{});

// Eight stands 100 m apart, now Wednesday 10:00 (slot 20). Each has one learned use:
//   A real, today 10:00          (fit 0)      E real, Friday 10:00       (week, fit 0)
//   B real, today 08:00          (fit 4)      F soft, today 09:00        (soft, fit 2)
//   C real, today 05:00          (fit 10)     G soft, Saturday 09:30     (week/soft, fit 1)
//   D real, Tuesday 20:00        (fit 28)     H real, today 15:00        (week, fit 38: Tuesday)
struct GoldenCase {
    const char* name;
    int maxFit;
    bool week;
    bool soft;
    std::vector<std::string> expected;  // "stand:fit", best fit last
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class SearchPassesTest : public EngineUnitTest, public ::testing::WithParamInterface<GoldenCase> {
protected:
    SearchPassesTest() {
        // The first number is the day, 3 for Wednesday, and the braces hold the half-hour slot, 20
        // for 10:00. D on day 2 in slot 40 is Tuesday 20:00, which is 14 hours or 28 slots before
        // now.
        const std::vector<std::pair<std::string, ParkDataEntry>> uses{
            {"A", learnedUse("PH-BXA", 3, {20}, "KLM1")},       {"B", learnedUse("PH-BXB", 3, {16}, "KLM2")},
            {"C", learnedUse("PH-HXA", 3, {10}, "TRA3")},       {"D", learnedUse("PH-BFA", 2, {40}, "KLM4")},
            {"E", learnedUse("PH-CKA", 5, {20}, "MPH5")},       {"F", soft(learnedUse("D-AIPA", 3, {18}, "DLH6"))},
            {"G", soft(learnedUse("D-AIPB", 6, {19}, "DLH7"))}, {"H", learnedUse("PH-EZA", 3, {30}, "KLM8")}};
        std::vector<Stand> stands;
        for (std::size_t i = 0; i < uses.size(); ++i) {
            // The order of the uses gives the stand numbers, counted from 1, on which later tests
            // rely: B is standNumber(2), C is 3 and H is 8.
            stands.push_back(standNear(uses[i].first, 0.0, 100.0 * static_cast<double>(i)));
            addUse(stands.back(), uses[i].second);
        }
        installStands(std::move(stands));
        // All 8 stands are wanted and the maximum is far above that, so in the golden cases only
        // fit, day and kind decide what is found.
        settings::CUSTOM_PARKING_PERCENTAGE.value = 100;
        settings::MAX_PARK_SEL.value = 500;
        setNow(3, 20);
    }
    static ParkDataEntry soft(ParkDataEntry e) {
        e.real = 0;
        return e;
    }
    static std::vector<std::string> plan() {
        std::vector<std::string> found;
        for (const ParkCandidate& c : parkCandidates)
            found.push_back(fmt::format("{}:{}", gf_standName(c.standNumber), c.fitOffset));
        return found;
    }
    // Equal fit offsets may come in any order.
    static std::vector<std::string> sortedPlan() {
        std::vector<std::pair<int, std::string>> byFit;
        // The fit is negated so that an ascending sort puts the worst fit first and equal fits in
        // order of name: D:28 sorts as -28, before A and E at 0.
        for (const ParkCandidate& c : parkCandidates) byFit.emplace_back(-c.fitOffset, gf_standName(c.standNumber));
        std::sort(byFit.begin(), byFit.end());
        std::vector<std::string> found;
        for (const auto& [fit, name] : byFit) found.push_back(fmt::format("{}:{}", name, -fit));
        return found;
    }
};

TEST_P(SearchPassesTest, FindsTheGoldenPlan) {
    const GoldenCase& c = GetParam();
    settings::MAX_FIT.value = c.maxFit;
    settings::WEEK.value = c.week;
    settings::PARK_SOFT.value = c.soft;
    gf_calculateStaticParking();
    EXPECT_EQ(sortedPlan(), c.expected);
    // The best fit is created first, from the back.
    const std::vector<std::string> order = plan();
    // An empty list counts as sorted, so it is ruled out before the order is checked.
    ASSERT_FALSE(order.empty());
    EXPECT_TRUE(
        std::is_sorted(parkCandidates.begin(), parkCandidates.end(),
                       [](const ParkCandidate& a, const ParkCandidate& b) { return a.fitOffset > b.fitOffset; }));
}

// G is 1 slot away but needs both week and soft, being a soft use on another day. H needs week and
// a wide limit: 15:00 today is still ahead, so it counts from Tuesday, 19 hours or 38 slots ago.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPassesTest,
    ::testing::Values(
        GoldenCase{"fit 0 real by day", 0, false, false, {"A:0"}},
        GoldenCase{"fit 0 with week", 0, true, false, {"A:0", "E:0"}},
        GoldenCase{"fit 0 with soft", 0, false, true, {"A:0"}},
        GoldenCase{"fit 0 with both", 0, true, true, {"A:0", "E:0"}},
        GoldenCase{"fit 6 real by day", 6, false, false, {"B:4", "A:0"}},
        GoldenCase{"fit 6 with week", 6, true, false, {"B:4", "A:0", "E:0"}},
        GoldenCase{"fit 6 with soft", 6, false, true, {"B:4", "F:2", "A:0"}},
        GoldenCase{"fit 6 with both", 6, true, true, {"B:4", "F:2", "G:1", "A:0", "E:0"}},
        GoldenCase{"fit 47 real by day", 47, false, false, {"D:28", "C:10", "B:4", "A:0"}},
        GoldenCase{"fit 47 with week", 47, true, false, {"H:38", "D:28", "C:10", "B:4", "A:0", "E:0"}},
        GoldenCase{"fit 47 with soft", 47, false, true, {"D:28", "C:10", "B:4", "F:2", "A:0"}},
        GoldenCase{"fit 47 with both", 47, true, true, {"H:38", "D:28", "C:10", "B:4", "F:2", "G:1", "A:0", "E:0"}}),
    testing_support::CaseNameOf{});

TEST_F(SearchPassesTest, TheWantedCountStopsTheSearchAndCutsTheWorstFits) {
    settings::MAX_FIT.value = 47;
    settings::CUSTOM_PARKING_PERCENTAGE.value = 25;  // 2 of 8
    gf_calculateStaticParking();
    // D:28, C:10, B:4 and A:0 would all qualify; the two closest stay. Week must be off here, or
    // E:0 would take the place of B.
    EXPECT_EQ(sortedPlan(), (std::vector<std::string>{"B:4", "A:0"}));
    // The worst fit left in the plan, not the 47 that was allowed.
    EXPECT_EQ(maxFitReal, 4);
    EXPECT_THAT(logBody(), HasSubstr("2 positions (25% vs wanted 30%, with Max fit=24.0 hours)"));
}

TEST_F(SearchPassesTest, TheReservedStandAndTheUsersStandStayFree) {
    settings::MAX_FIT.value = 47;
    reservedStandName = "B";
    // The user's position takes C out of the plan as the reserved name takes B, which leaves D:28
    // and A:0.
    userState.latitude = standNumber(3).lat;  // the user on C
    userState.longitude = standNumber(3).lon;
    userOnGround.store(true);
    gf_calculateStaticParking();
    EXPECT_EQ(sortedPlan(), (std::vector<std::string>{"D:28", "A:0"}));
    EXPECT_TRUE(standNumber(2).reserved);
    EXPECT_TRUE(standNumber(3).reserved);
}

TEST_F(SearchPassesTest, AnAircraftAlreadyHereIsPassedByNotDropped) {
    settings::MAX_FIT.value = 47;
    // The use of H needs week and is not in this plan, so only B can go missing. KLM2* still
    // matches the KLM2 of B's use.
    addStatic(8, standNumber(8), "KLM2*");  // B's aircraft stands on H
    gf_calculateStaticParking();
    EXPECT_EQ(sortedPlan(), (std::vector<std::string>{"D:28", "C:10", "A:0"}));
    // The option stays on its stand, marked as skipped and still first in order, rather than being
    // erased.
    EXPECT_TRUE(standNumber(2).options.front().skipped);
    EXPECT_EQ(standNumber(2).options.front().order, 1);
}

TEST_F(SearchPassesTest, WithoutAWeekSlotThePlanStaysEmpty) {
    // Overwrites the time set by the constructor; day 0 with slot 0 stands for no week slot.
    currentWeekSlot.store(gf_weekSlotBits({0, 0}));
    gf_calculateStaticParking();
    EXPECT_TRUE(parkCandidates.empty());
    EXPECT_FALSE(calculatingParking.load());
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("no week slot"));
    EXPECT_THAT(log, HasSubstr("no parking positions found"));
}

}  // namespace
