// The main window: its place from "parameters.xml" kept on a monitor, the end of the program
// saving the real place, the close button, and the program's own messages.
#include "app/main_window.h"

#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_messages.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using app_testing::AppTest;
using app_testing::storedValue;
using namespace settings;
using ::testing::Contains;
using ::testing::HasSubstr;

// Each test first prepares the settings file or leaves it absent, then calls gf_initInstance,
// which creates the window through the inherited window_. The checks then read what window_
// recorded, the settings in memory and what storedValue finds saved.
class MainWindowTest : public AppTest {
protected:
    // A derived destructor runs before those of its base, so the handles are forgotten while the
    // inherited window_ still exists, and the next test does not start with handles from this one.
    ~MainWindowTest() override { gf_forgetControlHandles(); }

    void writeParameters(const std::string& body) { testing_support::writeFile(gf_parametersPath(), body); }
    static std::string positionFile(int x, int y) {
        return "<?xml version=\"1.0\"?>\n<root><parameters>\n<parameter name=\"MAIN_WINDOW_X\" value=\"" +
               std::to_string(x) + "\"/>\n<parameter name=\"MAIN_WINDOW_Y\" value=\"" + std::to_string(y) +
               "\"/>\n</parameters></root>\n";
    }
    // Empty until a window has been created, so gf_initInstance must have succeeded before a test
    // reads through it.
    std::optional<ui::WindowLayout> created() { return window_.createdWindow(); }
};

TEST_F(MainWindowTest, OpensAtTheStoredPlaceWithItsFixedSize) {
    writeParameters(positionFile(120, 64));
    ASSERT_TRUE(gf_initInstance(productTitle));
    ASSERT_TRUE(created());
    EXPECT_EQ(created()->x, 120);
    EXPECT_EQ(created()->y, 64);
    // The file gives only the corner; the width and height come from the program.
    EXPECT_EQ(created()->width, 880);
    EXPECT_EQ(created()->height, 516);
    EXPECT_EQ(created()->title, L"Tarnwick_P3D");
    EXPECT_TRUE(window_.shown());
    EXPECT_EQ(window_.controls().size(), 39u);  // made on WM_CREATE
}

TEST_F(MainWindowTest, APlaceAtTheLimitOfItsRangeIsReplacedAndSaved) {
    // Both numbers lie exactly on a limit, and a limit already counts as out of range, so neither
    // is used.
    writeParameters(positionFile(-30000, 30000));
    ASSERT_TRUE(gf_initInstance(productTitle));
    // The fallbacks 400 and 20; before the window exists its corner alone is kept 48 pixels in.
    EXPECT_EQ(created()->x, 400);
    EXPECT_EQ(created()->y, 48);
    // The corrected place is saved, not the bare fallback: x stays 400 because it is already more
    // than 48, while y goes from 20 to 48.
    EXPECT_EQ(storedValue("MAIN_WINDOW_X"), "400");
    EXPECT_EQ(storedValue("MAIN_WINDOW_Y"), "48");
}

TEST_F(MainWindowTest, AFileThatDoesNotParseIsSetAsideAndTheDefaultsKept) {
    // The text stops inside the parameter tag. The 7 can still be read by eye, but x must come out
    // as 400: nothing is taken from a file that fails to parse.
    writeParameters("<root><parameters><parameter name=\"MAIN_WINDOW_X\" value=\"7\"");
    ASSERT_TRUE(gf_initInstance(productTitle));
    EXPECT_EQ(created()->x, 400);
    const std::filesystem::path path = gf_parametersPath();
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::filesystem::path copy = path.parent_path() / "parameters0.xml";
    // The copy keeps the old content, so the values can still be recovered after the original is
    // removed.
    EXPECT_THAT(testing_support::readFile(copy), HasSubstr("value=\"7\""));
    EXPECT_THAT(logLines(), Contains(HasSubstr("==> " + path.string() + " failed to load (")));
    EXPECT_THAT(logLines(), Contains(HasSubstr("). Saved as 0.xml and removed.")));
}

TEST_F(MainWindowTest, AWindowMostlyOffTheMonitorIsBroughtBackAndSaved) {
    window_.setWorkArea(ui::Rect{0, 0, 1920, 1040});
    ASSERT_TRUE(gf_initInstance(productTitle));
    // Only 10 pixels of the window on the monitor, at its right and bottom edges.
    MAIN_WINDOW_X.value = 1910;
    // Both values are changed after the window has been made, so only the call below can correct
    // them.
    MAIN_WINDOW_Y.value = -506;
    gf_keepWindowOnMonitor(400, 20);
    // At the right edge the left side may be at most 1920 - 48 = 1872, which leaves 48 columns
    // visible.
    EXPECT_EQ(MAIN_WINDOW_X.value.load(), 1920 - 48);
    // Above the monitor the limit comes from the window's height: with the top at 48 - 516 = -468,
    // its lowest 48 rows remain visible.
    EXPECT_EQ(MAIN_WINDOW_Y.value.load(), 48 - 516);
    // Both corrections arrive in a single move.
    EXPECT_EQ(window_.moves(), (std::vector<ui::Point>{{1872, -468}}));
    EXPECT_EQ(storedValue("MAIN_WINDOW_X"), "1872");
    EXPECT_EQ(storedValue("MAIN_WINDOW_Y"), "-468");
}

