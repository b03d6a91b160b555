// Showing a setting's value in its control: the text, the repaint of the controls band, and what
// a missing window or control leads to.
#include "foundation/setting_controls.h"

#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "platform/ui/recording_window.h"
#include "support/scratch_folder.h"

#include <gmock/gmock.h>

#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the refresh functions against a recording window and checks three results: the control's
// text, the repaint requests and the log. Settings are reset around a test because the tests store
// their own values in global settings. The log opens with folder_ before the constructor body
// runs, and closes after the destructor body, so both resets happen while it is open. A test reads
// logBody after its refresh calls, since reading closes the log.
class SettingControlsTest : public ::testing::Test {
protected:
    SettingControlsTest() { gf_resetSettings(); }
    ~SettingControlsTest() override { gf_resetSettings(); }

    ScratchFolder folder_;
    ui::RecordingWindow window_;
};

TEST_F(SettingControlsTest, ValuesShowAsTextAndRepaintTheControlsBand) {
    window_.install();
    window_.addControl(settings::RANGE.controlId, ui::ControlKind::comboBox);
    window_.addControl(settings::BLOCK_CALLSIGN.controlId, ui::ControlKind::editField);
    settings::RANGE.value.store(42);
    // The bytes C3 A9 are the UTF-8 form of one character, so the control must show a single wide
    // character for the two bytes.
    settings::BLOCK_CALLSIGN.value.store("KLM\xc3\xa9");

    gf_refreshIntControl(settings::RANGE);
    gf_refreshEditControl(settings::BLOCK_CALLSIGN);

    EXPECT_EQ(window_.state(settings::RANGE.controlId)->text, L"42");
    EXPECT_EQ(window_.state(settings::BLOCK_CALLSIGN.controlId)->text, L"KLM\u00e9");
    // Two refreshes give two requests in call order; they are not merged even though they name the
    // same band.
    EXPECT_THAT(window_.invalidations(),
                ElementsAre(ui::Invalidation{controlsBand, false}, ui::Invalidation{controlsBand, false}));
    EXPECT_EQ(folder_.logBody(), "");
}

TEST_F(SettingControlsTest, AMissingControlIsLoggedAndNothingIsRepainted) {
    window_.install();
    // The window is installed but has no controls, so the lookup by ID is what fails.
    gf_refreshIntControl(settings::RANGE);
    EXPECT_THAT(folder_.logBody(), HasSubstr("GetDlgItem failed for ID " + std::to_string(settings::RANGE.controlId)));
    EXPECT_TRUE(window_.invalidations().empty());
}

TEST_F(SettingControlsTest, ATextThatDoesNotConvertIsLoggedAndLeavesTheControl) {
    window_.install();
    window_.addControl(settings::BLOCK_CALLSIGN.controlId, ui::ControlKind::editField);
    // The byte FF cannot occur in valid UTF-8, so the conversion fails although the control
    // exists. Its text stays empty and no repaint is requested.
    settings::BLOCK_CALLSIGN.value.store("KL\xff");
    gf_refreshEditControl(settings::BLOCK_CALLSIGN);
    EXPECT_THAT(folder_.logBody(), HasSubstr("utf8_to_wide failed for 'KL\xff'"));
    EXPECT_EQ(window_.state(settings::BLOCK_CALLSIGN.controlId)->text, L"");
    EXPECT_TRUE(window_.invalidations().empty());
}

TEST_F(SettingControlsTest, WithoutAWindowNothingHappens) {
    // No install call was made. Unlike a missing control, a missing window is an ordinary state
    // and leaves no line in the log.
    gf_refreshIntControl(settings::RANGE);
    gf_refreshEditControl(settings::BLOCK_CALLSIGN);
    EXPECT_EQ(folder_.logBody(), "");
}

}  // namespace
