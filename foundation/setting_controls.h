// Filling the settings' combo boxes and showing text settings in their controls. These go
// through the window thread, so they are never called while settingsMutex is held.
#pragma once

// Refills the CALLSIGN_2_OBJECTID combo box from its shared list of callsigns and selects the
// first entry that begins with the setting's text, once the control exists.
void gf_fillCallsignCombo();
