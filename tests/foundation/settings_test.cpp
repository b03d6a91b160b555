// The settings catalogue, its stored lists, the derived range and the thread-safe values.
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace settings;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Checks the global settings catalogue from several sides: stored keys and their order, limits and
// choices, control ids and rows, and values that are derived or shared between threads. Tests that
// change values use this fixture, which resets the settings before and after them, while the
// SettingsCatalogue tests just read. The helpers below gather the catalogue's separate lists into
// flat ones, so that uniqueness and completeness can be checked across settings of different
// types. The control table is compared with such a list, so a control missing from either side is
// noticed.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { gf_resetSettings(); }
    void TearDown() override { gf_resetSettings(); }
};

// A template because the lists hold pointers to different parameter types, which have the name
// member in common.
template <typename List>
std::vector<std::string> keysOf(const List& list) {
    std::vector<std::string> keys;
    for (const auto* p : list) keys.push_back(p->name);
    return keys;
}

std::vector<std::string> allStoredKeys() {
    std::vector<std::string> keys;
    // The parts are joined list by list, so the result is grouped by type.
    for (const auto& part : {keysOf(g_boolParameters), keysOf(g_boolCheckParameters), keysOf(g_intParameters),
                             keysOf(g_intComboParameters), keysOf(g_stringParameters), keysOf(g_stringEditParameters)})
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

std::vector<ParameterControl*> allControls() {
    std::vector<ParameterControl*> controls;
    for (auto* p : g_boolCheckParameters) controls.push_back(p);
    for (auto* p : g_intComboParameters) controls.push_back(p);
    for (auto* p : g_stringEditParameters) controls.push_back(p);
    // These twelve are not in the three lists above and have to be added by hand. DESTINATION is
    // among them because it is stored with the plain texts, which as a group are not controls.
    // With 19 check boxes, 7 number combos and 1 edit field that makes 39.
    for (ParameterControl* c : std::initializer_list<ParameterControl*>{
             &DESTINATION, &MAX_FIT_FL, &parking_percentage, &ALL_INSTALL_PATH, &CALLSIGN_2_OBJECTID,
             &flushStaticButton, &tbloZipButton, &unblockButton, &callsignToObjectIdButton, &blockButton, &nowButton,
             &rereadButton})
        controls.push_back(c);
    return controls;
}

template <typename T>
bool strictlyAscending(const std::vector<T>& v) {
    // adjacent_find looks for the first pair that breaks the order, so reaching the end means
    // there is none. For 1, 2, 2 it stops at the pair 2, 2 and the result is false. Lists with
    // fewer than two elements pass.
    return std::adjacent_find(v.begin(), v.end(), [](T a, T b) { return a >= b; }) == v.end();
}

template <typename T>
bool evenSteps(const std::vector<T>& v, T step) {
    // The search is for a pair whose difference is not the step: 5, 10, 20 with step 5 fails at
    // 10, 20. Exact comparison also works for the float choices, since multiples of 0.5 have exact
    // binary forms.
    return std::adjacent_find(v.begin(), v.end(), [step](T a, T b) { return b - a != step; }) == v.end();
}

}  // namespace

// Runs in a process of its own under CTest, so nothing has touched the values yet.
TEST(SettingsCatalogue, EveryValueStartsAtItsDefault) {
    // This test does not use the fixture, because a reset beforehand would hide a setting that
    // starts with a wrong value.
    for (auto* p : g_boolParameters) EXPECT_EQ(p->value.load(), p->defaultValue) << p->name;
    for (auto* p : g_boolCheckParameters) EXPECT_EQ(p->value.load(), p->defaultValue) << p->name;
    for (auto* p : g_intParameters) EXPECT_EQ(p->value.load(), p->defaultValue) << p->name;
    for (auto* p : g_intComboParameters) EXPECT_EQ(p->value.load(), p->defaultValue) << p->name;
    // The default of a text is loaded like its value, because it is itself a value that can change
    // at run time.
    for (auto* p : g_stringParameters) EXPECT_EQ(p->value.load(), p->defaultValue.load()) << p->name;
    for (auto* p : g_stringEditParameters) EXPECT_EQ(p->value.load(), p->defaultValue.load()) << p->name;
    EXPECT_EQ(PORT_NUMBER.value.load(), "10747");
    EXPECT_EQ(MAX_FIT_FL.value.load(), 24.0f);
    EXPECT_EQ(parking_percentage.value.load(), 30);
    // The derived range has to be right before RANGE is first assigned: 40 nautical miles of 1852
    // m are 74080 m.
    EXPECT_EQ(rangeMeters.load(), 40 * 1852);
}

