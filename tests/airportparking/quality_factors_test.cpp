// Quality factors: no entries, helipads only, the worked score of one stand, the weighting, and
// the text shown.
#include "airportparking/quality_factors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ParkDataEntry entry(std::int32_t day, std::vector<int> slots, std::int32_t real = 1, std::int32_t order = 1) {
    ParkDataEntry e;
    e.reg = "PH-BXA";
    e.day = day;
    e.real = real;
    e.order = order;
    for (const int slot : slots) e.hh.set(static_cast<std::size_t>(slot));
    return e;
}

Stand stand(std::vector<ParkDataEntry> options, bool heli = false, double radiusMeters = 40.0) {
    return Stand("S", std::move(options), StandPosition{52.0, 4.0, 0.0}, radiusMeters, heli ? 0 : 14, false, false,
                 heli);
}

TEST(QualityFactorsTest, WithoutAnyEntryBothAreUnknown) {
    EXPECT_EQ(gf_qualityFactors({}), (QualityFactors{-1, -1}));
    EXPECT_EQ(gf_qualityFactors({stand({}), stand({})}), (QualityFactors{-1, -1}));
    EXPECT_EQ(gf_qualityFactorText({-1, -1}), "  ");
}

TEST(QualityFactorsTest, HelipadsAloneGiveZero) {
    EXPECT_EQ(gf_qualityFactors({stand({entry(1, {3})}, true), stand({}, true)}), (QualityFactors{0, 0}));
}

TEST(QualityFactorsTest, ScoresEntriesWeekdaysAndHalfHoursPerStand) {
    // 3 entries (60), Monday and Tuesday (200), 8 half hours (16): 10276 over two stands.
    const StandList stands{stand({entry(1, {3, 4}), entry(2, {10, 11}), entry(2, {20, 21, 22, 23})}), stand({})};
    EXPECT_EQ(gf_qualityFactors(stands), (QualityFactors{32, 0}));

    // Dropped entries and helipads change nothing; soft entries score on their own.
    StandList more = stands;
    more[1].options.push_back(entry(5, {1, 2, 3}, 1, 0));
    more.push_back(stand({entry(1, {1})}, true));
    EXPECT_EQ(gf_qualityFactors(more), (QualityFactors{32, 0}));
    more[1].options.push_back(entry(5, {1}, 0));
    EXPECT_EQ(gf_qualityFactors(more), (QualityFactors{32, 32}));  // 10122 for the soft entry
}

TEST(QualityFactorsTest, ReachesAtMostNinetyNine) {
    std::vector<ParkDataEntry> busy;
    for (int i = 0; i < 300; ++i) busy.push_back(entry(i % 7 + 1, {0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(gf_qualityFactors({stand(busy)}).real, 99);
}

TEST(QualityFactorsTest, StandsOfWholeNauticalMilesWeighMore) {
    // A weight of 1.5 (8 NM) against 0.3: the scored stand counts five times.
    const StandList stands{stand({entry(1, {3})}, false, 8.0 * 1852.0), stand({})};
    EXPECT_EQ(gf_qualityFactors(stands).real, 53);  // 10122 * 1.5 / 1.8 * 0.00625
}

TEST(QualityFactorsTest, TextShowsBothOnlyWhileRealIsLow) {
    EXPECT_EQ(gf_qualityFactorText({50, 10}), "50");
    EXPECT_EQ(gf_qualityFactorText({5, 40}), " 5/40");
    EXPECT_EQ(gf_qualityFactorText({44, 0}), "44/ 0");
    EXPECT_EQ(gf_qualityFactorText({0, 0}), " 0/ 0");
}

}  // namespace
