// The main window's controls for the settings: showing a setting's value in its control.
#pragma once

#include "foundation/settings.h"

// Show the setting's value (a combo setting's number as decimal text, an edit setting's text) in
// the control with its id. They wait for the window thread: never call them holding settingsMutex.
void gf_refreshIntControl(const IntComboParameter& setting);
void gf_refreshEditControl(const StringEditParameter& setting);

// Greys out the static-parking controls while a parking calculation is pending.
void gf_disableParkingControls();
