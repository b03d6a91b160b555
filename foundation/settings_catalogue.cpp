// The settings catalogue and the stored lists. Both live in this one file so that the lists,
// built during static initialisation, only ever point at objects that are already constructed.
#include "foundation/settings_catalogue.h"

#include "foundation/parameter_file.h"

#include <algorithm>
#include <limits>

namespace {

// Counts up from first and includes last only when the steps land on it: lf_steps(18000, 48000,
// 3000) gives eleven values, the final one 48000. The step must be positive, since with zero the
// loop would never end, and last must leave room for one more step below the type's maximum
// because v is advanced before it is tested. A first above last gives an empty list.
std::vector<std::int32_t> lf_steps(std::int32_t first, std::int32_t last, std::int32_t step) {
    std::vector<std::int32_t> out;
    for (std::int32_t v = first; v <= last; v += step) out.push_back(v);
    return out;
}

// Nine even steps from 2000 to 18000, then two coarse ones appended by hand, so the list stays
// ascending with eleven entries.
std::vector<std::int32_t> lf_airportHeights() {
    auto heights = lf_steps(2000, 18000, 2000);
    heights.push_back(36000);
    heights.push_back(48000);
    return heights;
}

// Has to stay above MAX_PARK_SEL and MAX_LIVE_SEL: objects in one file are constructed from top to
// bottom, and both read this vector in their constructors.
const std::vector<std::int32_t> lf_selectionLimits{0, 10, 25, 50, 75, 100, 500};

}  // namespace

