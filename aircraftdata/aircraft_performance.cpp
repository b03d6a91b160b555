// Per-category performance tables and the construction of AircraftPerformance.
#include "aircraftdata/aircraft_performance.h"

#include "aircraftdata/category_sets.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/random.h"

#include <numbers>
#include <unordered_map>
#include <utility>

namespace {

using C = AircraftCategory;
using CategoryTable = std::unordered_map<AircraftCategory, double>;

// The angles in this file are written in degrees, while AircraftPerformance and the bank and pitch
// limits hold radians, so each of them passes through here once.
constexpr double lf_radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The values fixed per aircraft at construction; angles in degrees.
struct CategoryBasics {
    double rotationPitch;  // negative = nose up
    double climbPitch;
    // Converted without variation, so aircraft of one category share the same turn step, unlike
    // the two pitches above.
    double baseTurnStep;  // per tick
    std::int32_t flareTicks;
    std::int32_t settleTicks;
    std::int32_t rotationTicks;
    std::int32_t pitchTicks;
};

const CategoryBasics& lf_basics(AircraftCategory category) {
    // The values of a row follow the field order of CategoryBasics: Light has rotation pitch -9.0,
    // climb pitch -15.0, turn step 0.15, then 250 flare, 250 settle, 100 rotation and 200 pitch
    // ticks. A category added to the enum needs a row here and in the other tables, or its look-up
    // throws.
    static const std::unordered_map<AircraftCategory, CategoryBasics> table{
        {C::Light, {-9.0, -15.0, 0.15, 250, 250, 100, 200}},   {C::Buzjets, {-8.0, -18.0, 0.1, 300, 300, 200, 250}},
        {C::Large, {-6.0, -16.5, 0.07, 400, 350, 200, 300}},   {C::Heavy, {-5.0, -12.5, 0.05, 450, 450, 250, 400}},
        {C::HighPerf, {-6.0, -20.0, 0.1, 150, 150, 100, 200}}, {C::Rotorcraft, {-20.0, -30.0, 0.2, 100, 100, 100, 100}},
    };
    return gf_tableAt(table, category);
}

// Converts a whole table at once; the callers keep the result in a static, so the conversion runs
// once per table and not on each look-up.
CategoryTable lf_radianTable(const CategoryTable& degrees) {
    CategoryTable radians;
    for (const auto& [category, value] : degrees) radians.emplace(category, lf_radians(value));
    return radians;
}

}  // namespace

AircraftPerformance::AircraftPerformance(FlightIdentity source) : identity(std::move(source)) {
    // Read from the member, because source has been moved from.
    const std::uint16_t modelId = identity.ids.modelId;
    halfSpan = gf_halfWingspan(modelId);
    // Fixed here for the life of the record: sets handed over later do not change it, and while
    // the category sets are still empty the result is Light.
    category = gf_modelCategory(modelId);
    const CategoryBasics& basics = lf_basics(category);
    flareTicks = basics.flareTicks;
    settleTicks = basics.settleTicks;
    rotationTicks = basics.rotationTicks;
    pitchTicks = basics.pitchTicks;
    // The variation is relative and applied in degrees: a Large aircraft with -6.0 ends between
    // -6.15 and -5.85, and its climb pitch of -16.5 between -17.325 and -15.675.
    rotationPitch = lf_radians(gf_jitter(basics.rotationPitch, 2.5));
    climbPitch = lf_radians(gf_jitter(basics.climbPitch, 5.0));
    // The turnStep, maxClimbStep, standTaxiSpeed, id and livery fields are not set here and keep
    // their defaults.
    baseTurnStep = lf_radians(basics.baseTurnStep);
}

// Together with gf_maxBank this bounds how fast a turn builds up: a Large aircraft needs at least
// 30 / 0.02 = 1500 ticks from level to its greatest bank.
double gf_maxBankChange(AircraftCategory category) {
    static const CategoryTable table = lf_radianTable({{C::Light, 0.035},
                                                       {C::Buzjets, 0.0275},
                                                       {C::Large, 0.02},
                                                       {C::Heavy, 0.015},
                                                       {C::HighPerf, 0.1},
                                                       {C::Rotorcraft, 0.06}});
    return gf_tableAt(table, category);
}

double gf_maxBank(AircraftCategory category) {
    static const CategoryTable table = lf_radianTable({{C::Light, 40.0},
                                                       {C::Buzjets, 35.0},
                                                       {C::Large, 30.0},
                                                       {C::Heavy, 20.0},
                                                       {C::HighPerf, 90.0},
                                                       {C::Rotorcraft, 75.0}});
    return gf_tableAt(table, category);
}

// The rows are degrees per tick but the result is radians: 0.0075 for Large comes back as about
// 0.000131.
double gf_maxPitchChange(AircraftCategory category) {
    static const CategoryTable table = lf_radianTable({{C::Light, 0.01},
                                                       {C::Buzjets, 0.0085},
                                                       {C::Large, 0.0075},
                                                       {C::Heavy, 0.005},
                                                       {C::HighPerf, 0.03},
                                                       {C::Rotorcraft, 0.03}});
    return gf_tableAt(table, category);
}

// Speeds need no conversion, so the table is used as written; 0.0 for Rotorcraft means no lower
// limit.
double gf_minFlyingSpeed(AircraftCategory category) {
    static const CategoryTable table{{C::Light, 90.0},  {C::Buzjets, 110.0},  {C::Large, 140.0},
                                     {C::Heavy, 150.0}, {C::HighPerf, 220.0}, {C::Rotorcraft, 0.0}};
    return gf_tableAt(table, category);
}

double gf_standTaxiSpeed(AircraftCategory category) {
    static const CategoryTable table{{C::Light, 5.0}, {C::Buzjets, 4.5},  {C::Large, 4.0},
                                     {C::Heavy, 3.0}, {C::HighPerf, 4.5}, {C::Rotorcraft, 5.0}};
    return gf_tableAt(table, category);
}

// The constructor does not read this table, so a record keeps maxClimbStep 0, the value of a
// static aircraft, until it is set from outside.
double gf_maxClimbStep(AircraftCategory category) {
    static const CategoryTable table{{C::Light, 0.5}, {C::Buzjets, 0.75}, {C::Large, 0.6},
                                     {C::Heavy, 0.5}, {C::HighPerf, 1.0}, {C::Rotorcraft, 0.75}};
    return gf_tableAt(table, category);
}
