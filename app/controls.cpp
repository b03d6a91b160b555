// The window's controls of the settings.
#include "app/controls.h"

// The parking controls are created with the window's controls; until then there is nothing
// to disable.
void gf_disableParkingControls() {}