TEST(SettingsCatalogue, ListsHoldTheStoredKeysInFileOrder) {
    EXPECT_THAT(keysOf(g_boolParameters), ElementsAre("RANDOM"));
    EXPECT_THAT(
        keysOf(g_boolCheckParameters),
        ElementsAre("ALWAYS_ON_TOP", "NAV_LIGHTS_WHILE_PARKED", "AEROWINX", "GUID_CHANGES", "SCAN_LIVERIES",
                    "LIG_PRIORITIZE", "SCAN_AIRPORTS", "LIGHT_AIRCRAFT", "HELICOPTERS", "HIGH_PERF_AIRCRAFT",
                    "AUTO_RANGE", "AIRBORNE_ONLY", "COLLISION_USER_GND", "COLLISION_USER_AIR",
                    "COLLISION_LIVE_PARKED_GND", "STRAIGHT_PBS_ONLY", "INITIAL_LOAD_ONLY", "WEEK", "PARK_SOFT"));
    // Matching is exact and in order, so the colon at the end of "LAST_EPOCH_TIME:" is part of the
    // key.
    EXPECT_THAT(keysOf(g_intParameters),
                ElementsAre("MAIN_WINDOW_X", "MAIN_WINDOW_Y", "LAST_EPOCH_TIME:", "CUSTOM_PARKING_PERCENTAGE",
                            "HOLDING_THRESHOLD_METERS", "MAX_HOLDING_MINUTES", "MAX_FIT", "P3D_VERSION"));
    EXPECT_THAT(keysOf(g_intComboParameters), ElementsAre("MATCHING_DEPTH", "RANGE", "AR_ABOVE_HEIGHT", "MAX_PARK_SEL",
                                                          "MAX_LIVE_SEL", "AIRP_RANGE", "AIRP_HEIGHT"));
    std::vector<std::string> texts{"PROGRAM_VERSION", "SIM_INSTALL_PATH", "PORT_NUMBER"};
    // Builds lfolder0 to lfolder9 and then afolder0 to afolder9. With the 3 keys before and the 6
    // after them, the list has 29 entries.
    for (char kind : {'l', 'a'})
        for (int i = 0; i < 10; ++i) texts.push_back(std::string(1, kind) + "folder" + std::to_string(i));
    for (const char* key :
         {"AIG_VERSION", "DBASE_VERSION", "AIRPORTS_VERSION", "LIV_SCAN_VERSION", "ADDONS_SCAN_VERSION", "DESTINATION"})
        texts.push_back(key);
    EXPECT_THAT(keysOf(g_stringParameters), ElementsAreArray(texts));
    EXPECT_THAT(keysOf(g_stringEditParameters), ElementsAre("BLOCK_CALLSIGN"));
}

TEST(SettingsCatalogue, EveryStoredKeyIsUniqueAndUnstoredOnesStayOut) {
    const auto keys = allStoredKeys();
    // The terms follow the order of the six lists and add up to 65. The total catches an added or
    // dropped key, and the set below catches a repeated one, which it would merge.
    EXPECT_EQ(keys.size(), 1u + 19 + 8 + 7 + 29 + 1);
    const std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    // These settings have names and values but no place in the stored lists, so their names must
    // not turn up among the keys.
    for (const Parameter* p : std::initializer_list<const Parameter*>{&MAX_FIT_FL, &parking_percentage,
                                                                      &ALL_INSTALL_PATH, &CALLSIGN_2_OBJECTID})
        EXPECT_EQ(unique.count(p->name), 0u) << p->name;
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "AIRP_HEIGHT"), 1);
}

