// The choice list of the CALLSIGN_2_OBJECTID combo box: the callsigns of the live aircraft in
// the simulator, and its "Block" button.
#pragma once

// One empty entry, shown; the combo box and "Block" disabled.
void gf_clearCallsignList();
