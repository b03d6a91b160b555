// Wingspan table: first value per code, largest half span, ids over the whole pool range.
#include "aircraftdata/wingspan_table.h"

#include <gtest/gtest.h>

namespace {

class WingspanTableTest : public ::testing::Test {
protected:
    void SetUp() override { gf_resetWingspanTable(); }
    void TearDown() override { gf_resetWingspanTable(); }
};

TEST_F(WingspanTableTest, FirstValueIsKeptButALargerDuplicateRaisesTheLargest) {
    EXPECT_TRUE(gf_addWingspan("B738", 0.0097));
    EXPECT_FALSE(gf_addWingspan("B738", 0.02));
    EXPECT_TRUE(gf_addWingspan("A320", 0.0096));
    EXPECT_DOUBLE_EQ(gf_wingspanTable().byCode.at("B738"), 0.0097);
    EXPECT_DOUBLE_EQ(gf_largestHalfSpan(), 0.02);
}

TEST_F(WingspanTableTest, EveryIdThePoolCanHandOutHasASlot) {
    gf_setHalfWingspan(1, 0.01);
    gf_setHalfWingspan(65535, 0.03);
    EXPECT_DOUBLE_EQ(gf_halfWingspan(1), 0.01);
    EXPECT_DOUBLE_EQ(gf_halfWingspan(65535), 0.03);
    // Unknown models and ids past the pool have no wingspan, never a huge clearance.
    EXPECT_DOUBLE_EQ(gf_halfWingspan(2), 0.0);
    EXPECT_DOUBLE_EQ(gf_halfWingspan(2700), 0.0);
    EXPECT_DOUBLE_EQ(gf_halfWingspan(70000), 0.0);
}

TEST_F(WingspanTableTest, ResetForgetsEverything) {
    gf_addWingspan("B738", 0.0097);
    gf_setHalfWingspan(5, 0.0097);
    gf_resetWingspanTable();
    EXPECT_TRUE(gf_wingspanTable().byCode.empty());
    EXPECT_DOUBLE_EQ(gf_halfWingspan(5), 0.0);
    EXPECT_DOUBLE_EQ(gf_largestHalfSpan(), 0.0);
}

}  // namespace
