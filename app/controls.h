// The window's controls of the settings: enabling and disabling groups of them.
#pragma once

// Greys out the static-parking controls while a parking calculation is pending.
void gf_disableParkingControls();
