// AircraftPerformance built from a FlightIdentity, and the per-category limits.
#include "aircraftdata/aircraft_performance.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/settings_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Checks the values an AircraftPerformance takes from its category, identity and wingspan, and the
// limits looked up per category. The fixture puts models 1 to 5 into one category set each and
// gives only model 2 a wingspan; identityOf() then selects a category through the model id.
// Expected angles are written in degrees and converted by radians() before comparison. Category
// sets, wingspan table and the RANDOM setting are shared, so they are restored after each test.
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// One model per category: ids 1 to 5 are Buzjets ... Rotorcraft, 6 is in no set.
struct CategoryRow {
    AircraftCategory category;
    std::uint16_t model;
    double rotationPitch, climbPitch, baseTurnStep;  // degrees
    // Compared with flareTicks, settleTicks, rotationTicks and pitchTicks, in this order.
    std::int32_t flare, settle, rotation, pitch;
};

// Model 6 stands for Light because it is in no set. Pitch is negative for nose up, as in
// SimConnect, so the larger magnitude is the steeper attitude.
const CategoryRow rows[] = {
    {AircraftCategory::Light, 6, -9, -15, 0.15, 250, 250, 100, 200},
    {AircraftCategory::Buzjets, 1, -8, -18, 0.1, 300, 300, 200, 250},
    {AircraftCategory::Large, 2, -6, -16.5, 0.07, 400, 350, 200, 300},
    {AircraftCategory::Heavy, 3, -5, -12.5, 0.05, 450, 450, 250, 400},
    {AircraftCategory::HighPerf, 4, -6, -20, 0.1, 150, 150, 100, 200},
    {AircraftCategory::Rotorcraft, 5, -20, -30, 0.2, 100, 100, 100, 100},
};

// Accepts two exact values and nothing between them, so a variation spread over a range would
// fail. The tolerance of 1e-12 only absorbs rounding.
bool isOneOf(double value, double a, double b) { return std::abs(value - a) < 1e-12 || std::abs(value - b) < 1e-12; }

class AircraftPerformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CategorySets sets;
        sets.buzjets = {1};
        sets.large = {2};
        sets.heavy = {3};
        sets.highPerf = {4};
        sets.rotorcraft = {5};
        gf_setCategorySets(sets);
        // The other models have no table entry, which keeps the wingspan test's 0.0097 tied to
        // model 2.
        gf_setHalfWingspan(2, 0.0097);
    }
    void TearDown() override {
        gf_resetCategorySets();
        gf_resetWingspanTable();
        // Needed because one test switches the setting off; without this the tests after it would
        // run with that value.
        settings::RANDOM.value = settings::RANDOM.defaultValue;
    }

    static FlightIdentity identityOf(std::uint16_t model) {
        FlightIdentity identity;
        // Only the model id is set, since the category and the wingspan are looked up by it.
        identity.ids.modelId = model;
        identity.callsign = "KLM1234";
        identity.registration = "PH-BXA";
        return identity;
    }
};

TEST_F(AircraftPerformanceTest, CategoryValuesWithPitchTargetsVariedByExactPercentages) {
    for (const CategoryRow& row : rows) {
        SCOPED_TRACE(gf_categoryName(row.category));
        const AircraftPerformance p(identityOf(row.model));
        EXPECT_EQ(p.category, row.category);
        EXPECT_EQ(p.flareTicks, row.flare);
        EXPECT_EQ(p.settleTicks, row.settle);
        EXPECT_EQ(p.rotationTicks, row.rotation);
        EXPECT_EQ(p.pitchTicks, row.pitch);
        EXPECT_DOUBLE_EQ(p.baseTurnStep, radians(row.baseTurnStep));
        // The target is varied by 2.5 percent up or down: for Light, -9 degrees becomes -9.225 or
        // -8.775.
        EXPECT_TRUE(isOneOf(p.rotationPitch, radians(row.rotationPitch * 1.025), radians(row.rotationPitch * 0.975)))
            << p.rotationPitch;
        // The climb pitch varies by 5 percent: for Large, -16.5 degrees becomes -17.325 or
        // -15.675.
        EXPECT_TRUE(isOneOf(p.climbPitch, radians(row.climbPitch * 1.05), radians(row.climbPitch * 0.95)))
            << p.climbPitch;
        // Left for the traffic engine to fill.
        EXPECT_EQ(p.turnStep, 0.0);
        EXPECT_EQ(p.maxClimbStep, 0.0);
        EXPECT_EQ(p.standTaxiSpeed, 0.0);
        EXPECT_EQ(p.staticCgHeight, 0.0);
        EXPECT_EQ(p.id, 0);
        EXPECT_TRUE(p.liveryTitle.empty());
        EXPECT_EQ(p.liveryFlag, 0);
    }
}

