// What each push button does.
#include "app/push_buttons.h"

#include "airportparking/park_file_state.h"
#include "app/edit_fields.h"
#include "app/main_loop_state.h"
#include "app/static_refresh.h"
#include "foundation/explorer.h"
#include "foundation/folders.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_buttons.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "platform/shell/message_box.h"
#include "platform/ui/messages.h"

namespace {

using namespace settings;

// The block button is set after both branches, so it follows CALLSIGN_2_OBJECTID even when there
// was nothing to unblock.
void lf_unblock() {
    if (!BLOCK_CALLSIGN.value.load().empty())
        gf_unblockCallsign();
    else
        gf_showNotice("Nothing to block or unblock...");
    gf_enableControlOf(blockButton, !CALLSIGN_2_OBJECTID.value.load().empty());
}

// Files the request only; the block button goes grey at once, and within these handlers only
// lf_unblock can enable it again.
void lf_listCallsigns() {
    callsignListRequest.store(true);
    gf_enableControlOf(blockButton, false);
}

void lf_block() {
    // The setting is read at the click, before the clear request goes out.
    gf_blockSelectedCallsign(CALLSIGN_2_OBJECTID.value.load());
    // The list is the worker's; it empties it at its next per-second pass.
    callsignListClearRequest.store(true);
    gf_enableControlOf(blockButton, false);
}

// The DESTINATION field goes grey together with the button, so neither can be used again until
// something outside this handler enables them.
void lf_reread() {
    rereadRequest.store(true);
    gf_enableControlOf(rereadButton, false);
    gf_enableControlOf(DESTINATION, false);
}

void lf_flushStatic() {
    gf_showNotice("All static parked aircraft will be removed ...");
    flushStaticRequest.store(true);
    gf_enableControlOf(flushStaticButton, false);
}

void lf_openTbloFolder() {
    if (!gf_showInExplorer(gf_fixedPaths().tbloZip))
        shell::gf_showMessageBox("Could not open File Explorer at tblo.zip.", "TRWK", shell::MessageIcon::warning);
}

// Does nothing before the parking file has been read. With INITIAL_LOAD_ONLY set it just clears
// the notice; otherwise it announces the refresh under the current pass count and puts the
// window's countdown back to 20 minutes.
void lf_now() {
    if (!ParkFileRead.load()) return;
    if (INITIAL_LOAD_ONLY.value.load()) {
        gf_clearNotice();
        return;
    }
    gf_announceStaticRefresh(gf_perSecondPassCount());
    mainWindow.minutesToStaticRefresh.store(20);
    gf_repaintControlsBand();
}

}  // namespace

// The high word of wParam is the notification code, the low word the control's id. An id that
// matches no push button gives false, while a click whose handler finds nothing to do still gives
// true.
bool gf_handleButtons(ui::WindowHandle, std::uintptr_t wParam) {
    if (ui::gf_highWord(wParam) != ui::BN_CLICKED) return false;
    const ui::ControlId id = ui::gf_lowWord(wParam);
    if (id == unblockButton.controlId)
        lf_unblock();
    else if (id == callsignToObjectIdButton.controlId)
        lf_listCallsigns();
    else if (id == blockButton.controlId)
        lf_block();
    else if (id == rereadButton.controlId)
        lf_reread();
    else if (id == flushStaticButton.controlId)
        lf_flushStatic();
    else if (id == tbloZipButton.controlId)
        lf_openTbloFolder();
    else if (id == nowButton.controlId)
        lf_now();
    else
        return false;
    return true;
}
