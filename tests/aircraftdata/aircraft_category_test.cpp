// Category names and the precedence of the dbase's category sets.
#include "aircraftdata/aircraft_category.h"

#include "aircraftdata/category_sets.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Checks the category names, the failure for values outside the enum, and which category wins when
// a model stands in several sets. The sets are shared by the whole program, so the fixture resets
// them after each of its tests.
TEST(AircraftCategoryTest, NamesAsTheLogWritesThem) {
    const std::pair<int, const char*> cases[] = {{0, "Light"}, {1, "Buzjets"},  {2, "Large"},
                                                 {3, "Heavy"}, {4, "HighPerf"}, {5, "Rotorcraft"}};
    for (const auto& [value, name] : cases) EXPECT_EQ(gf_categoryName(static_cast<AircraftCategory>(value)), name);
}

TEST(AircraftCategoryTest, ValueOutsideTheSixFailsWithOutOfRange) {
    // The values just outside the valid range 0 to 5, one on each side.
    for (int value : {6, -1}) {
        try {
            gf_categoryName(static_cast<AircraftCategory>(value));
            ADD_FAILURE() << value << " gave a name";
        } catch (const std::out_of_range& error) {
            // The message is compared in full, so an out_of_range thrown with another wording
            // fails the test.
            EXPECT_STREQ(error.what(), "invalid unordered_map<K, T> key");
        }
    }
}

class CategorySetsTest : public ::testing::Test {
protected:
    void TearDown() override { gf_resetCategorySets(); }
};

TEST_F(CategorySetsTest, FirstSetInTheOrderLargeHeavyBuzjetsRotorcraftHighPerfWins) {
    // Model 10 is in every set, 11 in all but Large, and so on down the order.
    CategorySets sets;
    // Models 20 to 24 stand in one set each and show that every set works by itself; 10 to 14
    // overlap and show the order.
    sets.large = {10, 20};
    sets.heavy = {10, 11, 21};
    sets.buzjets = {10, 11, 12, 22};
    sets.rotorcraft = {10, 11, 12, 13, 23};
    sets.highPerf = {10, 11, 12, 13, 14, 24};
    gf_setCategorySets(sets);
    const std::pair<std::uint16_t, AircraftCategory> cases[] = {
        {10, AircraftCategory::Large},      {11, AircraftCategory::Heavy},    {12, AircraftCategory::Buzjets},
        {13, AircraftCategory::Rotorcraft}, {14, AircraftCategory::HighPerf}, {20, AircraftCategory::Large},
        {21, AircraftCategory::Heavy},      {22, AircraftCategory::Buzjets},  {23, AircraftCategory::Rotorcraft},
        {24, AircraftCategory::HighPerf},   {0, AircraftCategory::Light},     {99, AircraftCategory::Light},
    };
    // Models 0 and 99 are in no set and must fall back to Light.
    for (const auto& [model, category] : cases) EXPECT_EQ(gf_modelCategory(model), category) << model;

    gf_resetCategorySets();
    // Model 10 was in all five sets, so Light here shows that the reset emptied each of them.
    EXPECT_EQ(gf_modelCategory(10), AircraftCategory::Light);
}

}  // namespace