TEST_F(AircraftPerformanceTest, PitchTargetsVaryBetweenAircraftEvenWithRandomOff) {
    // With the setting off, the variation below must still appear, which shows that it does not
    // depend on RANDOM.
    settings::RANDOM.value = false;
    bool rotationUp = false, rotationDown = false, climbUp = false, climbDown = false;
    // Each construction varies both pitches anew. With even chances, 200 rounds make it
    // practically impossible that one direction never turns up.
    for (int i = 0; i < 200; ++i) {
        // Below -9 or -15 degrees means the larger magnitude was chosen, otherwise the smaller;
        // the flags collect which directions have occurred.
        const AircraftPerformance p(identityOf(6));
        (p.rotationPitch < radians(-9) ? rotationUp : rotationDown) = true;
        (p.climbPitch < radians(-15) ? climbUp : climbDown) = true;
    }
    // Both directions must have been seen for each pitch; a fixed factor would leave one flag
    // false.
    EXPECT_TRUE(rotationUp && rotationDown);
    EXPECT_TRUE(climbUp && climbDown);
}

TEST_F(AircraftPerformanceTest, IdentityAndWingspanComeFromTheSource) {
    const AircraftPerformance large(identityOf(2));
    EXPECT_EQ(large.identity.callsign, "KLM1234");
    EXPECT_EQ(large.identity.registration, "PH-BXA");
    EXPECT_DOUBLE_EQ(large.halfSpan, 0.0097);
    // A model the pool never handed out counts as the empty code: Light, no wingspan.
    const AircraftPerformance unknown(identityOf(60000));
    EXPECT_EQ(unknown.category, AircraftCategory::Light);
    EXPECT_EQ(unknown.halfSpan, 0.0);
    // An object built without an identity starts as Large, unlike one built from an unknown model,
    // which becomes Light.
    EXPECT_EQ(AircraftPerformance().category, AircraftCategory::Large);
}

TEST_F(AircraftPerformanceTest, PerCategoryLimits) {
    struct Limits {
        AircraftCategory category;
        double bankChange, bank, pitchChange;  // degrees
        double minSpeed, taxiSpeed, climbStep;
    };
    // The three angle columns are converted to radians in the loop; speeds and climb steps are
    // compared as they stand. Rotorcraft have a minimum flying speed of 0.
    const Limits limits[] = {
        {AircraftCategory::Light, 0.035, 40, 0.01, 90, 5, 0.5},
        {AircraftCategory::Buzjets, 0.0275, 35, 0.0085, 110, 4.5, 0.75},
        {AircraftCategory::Large, 0.02, 30, 0.0075, 140, 4, 0.6},
        {AircraftCategory::Heavy, 0.015, 20, 0.005, 150, 3, 0.5},
        {AircraftCategory::HighPerf, 0.1, 90, 0.03, 220, 4.5, 1},
        {AircraftCategory::Rotorcraft, 0.06, 75, 0.03, 0, 5, 0.75},
    };
    for (const Limits& l : limits) {
        SCOPED_TRACE(gf_categoryName(l.category));
        EXPECT_DOUBLE_EQ(gf_maxBankChange(l.category), radians(l.bankChange));
        EXPECT_DOUBLE_EQ(gf_maxBank(l.category), radians(l.bank));
        EXPECT_DOUBLE_EQ(gf_maxPitchChange(l.category), radians(l.pitchChange));
        EXPECT_DOUBLE_EQ(gf_minFlyingSpeed(l.category), l.minSpeed);
        EXPECT_DOUBLE_EQ(gf_standTaxiSpeed(l.category), l.taxiSpeed);
        EXPECT_DOUBLE_EQ(gf_maxClimbStep(l.category), l.climbStep);
    }
    // Values just outside the six categories must throw and not return some neighbouring limit;
    // one function is tried above the range and another below it.
    EXPECT_THROW(gf_maxBank(static_cast<AircraftCategory>(6)), std::out_of_range);
    EXPECT_THROW(gf_minFlyingSpeed(static_cast<AircraftCategory>(-1)), std::out_of_range);
}

}  // namespace