TEST_F(MainWindowTest, AWindowOnTheMonitorStaysWhereItIs) {
    ASSERT_TRUE(gf_initInstance(productTitle));
    gf_keepWindowOnMonitor(400, 20);
    EXPECT_TRUE(window_.moves().empty());
    // Nothing is stored when nothing had to be corrected, so an untouched default place leaves no
    // entry in the file.
    EXPECT_EQ(storedValue("MAIN_WINDOW_X"), std::nullopt);
}

TEST_F(MainWindowTest, TheEndOfTheProgramSavesTheRestoredPlaceOfAMinimisedWindow) {
    ASSERT_TRUE(gf_initInstance(productTitle));
    // The rectangle holds left, top, right and bottom: 1113 - 233 = 880 and 660 - 144 = 516, the
    // window's usual size. Its corner is what must be saved, although the window is minimised.
    window_.setPlacement(ui::WindowPlacement{ui::Rect{233, 144, 1113, 660}, true});
    programExitCode.store(0);
    // Posting only queues the message. The place is saved while the loop below handles it, so the
    // stored values can be checked only after the loop has returned.
    ui::gf_postMessage(ui::gf_mainWindow(), WM_APP_END_PROGRAM);
    EXPECT_EQ(ui::gf_runMessageLoop(), 0);
    EXPECT_EQ(storedValue("MAIN_WINDOW_X"), "233");
    EXPECT_EQ(storedValue("MAIN_WINDOW_Y"), "144");
}

TEST_F(MainWindowTest, TheEndOfTheProgramEndsTheLoopWithTheProgramsExitCode) {
    ASSERT_TRUE(gf_initInstance(productTitle));
    // A value other than 0 shows that the loop returns the program's own code and not a fixed
    // success.
    programExitCode.store(1);
    ui::gf_postMessage(ui::gf_mainWindow(), WM_APP_END_PROGRAM);
    EXPECT_EQ(ui::gf_runMessageLoop(), 1);
}

TEST_F(MainWindowTest, TheCloseButtonAsksTheRunToEndAndKeepsTheWindow) {
    ASSERT_TRUE(gf_initInstance(productTitle));
    // The procedure is called directly and no loop runs, so the checks see only what the close
    // request itself does: set the flags, record the reason and show the notice.
    gf_wndProc(ui::gf_mainWindow(), ui::WM_CLOSE, 0, 0);
    EXPECT_EQ(gf_messageLineCopy().notice, "Close window button clicked, closing Tarnwick_P3D ...");
    EXPECT_THAT(logLines(), Not(Contains(HasSubstr("Close window button clicked"))));
    EXPECT_TRUE(programClosing.load());
    EXPECT_TRUE(stopRequest.stop.load());
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::userClosedSim);
    EXPECT_EQ(window_.pendingPosts(), 1u);  // only the message line's repaint; no end yet
}

TEST_F(MainWindowTest, TheMessageLineIsRepaintedAlone) {
    ASSERT_TRUE(gf_initInstance(productTitle));
    gf_wndProc(ui::gf_mainWindow(), WM_APP_MESSAGE_LINE, 0, 0);
    // Creating the window may have recorded invalidations too, so only the last one is compared.
    // It is a strip 477 - 448 = 29 pixels high.
    EXPECT_EQ(window_.invalidations().back(), (ui::Invalidation{ui::Rect{0, 448, 881, 477}, false}));
}

TEST_F(MainWindowTest, EditFieldsAndCheckBoxesAreDrawnOnTheBandsLightBlue) {
    ASSERT_TRUE(gf_initInstance(productTitle));
    ui::ControlColours colours;
    // The first message parameter carries the address of colours, and the procedure writes its
    // answer there, so the object must outlive the call.
    EXPECT_EQ(gf_wndProc(ui::gf_mainWindow(), ui::WM_CTLCOLOREDIT, reinterpret_cast<std::uintptr_t>(&colours), 0), 1);
    // The byte order is blue, green, red: FF blue, CC green and 99 red give a light blue.
    EXPECT_EQ(colours.textBackground, 0xFFCC99u);
    EXPECT_TRUE(colours.opaque);
}

}  // namespace
