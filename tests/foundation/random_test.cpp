// The random helpers: index, shuffle and jitter, with RANDOM on and off.
#include "foundation/random.h"

#include "foundation/settings_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

namespace {

// Checks random results by properties rather than fixed values: bounds, coverage after many draws,
// and the contents of a shuffled list. The fixture resets the settings before and after a test, so
// a test can switch RANDOM off without affecting the next one. The coverage checks depend on
// chance, with enough draws that fair randomness practically cannot fail them.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { gf_resetSettings(); }
    void TearDown() override { gf_resetSettings(); }
};

std::vector<std::uint16_t> countingList(std::uint16_t n) {
    std::vector<std::uint16_t> v(n);
    std::iota(v.begin(), v.end(), std::uint16_t{0});
    return v;
}

}  // namespace

TEST_F(RandomTest, IndexStaysInRangeAndReachesEveryValue) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto index = gf_randomIndex(5);
        ASSERT_LT(index, 5u);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 5u);

    // A bound above 32 bits shows whether the index is drawn in full width. With even draws about
    // 1 in 256 falls below 2^32, so 64 in a row doing so would point to truncation.
    const std::uint64_t huge = (std::uint64_t{1} << 40) + 3;
    bool aboveThirtyTwoBits = false;
    for (int i = 0; i < 64; ++i) {
        const auto index = gf_randomIndex(huge);
        ASSERT_LT(index, huge);
        aboveThirtyTwoBits = aboveThirtyTwoBits || index > 0xFFFFFFFFu;
    }
    EXPECT_TRUE(aboveThirtyTwoBits);
}

TEST_F(RandomTest, IndexIsZeroForFewerThanTwoOrWhileRandomIsOff) {
    for (int i = 0; i < 50; ++i) {
        // An empty range also gives 0, which is no valid index there, so a caller has to rule out
        // an empty list before using the result.
        EXPECT_EQ(gf_randomIndex(0), 0u);
        EXPECT_EQ(gf_randomIndex(1), 0u);
    }
    settings::RANDOM.value = false;
    for (std::uint64_t n : {2u, 3u, 1000u}) EXPECT_EQ(gf_randomIndex(n), 0u) << n;
}

TEST_F(RandomTest, ShuffleIsAPermutationThatReordersTheList) {
    auto values = countingList(50);
    values.push_back(7);  // a repeated value must stay repeated
    const auto before = values;
    bool reordered = false;
    for (int round = 0; round < 5; ++round) {
        // The list is shuffled further from round to round while before stays fixed. Sorting
        // copies of both compares contents regardless of order, so a lost or doubled element
        // fails.
        gf_shuffle(values);
        reordered = reordered || values != before;
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        auto expected = before;
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sorted, expected);
    }
    EXPECT_TRUE(reordered);
}

TEST_F(RandomTest, ShuffleReachesEveryOrderOfThree) {
    std::set<std::vector<std::uint16_t>> orders;
    for (int i = 0; i < 600; ++i) {
        // Starting again from 0, 1, 2 tests a single shuffle, which must be able to give any of
        // the 3! = 6 orders, the unchanged one included.
        auto v = countingList(3);
        gf_shuffle(v);
        orders.insert(v);
    }
    EXPECT_EQ(orders.size(), 6u);
}

TEST_F(RandomTest, ShuffleLeavesTheListAloneWhileRandomIsOff) {
    settings::RANDOM.value = false;
    auto values = countingList(40);
    gf_shuffle(values);
    EXPECT_EQ(values, countingList(40));
    std::vector<std::uint16_t> empty;
    gf_shuffle(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(RandomTest, JitterMovesByExactlyThePercentageEitherWayEvenWithRandomOff) {
    for (bool random : {true, false}) {
        settings::RANDOM.value = random;
        std::set<double> seen;
        for (int i = 0; i < 200; ++i) {
            // Ten percent of 100 is 10, so the result is 90 or 110 with nothing in between.
            const double v = gf_jitter(100.0, 10.0);
            ASSERT_TRUE(v == 90.0 || v == 110.0) << v;
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), 2u) << "RANDOM " << random;
    }
    for (double p : {0.0, -5.0}) EXPECT_EQ(gf_jitter(100.0, p), 100.0) << p;
}

TEST_F(RandomTest, EachThreadDrawsItsOwnSequence) {
    auto draw = [] {
        std::vector<std::uint64_t> out;
        for (int i = 0; i < 8; ++i) out.push_back(gf_randomIndex(std::uint64_t{1} << 48));
        return out;
    };
    std::vector<std::uint64_t> first, second;
    std::thread a([&] { first = draw(); });
    std::thread b([&] { second = draw(); });
    // Both joins must come before the comparison, since the threads write first and second without
    // a lock.
    a.join();
    b.join();
    EXPECT_NE(first, second);
}
