// Every setting of the program as one process-wide object, the six lists that decide which of them
// "parameters.xml" stores and in which order, the range derived from RANGE, and the reset to defaults.
#pragma once

#include "foundation/settings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace settings {

// Switches (list 1, then the check boxes of list 2).
extern BoolParameter RANDOM;
extern BoolCheckParameter ALWAYS_ON_TOP;
extern BoolCheckParameter NAV_LIGHTS_WHILE_PARKED;
extern BoolCheckParameter AEROWINX;
extern BoolCheckParameter GUID_CHANGES;
extern BoolCheckParameter SCAN_LIVERIES;
extern BoolCheckParameter LIG_PRIORITIZE;
extern BoolCheckParameter SCAN_AIRPORTS;
extern BoolCheckParameter LIGHT_AIRCRAFT;
extern BoolCheckParameter HELICOPTERS;
extern BoolCheckParameter HIGH_PERF_AIRCRAFT;
extern BoolCheckParameter AUTO_RANGE;
extern BoolCheckParameter AIRBORNE_ONLY;
extern BoolCheckParameter COLLISION_USER_GND;
extern BoolCheckParameter COLLISION_USER_AIR;
extern BoolCheckParameter COLLISION_LIVE_PARKED_GND;
extern BoolCheckParameter STRAIGHT_PBS_ONLY;
extern BoolCheckParameter INITIAL_LOAD_ONLY;
extern BoolCheckParameter WEEK;
extern BoolCheckParameter PARK_SOFT;

// Whole numbers without a control (list 3). The main window keeps its position in the first two.
extern IntParameter<std::int32_t> MAIN_WINDOW_X;
extern IntParameter<std::int32_t> MAIN_WINDOW_Y;
extern IntParameter<std::int32_t> LAST_EPOCH_TIME;  // key "LAST_EPOCH_TIME:"
extern IntParameter<std::int32_t> CUSTOM_PARKING_PERCENTAGE;
extern IntParameter<std::int32_t> HOLDING_THRESHOLD_METERS;
extern IntParameter<std::int32_t> MAX_HOLDING_MINUTES;
extern IntParameter<std::int32_t> MAX_FIT;
extern IntParameter<std::int32_t> P3D_VERSION;

// Whole numbers chosen in a combo box (list 4).
extern IntComboParameter MATCHING_DEPTH;
extern IntComboParameter RANGE;
extern IntComboParameter AR_ABOVE_HEIGHT;
extern IntComboParameter MAX_PARK_SEL;
extern IntComboParameter MAX_LIVE_SEL;
extern IntComboParameter AIRP_RANGE;
extern IntComboParameter AIRP_HEIGHT;

// Texts (list 5; BLOCK_CALLSIGN alone in list 6).
extern StringParameter PROGRAM_VERSION;
extern StringParameter SIM_INSTALL_PATH;
extern StringParameter PORT_NUMBER;
extern std::array<StringParameter, 10> lfolder;  // keys "lfolder0" to "lfolder9"
extern std::array<StringParameter, 10> afolder;  // keys "afolder0" to "afolder9"
extern StringParameter AIG_VERSION;
extern StringParameter DBASE_VERSION;
extern StringParameter AIRPORTS_VERSION;
extern StringParameter LIV_SCAN_VERSION;
extern StringParameter ADDONS_SCAN_VERSION;
extern StringEditParameter DESTINATION;
extern StringEditParameter BLOCK_CALLSIGN;

// Shown in the window but never stored in "parameters.xml".
extern FloatComboParameter MAX_FIT_FL;        // hours
extern IntComboParameter parking_percentage;  // kept per airport in the learned files
extern StringEditParameter ALL_INSTALL_PATH;
extern StringListComboParameter CALLSIGN_2_OBJECTID;  // offers the callsigns of the live aircraft

}  // namespace settings

// The six stored lists, read and written in this order. Fixed once the process runs.
extern const std::vector<BoolParameter*> g_boolParameters;
extern const std::vector<BoolCheckParameter*> g_boolCheckParameters;
extern const std::vector<IntParameter<std::int32_t>*> g_intParameters;
extern const std::vector<IntComboParameter*> g_intComboParameters;
extern const std::vector<StringParameter*> g_stringParameters;  // DESTINATION is an edit field here
extern const std::vector<StringEditParameter*> g_stringEditParameters;

// The range follows RANGE on every read, so nothing that sets RANGE (the window, the parameter
// file, a park airport's file) can leave it behind.
struct RangeMetersValue {
    std::int32_t load() const;
    operator std::int32_t() const { return load(); }
};
struct RangeNmValue {
    double load() const;
    operator double() const { return load(); }
};
inline constexpr RangeMetersValue rangeMeters{};  // RANGE times 1852
inline constexpr RangeNmValue rangeNm{};          // RANGE in nautical miles

// Puts every setting back to its built-in default (PROGRAM_VERSION's default included) and forgets
// a save owed to "parameters.xml". Control handles stay. Settings persist across restarts of a
// run, so this is for tests and a fresh start.
void gf_resetSettings();
