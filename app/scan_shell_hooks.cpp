// The scans' view of the run control, the message line and the main window.
#include "app/scan_shell_hooks.h"

#include "aircraftdata/scan_shell.h"
#include "app/main_window.h"
#include "app/message_line.h"
#include "app/meta_sim_number.h"
#include "app/run_control.h"

void gf_installScanShellHooks() {
    gf_installScanShell(ScanShell{
        .stopping = [] { return stopRequest.stop.load() || programClosing.load(); },
        .showNotice = [](std::string_view text) { gf_showNotice(text); },
        .clearNotice = [] { gf_clearNotice(); },
        .setLiveryCount =
            [](std::int32_t count) {
                mainWindow.liveryCount.store(count);
                gf_repaintStatusBand();
            },
        .metaSimNumber = [] { return metaSimNumber.load(); },
    });
}
