// The callsign list of the window.
#include "traffic/callsign_list.h"

#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "platform/ui/window_layer.h"

#include <mutex>
#include <string>
#include <vector>

void gf_clearCallsignList() {
    StringListComboParameter& setting = settings::CALLSIGN_2_OBJECTID;
    {
        std::lock_guard lock(settingsMutex);
        *setting.texts = std::vector<std::string>{std::string()};
    }
    setting.value = std::string();
    gf_fillCallsignCombo();
    ui::gf_enableControl(setting.window, false);
    ui::gf_enableControl(settings::blockButton.window, false);
}
