// The choice list of the CALLSIGN_2_OBJECTID combo box: the callsigns of the live aircraft in
// the simulator, and its "Block" button.
#pragma once

// One empty entry, shown; the combo box and "Block" disabled.
void gf_clearCallsignList();
// The sorted callsigns of the active live aircraft that are not parked, the first shown; the
// combo box enabled when there are any, "Block" too unless a callsign is blocked already.
// Whether the list is not empty.
bool gf_fillCallsignList();
