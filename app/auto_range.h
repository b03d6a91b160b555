// The switch between the automatic range and the range the user chose.
#pragma once

// A change of AUTO_RANGE. On: the current RANGE is remembered as the user's choice. Off: the
// remembered range comes back and the notice is cleared. The RANGE combo box is enabled exactly
// while AUTO_RANGE is off.
void gf_applyAutoRange();

// Forgets the remembered range (tests and a fresh process state).
void gf_resetAutoRange();
