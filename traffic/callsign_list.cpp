// The callsign list of the window.
#include "traffic/callsign_list.h"

#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "platform/ui/window_layer.h"
#include "traffic/traffic_lists.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Replaces the choices of the callsign combo box and then brings the window into line with them.
// Both public functions follow the same order: store the choices and the shown value, refill the
// combo box from the setting, then enable or disable the controls.
void lf_setChoices(std::vector<std::string> callsigns) {
    StringListComboParameter& setting = settings::CALLSIGN_2_OBJECTID;
    const std::string shown = callsigns.empty() ? std::string() : callsigns.front();
    {
        // The lock covers only the swap of the shared list; the shown text was copied beforehand
        // because the move empties the parameter.
        std::lock_guard lock(settingsMutex);
        *setting.texts = std::move(callsigns);
    }
    setting.value = shown;
}

}  // namespace

void gf_clearCallsignList() {
    lf_setChoices({std::string()});
    gf_fillCallsignCombo();
    ui::gf_enableControl(settings::CALLSIGN_2_OBJECTID.window, false);
    ui::gf_enableControl(settings::blockButton.window, false);
}

bool gf_fillCallsignList() {
    std::vector<std::string> callsigns;
    for (const LiveAircraft& ac : liveAircraftList)
        if (ac.simState == SimState::active && ac.flightState != FlightState::parked)
            callsigns.push_back(ac.identity.callsign);
    std::sort(callsigns.begin(), callsigns.end());
    // Taken before the vector is moved away, since its content can't be relied on afterwards.
    const bool any = !callsigns.empty();
    lf_setChoices(std::move(callsigns));
    gf_fillCallsignCombo();
    ui::gf_enableControl(settings::CALLSIGN_2_OBJECTID.window, any);
    // "Unblock" is enabled exactly while a callsign is blocked.
    if (any && settings::BLOCK_CALLSIGN.value.load().empty()) ui::gf_enableControl(settings::blockButton.window, true);
    return any;
}
