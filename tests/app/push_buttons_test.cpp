// The push buttons: each click does its one thing, asks the worker where the traffic is
// concerned, and sets the buttons that follow from it.
#include "app/push_buttons.h"

#include "airportparking/park_file_state.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/worker_requests.h"
#include "platform/shell/recording_message_boxes.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

namespace {

using app_testing::storedValue;
using app_testing::WindowTest;
using namespace settings;
using ::testing::Contains;

// Clicks are sent to the buttons of a test window, and the tests then read what the click left
// behind: stored settings, the notice, request flags and the enabled state of the controls. Work
// on the traffic is not done in the click; the button raises an atomic flag for the worker and
// disables what must wait for it. No worker runs in these tests, so a raised flag stays raised and
// can be checked.
class PushButtonsTest : public WindowTest {};

TEST_F(PushButtonsTest, UnblockFreesTheBlockedCallsign) {
    // A blocked callsign and a different selected one, so that the notice shows which was freed
    // and the block button has something to offer next.
    BLOCK_CALLSIGN.setAndSave("KLM1234");
    CALLSIGN_2_OBJECTID.value = std::string("DLH4AB");
    click(unblockButton);
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "");
    EXPECT_EQ(notice(), "no more blocking of live aircraft 'KLM1234'");
    EXPECT_TRUE(blockedCallsignChanged.load());
    EXPECT_TRUE(enabled(blockButton));  // a callsign is selected in the list
    EXPECT_FALSE(enabled(unblockButton));
}

TEST_F(PushButtonsTest, UnblockWithNothingBlockedOnlySaysSo) {
    // Nothing is blocked and nothing is selected, so the worker is not told of a change and the
    // block button stays disabled.
    click(unblockButton);
    EXPECT_EQ(notice(), "Nothing to block or unblock...");
    EXPECT_FALSE(blockedCallsignChanged.load());
    EXPECT_FALSE(enabled(blockButton));
}

TEST_F(PushButtonsTest, BlockTakesTheSelectedCallsignAndAsksTheWorkerToClearTheList) {
    *CALLSIGN_2_OBJECTID.texts = {"DLH4AB", "KLM1234"};
    CALLSIGN_2_OBJECTID.value = std::string("DLH4AB");
    // Enabled by hand, so that finding it disabled afterwards is the click's doing and not the
    // starting state.
    ui::gf_enableControl(blockButton.window, true);
    click(blockButton);
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "DLH4AB");
    EXPECT_EQ(fieldText(BLOCK_CALLSIGN), L"DLH4AB");
    EXPECT_TRUE(blockedCallsignChanged.load());
    EXPECT_TRUE(enabled(unblockButton));
    EXPECT_FALSE(enabled(blockButton));
    // The list is the worker's: it empties it at its next per-second pass.
    EXPECT_TRUE(callsignListClearRequest.load());
    EXPECT_EQ(*CALLSIGN_2_OBJECTID.texts, (std::vector<std::string>{"DLH4AB", "KLM1234"}));
}

TEST_F(PushButtonsTest, TheCallsignListIsAskedOfTheWorker) {
    ui::gf_enableControl(blockButton.window, true);
    click(callsignToObjectIdButton);
    EXPECT_TRUE(callsignListRequest.load());
    // The list is about to be filled anew, so there is no selection left to block until the user
    // picks one.
    EXPECT_FALSE(enabled(blockButton));
}

TEST_F(PushButtonsTest, ReReadIsAskedOfTheWorkerAndLocksTheDestinationUntilDone) {
    // Both controls are enabled first, as otherwise their being disabled at the end would prove
    // nothing.
    ui::gf_enableControl(rereadButton.window, true);
    ui::gf_enableControl(DESTINATION.window, true);
    click(rereadButton);
    EXPECT_TRUE(rereadRequest.load());
    EXPECT_FALSE(enabled(rereadButton));
    EXPECT_FALSE(enabled(DESTINATION));
}

TEST_F(PushButtonsTest, FlushStaticIsAskedOfTheWorker) {
    ui::gf_enableControl(flushStaticButton.window, true);
    click(flushStaticButton);
    EXPECT_TRUE(flushStaticRequest.load());
    EXPECT_EQ(notice(), "All static parked aircraft will be removed ...");
    EXPECT_FALSE(enabled(flushStaticButton));
}

TEST_F(PushButtonsTest, TbloZipWithoutTheFileWarnsInABox) {
    // Records the box in place of showing it, so the click returns without anybody to press OK.
    shell::RecordingMessageBoxes boxes;
    click(tbloZipButton);
    EXPECT_EQ(boxes.shown(), (std::vector<shell::ShownMessageBox>{
                                 {"Could not open File Explorer at tblo.zip.", "TRWK", shell::MessageIcon::warning}}));
}

TEST_F(PushButtonsTest, NowDoesNothingBeforeTheParkAirportsFileIsRead) {
    // ParkFileRead is still false here, and the button gives up without even a notice.
    click(nowButton);
    EXPECT_FALSE(staticRefreshRequest.load());
    EXPECT_EQ(notice(), "");
}

TEST_F(PushButtonsTest, NowAnnouncesTheRefreshAndRestartsItsMinutes) {
    ParkFileRead.store(true);
    // Any value other than 20 would do: the click has to restart the count, not let it run on from
    // 7.
    mainWindow.minutesToStaticRefresh.store(7);
    click(nowButton);
    EXPECT_TRUE(staticRefreshRequest.load());
    EXPECT_EQ(notice(), "Tarnwick_P3D will update static parking in 15 seconds ...");
    EXPECT_EQ(mainWindow.minutesToStaticRefresh.load(), 20);
    EXPECT_FALSE(enabled(flushStaticButton));  // the parking controls wait for the refresh
    // The flag is global and the test above relies on its being false, so it is put back. The
    // checks use EXPECT, which lets a failing test reach this line.
    ParkFileRead.store(false);
}

TEST_F(PushButtonsTest, NowWithInitialLoadOnlyOnlyClearsTheNotice) {
    ParkFileRead.store(true);
    // With this setting on there is no later refresh to ask for, even though the file has been
    // read.
    INITIAL_LOAD_ONLY.value = true;
    // An older notice is needed to tell clearing apart from leaving the line alone.
    gf_showNotice("an older notice");
    click(nowButton);
    EXPECT_FALSE(staticRefreshRequest.load());
    EXPECT_EQ(notice(), "");
    ParkFileRead.store(false);
}

}  // namespace
