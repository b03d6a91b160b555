// Filling the settings' combo boxes and showing settings' values in their controls. These go
// through the window thread, so they are never called while settingsMutex is held.
#pragma once

#include "foundation/settings.h"

// Refills the CALLSIGN_2_OBJECTID combo box from its shared list of callsigns and selects the
// first entry that begins with the setting's text, once the control exists.
void gf_fillCallsignCombo();

// Show the setting's value (a combo setting's number as decimal text, an edit setting's text) in
// the control with its id and repaint the controls band. Nothing while there is no main window;
// a missing control or a text that does not convert is logged.
void gf_refreshIntControl(const IntComboParameter& setting);
void gf_refreshEditControl(const StringEditParameter& setting);

// Greys out the static-parking controls while a parking calculation is pending.
void gf_disableParkingControls();
