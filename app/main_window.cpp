// The main window.
#include "app/main_window.h"

// The window keeps no status texts, lamps or numbers of its own yet.
void gf_resetWindowDisplay() {}
