// The combo boxes of the combo settings and of the callsign list, and the edit fields' refresh.
#include "foundation/setting_controls.h"

#include "app/controls.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/text_conversion.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <exception>
#include <mutex>
#include <string>
#include <vector>

void IntComboParameter::fillCombo() const {
    if (window == nullptr) return;
    ui::gf_comboReset(window);
    for (const std::int32_t choice : choices) ui::gf_comboAdd(window, utf8_to_wide(std::to_string(choice)));
    const auto index = gf_choiceIndex(*this, value.load());
    if (index) ui::gf_comboSelect(window, static_cast<int>(*index));
}

void StringEditParameter::refresh() const { gf_refreshEditControl(*this); }

void gf_fillCallsignCombo() {
    const StringListComboParameter& setting = settings::CALLSIGN_2_OBJECTID;
    if (setting.window == nullptr) return;
    // Copies taken first: the window calls below wait for the window thread.
    std::vector<std::string> callsigns;
    std::string prefix;
    {
        std::lock_guard lock(settingsMutex);
        callsigns = *setting.texts;
        prefix = setting.value.load();
    }
    ui::gf_comboReset(setting.window);
    for (const std::string& callsign : callsigns) {
        try {
            ui::gf_comboAdd(setting.window, utf8_to_wide(callsign));
        } catch (const std::exception& e) {
            gf_logError(fmt::format("utf8_to_wide failed for '{}': {}", callsign, e.what()));
        }
    }
    try {
        ui::gf_comboSelectPrefix(setting.window, utf8_to_wide(prefix));
    } catch (const std::exception& e) {
        gf_logError(fmt::format("utf8_to_wide failed for '{}': {}", prefix, e.what()));
    }
}
