// The scans reach the run control, the message line and the window through the shell's hooks.
#include "app/scan_shell_hooks.h"

#include "aircraftdata/scan_shell.h"
#include "app/main_window.h"
#include "app/meta_sim_number.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

namespace {

// Checks that the scans' gf_scan calls act on the app's own state once gf_installScanShellHooks()
// has run. The constructor installs the hooks before each test body. The destructor undoes them
// and puts back the livery count and the sim number, which are globals and would otherwise carry
// over into the next test.
class ScanShellHooks : public app_testing::AppTest {
protected:
    ScanShellHooks() { gf_installScanShellHooks(); }
    ~ScanShellHooks() override {
        gf_resetScanShell();
        mainWindow.liveryCount.store(0);
        gf_resetMetaSimNumber();
    }
};

TEST_F(ScanShellHooks, AStopOrTheClosingStopsAScan) {
    EXPECT_FALSE(gf_scanStopping());
    programClosing.store(true);
    EXPECT_TRUE(gf_scanStopping());
    // Cleared first, so that the last check rests on the stop request alone.
    programClosing.store(false);
    gf_requestStop(exit_reason::userClosedSim, 0);
    EXPECT_TRUE(gf_scanStopping());
}

TEST_F(ScanShellHooks, NoticesCountAndSimNumberReachTheShell) {
    gf_scanNotice("Scanning for liveries ...");
    EXPECT_EQ(gf_messageLineCopy().notice, "Scanning for liveries ...");
    gf_scanClearNotice();
    EXPECT_EQ(gf_messageLineCopy().notice, "");
    gf_scanSetLiveryCount(0);
    mainWindow.liveryCount.store(5);
    // The 5 gives this call something to change; a count already at 0 would pass even if the hook
    // did nothing.
    gf_scanSetLiveryCount(0);
    EXPECT_EQ(mainWindow.liveryCount.load(), 0);
    EXPECT_FALSE(window_.invalidations().empty());
    metaSimNumber.store(3);
    EXPECT_EQ(gf_scanMetaSimNumber(), 3);
}

}  // namespace