TEST(SettingsCatalogue, NumberDefaultsLieWithinTheirLimits) {
    for (auto* p : g_intParameters) {
        EXPECT_LE(p->minimum, p->maximum) << p->name;
        EXPECT_GE(p->defaultValue, p->minimum) << p->name;
        EXPECT_LE(p->defaultValue, p->maximum) << p->name;
    }
    // The largest signed 32-bit number, so the upper limit cuts off nothing that the type can
    // hold.
    EXPECT_EQ(LAST_EPOCH_TIME.maximum, 2147483647);
}

// Wraps the pointer in a type of its own so that GoogleTest finds the PrintTo below and shows the
// setting's name in messages instead of raw bytes.
struct ComboCase {
    const IntComboParameter* combo;
};

void PrintTo(const ComboCase& c, std::ostream* out) { *out << c.combo->name; }

std::vector<ComboCase> intCombos() {
    std::vector<ComboCase> combos;
    for (const IntComboParameter* p : g_intComboParameters) combos.push_back({p});
    // parking_percentage follows the same rules but is not in the stored list, so it is added here
    // as the eighth case.
    combos.push_back({&parking_percentage});
    return combos;
}

class IntComboLimits : public ::testing::TestWithParam<ComboCase> {};

TEST_P(IntComboLimits, AreFirstAndLastChoiceAndDefaultIsAChoice) {
    const IntComboParameter& p = *GetParam().combo;
    // This has to stop the test, because front and back are undefined on an empty list.
    ASSERT_FALSE(p.choices.empty());
    EXPECT_EQ(p.minimum, p.choices.front());
    EXPECT_EQ(p.maximum, p.choices.back());
    EXPECT_TRUE(strictlyAscending(p.choices));
    EXPECT_TRUE(gf_choiceIndex(p, p.defaultValue).has_value());
}

// The last argument names the test after the setting. GoogleTest requires such names to be unique
// and made of letters, digits and underscores, which these keys are.
INSTANTIATE_TEST_SUITE_P(Combos, IntComboLimits, ::testing::ValuesIn(intCombos()),
                         [](const ::testing::TestParamInfo<ComboCase>& info) { return info.param.combo->name; });

TEST(SettingsCatalogue, FloatComboLimitsAreFirstAndLastChoiceAndDefaultIsAChoice) {
    EXPECT_EQ(MAX_FIT_FL.minimum, 0.5f);
    EXPECT_EQ(MAX_FIT_FL.maximum, 24.0f);
    EXPECT_TRUE(strictlyAscending(MAX_FIT_FL.choices));
    EXPECT_TRUE(gf_choiceIndex(MAX_FIT_FL, MAX_FIT_FL.defaultValue).has_value());
}

