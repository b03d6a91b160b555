// The per-airport settings of the park airport.
#include "airportparking/park_settings.h"

#include "aircraftdata/airport_table.h"
#include "airportparking/park_file_hooks.h"
#include "foundation/log.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/xml_helpers.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>

using namespace settings;

namespace {

// Moves the eight per-airport settings between the user's own values, a learned file and computed
// defaults. gf_keepUserParkSettings copies the live values into UserParkSettings, and
// gf_restoreUserParkSettings later compares against that copy, so keeping has to come before
// taking. The two taking functions change values and controls without saving; only the restore
// writes to the parameter file. Each change is shown through the helper that fits the setting, and
// some switches also decide which other controls can be used.
constexpr std::int32_t noLearnedFileParkingPercentage = 30;
constexpr std::int32_t widestMaxFit = 47;  // 24 hours

template <typename T>
void lf_logTaken(std::string_view key, const T& value) {
    gf_logIndented(fmt::format("{:24}: {}", key, value));
}

// A control whose window is null is skipped, so callers need not check for one.
void lf_enable(const ParameterControl& control, bool enabled) {
    if (control.window != nullptr) ui::gf_enableControl(control.window, enabled);
}

void lf_setSwitch(BoolCheckParameter& setting, bool value) {
    setting.value = value;
    gf_showCheck(setting);
}

// "Now" is for refreshing the static parking, which INITIAL_LOAD_ONLY switches off.
void lf_showInitialLoadOnly() {
    gf_showCheck(INITIAL_LOAD_ONLY);
    // Switching the setting off does not simply enable the button: the hook gives it back its own
    // state, and without a hook it is left as it is.
    if (INITIAL_LOAD_ONLY.value.load())
        lf_enable(nowButton, false);
    else if (gf_parkFileHooks().restoreNowButton)
        gf_parkFileHooks().restoreNowButton();
}

void lf_showAutoRange() {
    gf_showCheck(AUTO_RANGE);
    const bool on = AUTO_RANGE.value.load();
    // Exactly one of the two is usable: RANGE while the automatic is off, AR_ABOVE_HEIGHT while it
    // is on.
    lf_enable(RANGE, !on);
    lf_enable(AR_ABOVE_HEIGHT, on);
}

std::int32_t lf_standsListed(const FixedCode<4>& icao) {
    const auto& airports = gf_airportTable().airports;
    // A binary search, so the airport table must be sorted by icao. It yields the first entry not
    // below the code, which may be another airport or the end; both count as 0 stands.
    const auto it =
        std::lower_bound(airports.begin(), airports.end(), icao,
                         [](const Airport& airport, const FixedCode<4>& code) { return airport.icao < code; });
    return it != airports.end() && it->icao == icao ? it->stands : 0;
}

// Restores one switch: saved, then shown.
void lf_restoreSwitch(BoolCheckParameter& setting, bool saved) {
    // A switch that already has the saved value is neither written to the parameter file nor
    // redrawn.
    if (setting.value.load() == saved) return;
    setting.value = saved;
    setting.save();
    gf_showCheck(setting);
}

}  // namespace

ParkSettingValues gf_currentParkSettings() {
    // The values follow the field order of ParkSettingValues. Two swapped numbers would still
    // compile and later be restored into the wrong setting.
    return {MAX_LIVE_SEL.value, MAX_FIT.value,           RANGE.value,     parking_percentage.value,
            AUTO_RANGE.value,   INITIAL_LOAD_ONLY.value, PARK_SOFT.value, WEEK.value};
}

void gf_keepUserParkSettings() { UserParkSettings = gf_currentParkSettings(); }

void gf_restoreUserParkSettings() {
    const ParkSettingValues& saved = UserParkSettings;
    if (MAX_LIVE_SEL.value.load() != saved.maxLiveSel) {
        MAX_LIVE_SEL.value = gf_clamp(MAX_LIVE_SEL, saved.maxLiveSel);
        MAX_LIVE_SEL.save();
        gf_showChoice(MAX_LIVE_SEL);
    }
    if (MAX_FIT.value.load() != saved.maxFit) {
        MAX_FIT.value = gf_clamp(MAX_FIT, saved.maxFit);
        MAX_FIT.save();
        gf_selectMaxFit();
    }
    if (RANGE.value.load() != saved.range) {
        RANGE.value = gf_clamp(RANGE, saved.range);
        RANGE.save();
        gf_setRange(saved.range);
    }
    if (parking_percentage.value.load() != saved.parkingPercentage) {
        parking_percentage.value = gf_clamp(parking_percentage, saved.parkingPercentage);
        parking_percentage.save();
        gf_showChoice(parking_percentage);
    }
    if (AUTO_RANGE.value.load() != saved.autoRange) {
        AUTO_RANGE.value = saved.autoRange;
        AUTO_RANGE.save();
        // Besides the check mark this swaps which of the two range controls can be used, which
        // lf_restoreSwitch would not do.
        lf_showAutoRange();
    }
    lf_restoreSwitch(INITIAL_LOAD_ONLY, saved.initialLoadOnly);
    lf_restoreSwitch(PARK_SOFT, saved.parkSoft);
    lf_restoreSwitch(WEEK, saved.week);
}

