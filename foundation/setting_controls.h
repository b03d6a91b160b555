// Filling the settings' combo boxes and showing settings' values in their controls. These go
// through the window thread, so they are never called while settingsMutex is held; without the
// control (no window yet) only the value changes.
#pragma once

#include "foundation/settings.h"

#include <atomic>
#include <cstdint>

// Refills the CALLSIGN_2_OBJECTID combo box from its shared list of callsigns and selects the
// first entry that begins with the setting's text, once the control exists.
void gf_fillCallsignCombo();

// The check box shows the switch's value.
void gf_showCheck(const BoolCheckParameter& setting);
// The combo box selects the value's entry; a value that is no choice leaves the selection.
void gf_showChoice(const IntComboParameter& setting);
void gf_showChoice(const FloatComboParameter& setting);

// RANGE := the range clamped to its first and last choice, its entry selected; the range in
// nautical miles and metres follow RANGE.
void gf_setRange(std::int32_t range);

// Hours of a MAX_FIT index (half hours): 0.5 for 0 and less, 1.0 to 5.0 in half hours for 1 to
// 9, then 6, 7, 8, 9, 10, 11, 12, 15, 18, 21 and 24 for 10 and more.
float gf_maxFit2Hours(std::int32_t index);
// MAX_FIT_FL := the hours of MAX_FIT, its entry selected.
void gf_selectMaxFit();

// Show the setting's value (a combo setting's number as decimal text, an edit setting's text) in
// the control with its id and repaint the controls band. Nothing while there is no main window;
// a missing control or a text that does not convert is logged.
void gf_refreshIntControl(const IntComboParameter& setting);
void gf_refreshEditControl(const StringEditParameter& setting);

// Enables or disables the setting's or button's control, once it exists.
void gf_enableControlOf(const ParameterControl& control, bool enabled);

// Whether "Now" may be enabled: set by the controls' states of a run and by both parking-control
// operations, read when INITIAL_LOAD_ONLY is switched off.
inline std::atomic<bool> nowButtonEnabled{false};

// A static-parking calculation starts: calculatingParking set, the parking percentage, maximum
// fit, both maximum combo boxes, WEEK, PARK_SOFT, "Flush static", "Now" and "Re-read" disabled.
void gf_disableParkingControls();
// The calculation ended: calculatingParking cleared, the minutes to the next refresh shown as 20,
// the same controls enabled again ("Now" only while INITIAL_LOAD_ONLY is off).
void gf_enableParkingControls();
