// The main window.
#include "app/main_window.h"

// The lamps and the RealTraffic mark are the window's only displayed state so far; a new run
// must not show the old run's link as connected before RealTraffic has come back.
void gf_resetWindowDisplay() {
    mainWindow.trafficReaderLamp.store(lampStopped);
    mainWindow.qnhReaderLamp.store(lampStopped);
    mainWindow.realTrafficConnected.store(false);
    mainWindow.qnhShown.store(0);
}