void gf_takeLearnedParkSettings(const pugi::xml_node& document) {
    if (const auto v = gf_findIntParameter(document, "MAX_LIVE_SEL")) {
        MAX_LIVE_SEL.value = gf_clamp(MAX_LIVE_SEL, *v);
        gf_showChoice(MAX_LIVE_SEL);
        // Logged from the setting and not from the file, so the log shows the number after
        // clamping.
        lf_logTaken("MAX_LIVE_SEL", MAX_LIVE_SEL.value.load());
    }
    // Taken before AUTO_RANGE, so that the automatic's hook runs with the learned range already in
    // place.
    if (const auto v = gf_findIntParameter(document, "RANGE")) {
        gf_setRange(*v);
        lf_enable(RANGE, true);
        lf_logTaken("RANGE", RANGE.value.load());
    }
    if (const auto v = gf_findBoolParameter(document, "AUTO_RANGE")) {
        lf_setSwitch(AUTO_RANGE, *v);
        if (gf_parkFileHooks().applyAutoRange) gf_parkFileHooks().applyAutoRange();
        lf_logTaken("AUTO_RANGE", *v);
    }
    if (const auto v = gf_findIntParameter(document, "parking_percentage")) {
        parking_percentage.value = *v;
        lf_logTaken("parking_percentage", *v);
    } else {
        // The other settings keep their current value when the file lacks them; this one falls
        // back to the same 30 that most airports without a learned file get.
        parking_percentage.value = noLearnedFileParkingPercentage;
    }
    gf_showChoice(parking_percentage);
    if (const auto v = gf_findBoolParameter(document, "WEEK")) {
        lf_setSwitch(WEEK, *v);
        lf_logTaken("WEEK", *v);
    }
    if (const auto v = gf_findBoolParameter(document, "PARK_SOFT")) {
        lf_setSwitch(PARK_SOFT, *v);
        lf_logTaken("PARK_SOFT", *v);
    }
    if (const auto v = gf_findIntParameter(document, "MAX_FIT")) {
        MAX_FIT.value = gf_clamp(MAX_FIT, *v);
        gf_selectMaxFit();
        gf_logIndented(fmt::format("{:24}: {} (max number of half hours, is {:.1F} hrs decimal)", "MAX_FIT",
                                   MAX_FIT.value.load(), MAX_FIT_FL.value.load()));
    }
    if (const auto v = gf_findBoolParameter(document, "INITIAL_LOAD_ONLY")) {
        // Set directly instead of through lf_setSwitch, because the call below shows the check
        // mark and also updates the "Now" button.
        INITIAL_LOAD_ONLY.value = *v;
        lf_showInitialLoadOnly();
        lf_logTaken("INITIAL_LOAD_ONLY", *v);
    }
}

void gf_takeDefaultParkSettings(const QualityFactors& factors, const FixedCode<4>& icao) {
    // Hardly any real but some soft knowledge, such as 1/20, turns both switches on and opens the
    // fit to 47; real above 45, such as 60, turns both off. Anything else, such as 20/10, 2/0 or
    // -1/-1, leaves the current choices alone.
    if (factors.real <= 2 && factors.soft > 0) {
        lf_setSwitch(PARK_SOFT, true);
        lf_setSwitch(WEEK, true);
        // MAX_FIT is what the plan uses; MAX_FIT_FL only shows it.
        MAX_FIT.value = widestMaxFit;
        gf_selectMaxFit();
    } else if (factors.real > 45) {
        lf_setSwitch(PARK_SOFT, false);
        lf_setSwitch(WEEK, false);
    }
    const std::int32_t stands = lf_standsListed(icao);
    // One stand gives 100 percent and two give 50. Three or more give 30, and so does an airport
    // missing from the table, which counts as 0 stands.
    const std::int32_t percentage = stands == 1 ? 100 : stands == 2 ? 50 : noLearnedFileParkingPercentage;
    parking_percentage.value = percentage;
    gf_logIndented(fmt::format("{:24}: {}%", "parking_percentage", percentage));
    gf_showChoice(parking_percentage);
    lf_enable(parking_percentage, true);
}