TEST(SettingsCatalogue, ComboChoicesFollowTheirRules) {
    EXPECT_THAT(MATCHING_DEPTH.choices, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(RANGE.choices.size(), 20u);
    EXPECT_EQ(RANGE.minimum, 2);
    EXPECT_EQ(RANGE.maximum, 100);

    // A list of n choices has n - 1 steps: 21 choices that are 5 apart span 100, and 11 that are
    // 3000 apart span 30000.
    struct Stepped {
        const IntComboParameter* setting;
        std::size_t count;
        std::int32_t step;
    };
    for (const Stepped& s :
         {Stepped{&AR_ABOVE_HEIGHT, 11, 3000}, Stepped{&AIRP_RANGE, 6, 5}, Stepped{&parking_percentage, 21, 5}}) {
        EXPECT_EQ(s.setting->choices.size(), s.count) << s.setting->name;
        EXPECT_TRUE(evenSteps(s.setting->choices, s.step)) << s.setting->name;
    }

    // 2000 to 18000 by 2000, then two high steps.
    ASSERT_EQ(AIRP_HEIGHT.choices.size(), 11u);
    // The last two choices are left out because the jump from 18000 to 36000 would break the even
    // step. The size check above stops the test first if the list is too short for this slice.
    const std::vector<std::int32_t> low(AIRP_HEIGHT.choices.begin(), AIRP_HEIGHT.choices.end() - 2);
    EXPECT_TRUE(evenSteps(low, 2000));
    EXPECT_EQ(low.front(), 2000);
    EXPECT_THAT(std::vector<std::int32_t>(AIRP_HEIGHT.choices.end() - 2, AIRP_HEIGHT.choices.end()),
                ElementsAre(36000, 48000));

    // Both selection limits offer the same table, and 0 (none of that kind) is a choice.
    EXPECT_EQ(MAX_PARK_SEL.choices, MAX_LIVE_SEL.choices);
    // The index counts from zero, so 0 must be the first choice. Comparing with an optional also
    // fails if the choice is not found.
    EXPECT_EQ(gf_choiceIndex(MAX_LIVE_SEL, 0), std::optional<std::size_t>{0});

    // Half hours up to 5, then whole hours.
    ASSERT_EQ(MAX_FIT_FL.choices.size(), 20u);
    // Ten half-hour steps run from 0.5 to 5. The other ten are compared with themselves cut to an
    // integer, so 5.5 would become 5 and fail.
    EXPECT_TRUE(evenSteps(std::vector<float>(MAX_FIT_FL.choices.begin(), MAX_FIT_FL.choices.begin() + 10), 0.5f));
    for (auto it = MAX_FIT_FL.choices.begin() + 10; it != MAX_FIT_FL.choices.end(); ++it)
        EXPECT_EQ(*it, static_cast<float>(static_cast<int>(*it)));
}

TEST(SettingsCatalogue, ControlsHaveDistinctIdsInTheWindowRangeAndNoHandlesYet) {
    std::set<std::uint16_t> ids;
    const auto controls = allControls();
    for (const auto* c : controls) {
        EXPECT_GE(c->controlId, 32771);
        EXPECT_LE(c->controlId, 32857);
        EXPECT_GT(c->row, 0);
        // Both stay null until a window is created, so this test relies on nothing in its process
        // having made one.
        EXPECT_EQ(c->window, nullptr);
        EXPECT_EQ(c->previousWindowProc, nullptr);
        ids.insert(c->controlId);
    }
    // The set drops repeated ids, so equal sizes mean that no two controls share one.
    EXPECT_EQ(ids.size(), controls.size());
    EXPECT_EQ(callsignToObjectIdButton.name, "cs->oid:");
}

// One row of the catalogue's control table: the key (or a button's label), control id and row.
struct ControlCase {
    const char* name;  // the test's name
    // This and the next field point to the same object through two of its base types: one gives
    // the name, the other the control id and row.
    const Parameter* parameter;
    const ParameterControl* control;
    const char* key;
    std::uint16_t controlId;
    std::int32_t row;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

// Takes the concrete type so that one argument converts to both base pointers. The key doubles as
// the test's name.
template <typename T>
ControlCase setting(const char* key, const T& p, std::uint16_t id, std::int32_t row) {
    return {key, &p, &p, key, id, row};
}

// A button needs a separate test name, because labels such as "cs->oid:" or "Flush static" contain
// characters that GoogleTest does not accept there.
ControlCase button(const char* name, const PushButton& b, const char* label, std::uint16_t id, std::int32_t row) {
    return {name, &b, &b, label, id, row};
}

// The window finds, places and labels its controls by these, so they are pinned one by one.
const std::vector<ControlCase>& controlTable() {
    // Built on the first call and kept, so the returned reference stays valid for its callers.
    // Rows repeat, as 203 does for several controls, so a row alone identifies nothing; the id
    // does.
    static const std::vector<ControlCase> table{
        setting("ALWAYS_ON_TOP", ALWAYS_ON_TOP, 32771, 147),
        setting("NAV_LIGHTS_WHILE_PARKED", NAV_LIGHTS_WHILE_PARKED, 32774, 175),
        setting("AEROWINX", AEROWINX, 32776, 203),
        setting("GUID_CHANGES", GUID_CHANGES, 32773, 203),
        setting("SCAN_LIVERIES", SCAN_LIVERIES, 32798, 147),
        setting("LIG_PRIORITIZE", LIG_PRIORITIZE, 32800, 147),
        setting("SCAN_AIRPORTS", SCAN_AIRPORTS, 32802, 175),
        setting("LIGHT_AIRCRAFT", LIGHT_AIRCRAFT, 32809, 203),
        setting("HELICOPTERS", HELICOPTERS, 32810, 203),
        setting("HIGH_PERF_AIRCRAFT", HIGH_PERF_AIRCRAFT, 32811, 203),
        setting("AUTO_RANGE", AUTO_RANGE, 32819, 231),
        setting("AIRBORNE_ONLY", AIRBORNE_ONLY, 32821, 231),
        setting("COLLISION_USER_GND", COLLISION_USER_GND, 32834, 287),
        setting("COLLISION_USER_AIR", COLLISION_USER_AIR, 32833, 287),
        setting("COLLISION_LIVE_PARKED_GND", COLLISION_LIVE_PARKED_GND, 32835, 287),
        setting("STRAIGHT_PBS_ONLY", STRAIGHT_PBS_ONLY, 32855, 315),
        setting("INITIAL_LOAD_ONLY", INITIAL_LOAD_ONLY, 32851, 371),
        setting("WEEK", WEEK, 32853, 371),
        setting("PARK_SOFT", PARK_SOFT, 32852, 371),
        setting("MATCHING_DEPTH", MATCHING_DEPTH, 32808, 203),
        setting("RANGE", RANGE, 32818, 231),
        setting("AR_ABOVE_HEIGHT", AR_ABOVE_HEIGHT, 32820, 231),
        setting("MAX_PARK_SEL", MAX_PARK_SEL, 32848, 315),
        setting("MAX_LIVE_SEL", MAX_LIVE_SEL, 32849, 315),
        setting("AIRP_RANGE", AIRP_RANGE, 32840, 343),
        setting("AIRP_HEIGHT", AIRP_HEIGHT, 32841, 343),
        setting("DESTINATION", DESTINATION, 32839, 343),
        setting("BLOCK_CALLSIGN", BLOCK_CALLSIGN, 32828, 259),
        setting("MAX_FIT_FL", MAX_FIT_FL, 32854, 371),
        setting("parking_percentage", parking_percentage, 32850, 371),
        setting("ALL_INSTALL_PATH", ALL_INSTALL_PATH, 32788, 119),
        setting("CALLSIGN_2_OBJECTID", CALLSIGN_2_OBJECTID, 32831, 259),
        button("FlushStatic", flushStaticButton, "Flush static", 32857, 369),
        button("TbloZip", tbloZipButton, "tblo.zip", 32804, 175),
        button("Unblock", unblockButton, "Unblock", 32829, 257),
        button("CallsignToObjectId", callsignToObjectIdButton, "cs->oid:", 32830, 257),
        button("Block", blockButton, "Block", 32832, 257),
        button("Now", nowButton, "Now", 32847, 313),
        button("Reread", rereadButton, "Re-read", 32838, 341),
    };
    return table;
}

class SettingsControlTable : public ::testing::TestWithParam<ControlCase> {};

TEST_P(SettingsControlTable, KeyOrLabelControlIdAndRowAreTheCataloguesOwn) {
    const ControlCase& c = GetParam();
    // For a setting this is the stored key, so renaming one fails here as well as in the list
    // tests.
    EXPECT_EQ(c.parameter->name, c.key);
    EXPECT_EQ(c.control->controlId, c.controlId);
    EXPECT_EQ(c.control->row, c.row);
}

INSTANTIATE_TEST_SUITE_P(Controls, SettingsControlTable, ::testing::ValuesIn(controlTable()),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             return std::string(info.param.name);
                         });

// The window's 39 controls: the table holds each once, so no control escapes pinning.
TEST(SettingsCatalogue, ControlTableCoversEveryControl) {
    // Controls are compared by address. The set merges repeated entries, so the size check at the
    // end is needed to notice a control that is listed twice.
    std::set<const ParameterControl*> pinned;
    for (const ControlCase& c : controlTable()) pinned.insert(c.control);
    const auto controls = allControls();
    EXPECT_EQ(pinned, std::set<const ParameterControl*>(controls.begin(), controls.end()));
    EXPECT_EQ(controlTable().size(), 39u);
}

TEST_F(SettingsTest, ResetRestoresEveryDefaultIncludingARaisedVersionDefault) {
    // Changes settings of different types, including MAX_FIT_FL and ALL_INSTALL_PATH, which are
    // not in the stored lists. A reset that just walked those lists would miss them.
    RANDOM.value = false;
    AUTO_RANGE.value = false;
    MAX_HOLDING_MINUTES.value = 7;
    AIRP_HEIGHT.value = 2000;
    lfolder[3].value = "C:\\liveries";
    // Here the default itself is changed, not the value. Reset must put the default back to empty
    // too, or the raised version would carry over into later tests.
    PROGRAM_VERSION.defaultValue = "12.2.0";
    BLOCK_CALLSIGN.value = "DLH4AB";
    MAX_FIT_FL.value = 3.5f;
    ALL_INSTALL_PATH.value = "D:\\P3D";

    gf_resetSettings();

    EXPECT_TRUE(RANDOM.value);
    EXPECT_TRUE(AUTO_RANGE.value);
    EXPECT_EQ(MAX_HOLDING_MINUTES.value.load(), 20);
    EXPECT_EQ(AIRP_HEIGHT.value.load(), 18000);
    EXPECT_EQ(lfolder[3].value.load(), "");
    EXPECT_EQ(PROGRAM_VERSION.defaultValue.load(), "");
    EXPECT_EQ(BLOCK_CALLSIGN.value.load(), "");
    EXPECT_EQ(MAX_FIT_FL.value.load(), 24.0f);
    EXPECT_EQ(ALL_INSTALL_PATH.value.load(), "");
    EXPECT_EQ(PORT_NUMBER.value.load(), "10747");
}

TEST_F(SettingsTest, RangeInMetresAndMilesFollowEveryWayRangeIsSet) {
    // The range is set by store, by assignment and by reset, and nothing asks for a recalculation
    // in between. Setting RANGE to 10 gives 10 * 1852 = 18520 m straight away.
    RANGE.value.store(10);
    EXPECT_EQ(rangeMeters.load(), 18520);
    EXPECT_DOUBLE_EQ(rangeNm.load(), 10.0);

    RANGE.value = 100;
    // Reads through the implicit conversion instead of load, which must give the same numbers.
    const std::int32_t meters = rangeMeters;
    const double nm = rangeNm;
    EXPECT_EQ(meters, 185200);
    EXPECT_DOUBLE_EQ(nm, 100.0);

    gf_resetSettings();
    EXPECT_EQ(rangeMeters.load(), 74080);
    EXPECT_DOUBLE_EQ(rangeNm.load(), 40.0);
}

TEST_F(SettingsTest, RangeBetweenChoicesIsKeptAndOutsideTheLimitsIsClampedToThem) {
    struct Case {
        std::int32_t stored;
        std::int32_t range;
    };
    // 7 is not among the choices but lies between 2 and 100, so it is kept and gives 12964 m. 500
    // comes down to 100, while 1 and -3 go up to 2.
    for (const Case& c : {Case{7, 7}, Case{500, 100}, Case{1, 2}, Case{-3, 2}, Case{65, 65}}) {
        RANGE.value = gf_clamp(RANGE, c.stored);
        EXPECT_EQ(RANGE.value.load(), c.range) << c.stored;
        EXPECT_EQ(rangeMeters.load(), c.range * 1852) << c.stored;
        EXPECT_DOUBLE_EQ(rangeNm.load(), c.range) << c.stored;
    }
    EXPECT_FALSE(gf_choiceIndex(RANGE, 7).has_value());
    // 65 is the eighteenth of the 20 choices, at index 17 counted from zero.
    EXPECT_EQ(gf_choiceIndex(RANGE, 65), std::optional<std::size_t>{17});
}

TEST_F(SettingsTest, RangeMetresSaturateInsteadOfOverflowing) {
    // 2,000,000,000 * 1852 is about 3.7 * 10^12, far beyond 32 bits, so the metres stop at the
    // largest value the type holds. It also shows that assigning does not clamp: a range held to
    // 100 would give 185200. Callers that need the limits have to use gf_clamp first.
    RANGE.value = 2'000'000'000;
    EXPECT_EQ(rangeMeters.load(), 2147483647);
}

TEST_F(SettingsTest, ClampKeepsNumbersWithinTheSettingsLimits) {
    struct Case {
        const IntParameter<std::int32_t>* setting;
        std::int32_t in;
        std::int32_t out;
    };
    // Covers both ends: 99999 minutes become 60, and -5 and 0 become 1. A percentage of -1 comes
    // back unchanged, so that setting's minimum must not be raised to 0.
    for (const Case& c :
         {Case{&MAX_HOLDING_MINUTES, 99999, 60}, Case{&MAX_HOLDING_MINUTES, -5, 1}, Case{&MAX_HOLDING_MINUTES, 0, 1},
          Case{&CUSTOM_PARKING_PERCENTAGE, -1, -1}, Case{&P3D_VERSION, 7, 6}, Case{&LAST_EPOCH_TIME, -1, 0}})
        EXPECT_EQ(gf_clamp(*c.setting, c.in), c.out) << c.setting->name << " " << c.in;
    EXPECT_EQ(gf_clamp(MAX_FIT_FL, 30.0f), 24.0f);
    EXPECT_EQ(gf_clamp(MAX_FIT_FL, 0.0f), 0.5f);
}

TEST_F(SettingsTest, CallsignListIsSharedWithWhoeverFillsIt) {
    // Copies the pointer and not the list, so what is added through it is visible in the setting.
    auto list = CALLSIGN_2_OBJECTID.texts;
    ASSERT_NE(list, nullptr);
    list->push_back("BAW123");
    EXPECT_THAT(*CALLSIGN_2_OBJECTID.texts, ElementsAre("BAW123"));
    // Empties the shared list so that the entry does not reach later tests in the same process.
    list->clear();
}

TEST_F(SettingsTest, TextsReadWhileAnotherThreadWritesAreAlwaysWhole) {
    // Long enough to live on the heap, so a torn read would touch freed memory.
    const std::string a(200, 'a');
    const std::string b(300, 'b');
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Alternating between two lengths and two letters means that a mixed or cut text matches
        // neither a nor b.
        for (int i = 0; i < 20000; ++i) DESTINATION.value = (i % 2 == 0) ? a : b;
        done = true;
    });
    int reads = 0;
    bool allWhole = true;
    // The second condition guarantees at least one read, even if the writer finishes before the
    // loop starts.
    while (!done || reads == 0) {
        const std::string seen = DESTINATION.value.load();
        // Empty is allowed because the reader may come before the first write and see the default.
        // The result is collected and checked after the join, since leaving the test early would
        // destroy a thread that is still joinable and end the program.
        allWhole = allWhole && (seen.empty() || seen == a || seen == b);
        ++reads;
    }
    writer.join();
    EXPECT_TRUE(allWhole);
}

TEST_F(SettingsTest, TextsCanBeReadWhileTheSettingsLockIsHeld) {
    // A save holds the lock while it reads the values it writes.
    std::lock_guard lock(settingsMutex);
    // Both the write and the read happen on the thread that holds settingsMutex. A text value must
    // therefore not take that mutex itself, or a save could block on its own lock.
    BLOCK_CALLSIGN.value = "EZY12";
    EXPECT_EQ(BLOCK_CALLSIGN.value.load(), "EZY12");
}