namespace settings {

BoolParameter RANDOM{"RANDOM", true};
BoolCheckParameter ALWAYS_ON_TOP{"ALWAYS_ON_TOP", false, 32771, 147};
BoolCheckParameter NAV_LIGHTS_WHILE_PARKED{"NAV_LIGHTS_WHILE_PARKED", true, 32774, 175};
BoolCheckParameter AEROWINX{"AEROWINX", false, 32776, 203};
BoolCheckParameter GUID_CHANGES{"GUID_CHANGES", true, 32773, 203};
BoolCheckParameter SCAN_LIVERIES{"SCAN_LIVERIES", true, 32798, 147};
BoolCheckParameter LIG_PRIORITIZE{"LIG_PRIORITIZE", true, 32800, 147};
BoolCheckParameter SCAN_AIRPORTS{"SCAN_AIRPORTS", true, 32802, 175};
BoolCheckParameter LIGHT_AIRCRAFT{"LIGHT_AIRCRAFT", true, 32809, 203};
BoolCheckParameter HELICOPTERS{"HELICOPTERS", true, 32810, 203};
BoolCheckParameter HIGH_PERF_AIRCRAFT{"HIGH_PERF_AIRCRAFT", true, 32811, 203};
BoolCheckParameter AUTO_RANGE{"AUTO_RANGE", true, 32819, 231};
BoolCheckParameter AIRBORNE_ONLY{"AIRBORNE_ONLY", false, 32821, 231};
BoolCheckParameter COLLISION_USER_GND{"COLLISION_USER_GND", true, 32834, 287};
BoolCheckParameter COLLISION_USER_AIR{"COLLISION_USER_AIR", true, 32833, 287};
BoolCheckParameter COLLISION_LIVE_PARKED_GND{"COLLISION_LIVE_PARKED_GND", false, 32835, 287};
BoolCheckParameter STRAIGHT_PBS_ONLY{"STRAIGHT_PBS_ONLY", false, 32855, 315};
BoolCheckParameter INITIAL_LOAD_ONLY{"INITIAL_LOAD_ONLY", false, 32851, 371};
BoolCheckParameter WEEK{"WEEK", false, 32853, 371};
BoolCheckParameter PARK_SOFT{"PARK_SOFT", false, 32852, 371};

// After the key come the default and the lowest and highest value. Negative positions are within
// the limits because a monitor left of or above the primary one has negative coordinates.
IntParameter<std::int32_t> MAIN_WINDOW_X{"MAIN_WINDOW_X", 400, -30000, 30000};
IntParameter<std::int32_t> MAIN_WINDOW_Y{"MAIN_WINDOW_Y", 20, -30000, 30000};
// The colon belongs to the key, so removing it would change the name under which the value is
// stored. The upper limit is the type's own maximum, so only negative numbers fall outside the
// range.
IntParameter<std::int32_t> LAST_EPOCH_TIME{"LAST_EPOCH_TIME:", 0, 0, std::numeric_limits<std::int32_t>::max()};
// The default of -1 is also the lower limit. Raising that limit to 0 would leave the default
// outside its own range.
IntParameter<std::int32_t> CUSTOM_PARKING_PERCENTAGE{"CUSTOM_PARKING_PERCENTAGE", -1, -1, 100};
IntParameter<std::int32_t> HOLDING_THRESHOLD_METERS{"HOLDING_THRESHOLD_METERS", 250, 10, 4000};
IntParameter<std::int32_t> MAX_HOLDING_MINUTES{"MAX_HOLDING_MINUTES", 20, 1, 60};
IntParameter<std::int32_t> MAX_FIT{"MAX_FIT", 47, 0, 47};
IntParameter<std::int32_t> P3D_VERSION{"P3D_VERSION", 5, 5, 6};

IntComboParameter MATCHING_DEPTH{"MATCHING_DEPTH", 4, lf_steps(1, 4, 1), 32808, 203};
// The choices are spaced unevenly, so they are written out instead of coming from lf_steps.
// rangeMeters and rangeNm are computed from this value on each read; the default of 40 gives 74080
// metres.
IntComboParameter RANGE{
    "RANGE", 40, {2, 3, 4, 5, 6, 8, 10, 12, 14, 16, 18, 20, 25, 30, 35, 40, 50, 65, 80, 100}, 32818, 231};
IntComboParameter AR_ABOVE_HEIGHT{"AR_ABOVE_HEIGHT", 48000, lf_steps(18000, 48000, 3000), 32820, 231};
IntComboParameter MAX_PARK_SEL{"MAX_PARK_SEL", 500, lf_selectionLimits, 32848, 315};
IntComboParameter MAX_LIVE_SEL{"MAX_LIVE_SEL", 500, lf_selectionLimits, 32849, 315};
IntComboParameter AIRP_RANGE{"AIRP_RANGE", 20, lf_steps(5, 30, 5), 32840, 343};
IntComboParameter AIRP_HEIGHT{"AIRP_HEIGHT", 18000, lf_airportHeights(), 32841, 343};

StringParameter PROGRAM_VERSION{"PROGRAM_VERSION", ""};
StringParameter SIM_INSTALL_PATH{"SIM_INSTALL_PATH", ""};
// Kept as text although it holds a number, so it is stored with the strings and has no numeric
// limits here.
StringParameter PORT_NUMBER{"PORT_NUMBER", "10747"};
// The number in each key matches the element's index, and lf_storedTexts walks the array in that
// order. The elements are constructed in place, so the type need not be copyable or movable.
std::array<StringParameter, 10> lfolder{StringParameter{"lfolder0", ""}, StringParameter{"lfolder1", ""},
                                        StringParameter{"lfolder2", ""}, StringParameter{"lfolder3", ""},
                                        StringParameter{"lfolder4", ""}, StringParameter{"lfolder5", ""},
                                        StringParameter{"lfolder6", ""}, StringParameter{"lfolder7", ""},
                                        StringParameter{"lfolder8", ""}, StringParameter{"lfolder9", ""}};
std::array<StringParameter, 10> afolder{StringParameter{"afolder0", ""}, StringParameter{"afolder1", ""},
                                        StringParameter{"afolder2", ""}, StringParameter{"afolder3", ""},
                                        StringParameter{"afolder4", ""}, StringParameter{"afolder5", ""},
                                        StringParameter{"afolder6", ""}, StringParameter{"afolder7", ""},
                                        StringParameter{"afolder8", ""}, StringParameter{"afolder9", ""}};
StringParameter AIG_VERSION{"AIG_VERSION", ""};
StringParameter DBASE_VERSION{"DBASE_VERSION", ""};
StringParameter AIRPORTS_VERSION{"AIRPORTS_VERSION", ""};
StringParameter LIV_SCAN_VERSION{"LIV_SCAN_VERSION", ""};
StringParameter ADDONS_SCAN_VERSION{"ADDONS_SCAN_VERSION", ""};
StringEditParameter DESTINATION{"DESTINATION", "", 32839, 343};
StringEditParameter BLOCK_CALLSIGN{"BLOCK_CALLSIGN", "", 32828, 259};

// Each choice is a whole or half number, which a float holds exactly, so comparing a value with an
// entry for equality is reliable.
FloatComboParameter MAX_FIT_FL{"MAX_FIT_FL",
                               24.0f,
                               {0.5f, 1.0f, 1.5f, 2.0f, 2.5f,  3.0f,  3.5f,  4.0f,  4.5f,  5.0f,
                                6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 12.0f, 15.0f, 18.0f, 21.0f, 24.0f},
                               32854,
                               371};
// Same type as the entries of g_intComboParameters but deliberately absent from that list, which
// is why gf_resetSettings names it separately.
IntComboParameter parking_percentage{"parking_percentage", 30, lf_steps(0, 100, 5), 32850, 371};
StringEditParameter ALL_INSTALL_PATH{"ALL_INSTALL_PATH", "", 32788, 119};
StringListComboParameter CALLSIGN_2_OBJECTID{"CALLSIGN_2_OBJECTID", "", 32831, 259};

}  // namespace settings

using namespace settings;

// A list entry does two jobs: it makes the setting part of the stored file and it brings the
// setting into gf_resetSettings. A new plain switch that is defined but not entered here gets
// neither.
const std::vector<BoolParameter*> g_boolParameters{&RANDOM};

// The sequence here is the sequence in the file, so moving an entry changes the stored layout even
// though no value changes.
const std::vector<BoolCheckParameter*> g_boolCheckParameters{&ALWAYS_ON_TOP,
                                                             &NAV_LIGHTS_WHILE_PARKED,
                                                             &AEROWINX,
                                                             &GUID_CHANGES,
                                                             &SCAN_LIVERIES,
                                                             &LIG_PRIORITIZE,
                                                             &SCAN_AIRPORTS,
                                                             &LIGHT_AIRCRAFT,
                                                             &HELICOPTERS,
                                                             &HIGH_PERF_AIRCRAFT,
                                                             &AUTO_RANGE,
                                                             &AIRBORNE_ONLY,
                                                             &COLLISION_USER_GND,
                                                             &COLLISION_USER_AIR,
                                                             &COLLISION_LIVE_PARKED_GND,
                                                             &STRAIGHT_PBS_ONLY,
                                                             &INITIAL_LOAD_ONLY,
                                                             &WEEK,
                                                             &PARK_SOFT};

const std::vector<IntParameter<std::int32_t>*> g_intParameters{
    &MAIN_WINDOW_X,       &MAIN_WINDOW_Y, &LAST_EPOCH_TIME, &CUSTOM_PARKING_PERCENTAGE, &HOLDING_THRESHOLD_METERS,
    &MAX_HOLDING_MINUTES, &MAX_FIT,       &P3D_VERSION};

const std::vector<IntComboParameter*> g_intComboParameters{
    &MATCHING_DEPTH, &RANGE, &AR_ABOVE_HEIGHT, &MAX_PARK_SEL, &MAX_LIVE_SEL, &AIRP_RANGE, &AIRP_HEIGHT};

namespace {

// Yields 29 pointers: three single texts, ten lfolder entries, ten afolder entries and six more
// texts ending with DESTINATION.
std::vector<StringParameter*> lf_storedTexts() {
    std::vector<StringParameter*> out{&PROGRAM_VERSION, &SIM_INSTALL_PATH, &PORT_NUMBER};
    // The loop variable must be a reference. With a copy, the stored address would point at a
    // temporary element that is gone after the pass.
    for (auto& folder : lfolder) out.push_back(&folder);
    for (auto& folder : afolder) out.push_back(&folder);
    // The cast gives the braced list a single element type. DESTINATION's address has the derived
    // pointer type, and a mixed list would not compile.
    for (StringParameter* p : {&AIG_VERSION, &DBASE_VERSION, &AIRPORTS_VERSION, &LIV_SCAN_VERSION, &ADDONS_SCAN_VERSION,
                               static_cast<StringParameter*>(&DESTINATION)})
        out.push_back(p);
    return out;
}

// Check boxes come here too, through their base class, so they need no overload of their own.
void lf_reset(BoolParameter& p) { p.value.store(p.defaultValue); }

// T is deduced from the base class, so this one template serves the plain whole numbers, the combo
// boxes and the float setting MAX_FIT_FL.
template <typename T>
void lf_reset(IntParameter<T>& p) {
    p.value.store(p.defaultValue);
}

// A text's default can itself change during a run, so both it and the value are restored from
// builtInDefault. The lock spans both stores, so a thread reading the pair under settingsMutex
// never meets a new default beside an old value. Edit fields and the callsign combo box also
// arrive here.
void lf_reset(StringParameter& p) {
    std::lock_guard lock(settingsMutex);
    p.defaultValue.store(p.builtInDefault);
    p.value.store(p.builtInDefault);
}

}  // namespace

const std::vector<StringParameter*> g_stringParameters = lf_storedTexts();

// DESTINATION is an edit field as well but already sits in g_stringParameters; entering it here
// too would store it twice.
const std::vector<StringEditParameter*> g_stringEditParameters{&BLOCK_CALLSIGN};

// The product is formed in 64 bits, where no 32-bit RANGE can overflow it. A RANGE of 100 gives
// 185200; anything above 1159548 is held at the 32-bit maximum.
std::int32_t RangeMetersValue::load() const {
    // Saturating, so a value written past RANGE's limits cannot overflow.
    const std::int64_t meters = std::int64_t{RANGE.value.load()} * 1852;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(meters, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// RANGE is already in nautical miles, so only the type changes, and a double represents each
// 32-bit integer exactly.
double RangeNmValue::load() const { return static_cast<double>(RANGE.value.load()); }

// Settings are reset one after another with no lock around the whole, so a thread reading
// meanwhile can see some defaults beside some old values.
void gf_resetSettings() {
    gf_resetParameterFile();
    for (auto* p : g_boolParameters) lf_reset(*p);
    for (auto* p : g_boolCheckParameters) lf_reset(*p);
    for (auto* p : g_intParameters) lf_reset(*p);
    for (auto* p : g_intComboParameters) lf_reset(*p);
    for (auto* p : g_stringParameters) lf_reset(*p);
    for (auto* p : g_stringEditParameters) lf_reset(*p);
    // These four are in none of the six lists and must be named one by one. Another setting that
    // is not stored needs its own line here, or it would keep its value through a reset.
    lf_reset(MAX_FIT_FL);
    lf_reset(parking_percentage);
    lf_reset(ALL_INSTALL_PATH);
    lf_reset(CALLSIGN_2_OBJECTID);
}
