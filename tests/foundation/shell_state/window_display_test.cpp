// The window's displayed values: what a writer's repaint covers, and the reset between runs.
#include "foundation/shell_state/window_display.h"

#include "platform/ui/recording_window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Edges may coincide, so an area covers itself. One pixel missing on any side is enough to fail.
bool lf_covers(const ui::Rect& area, const ui::Rect& shown) {
    return area.left <= shown.left && area.top <= shown.top && shown.right <= area.right && shown.bottom <= area.bottom;
}

// The writer is a plain function pointer, so several displayed values can name the same band
// function, each with its own rectangle.
struct RepaintCase {
    const char* name;
    void (*repaint)();
    ui::Rect shown;  // what the painter draws from the values this writer sets
};

void PrintTo(const RepaintCase& c, std::ostream* out) { *out << c.name; }

class BandRepaint : public ::testing::TestWithParam<RepaintCase> {};

// The band may be larger than the value needs, but there must be exactly one invalidation, and it
// must name a band.
TEST_P(BandRepaint, CoversWhatThePainterDrawsFromTheValue) {
    ui::RecordingWindow window;
    window.install();
    GetParam().repaint();
    const auto invalidations = window.invalidations();
    // These two checks stop the test on failure, because the lines after them index the list and
    // read the optional band.
    ASSERT_EQ(invalidations.size(), 1u);
    ASSERT_TRUE(invalidations[0].band.has_value());
    EXPECT_TRUE(lf_covers(*invalidations[0].band, GetParam().shown));
    EXPECT_FALSE(invalidations[0].erase);  // the paint covers every pixel itself
}

// Together the first three rows need a status band from x 0 to 880 and y 28 to 113. The lamps
// reach down to 113, one pixel past the top of the controls at 112, so the two bands have to
// overlap.
INSTANTIATE_TEST_SUITE_P(Writers, BandRepaint,
                         ::testing::Values(RepaintCase{"SimulatorLamp", gf_repaintStatusBand, {397, 30, 426, 113}},
                                           RepaintCase{"RealTrafficLamp", gf_repaintStatusBand, {425, 30, 454, 113}},
                                           RepaintCase{"StatusTexts", gf_repaintStatusBand, {0, 28, 880, 112}},
                                           RepaintCase{"Controls", gf_repaintControlsBand, {0, 112, 880, 392}},
                                           RepaintCase{"Statistics", gf_repaintStatisticsBand, {0, 392, 880, 448}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowDisplay, ResetShowsTheStartOfARun) {
    // Each member first gets a value other than the one expected after the reset, so a member the
    // reset left out would fail below.
    mainWindow.realTrafficNotStarted.store(false);
    mainWindow.trafficReaderLamp.store(lampReceiving);
    mainWindow.simConnected.store(true);
    mainWindow.liveryCount.store(120);
    mainWindow.staticAverageFit.store(0.8f);
    mainWindow.weekEntriesUsed.store(true);
    gf_setStatusText(&StatusTexts::userTitle, "Demo 737");

    gf_resetWindowDisplay();

    EXPECT_TRUE(mainWindow.realTrafficNotStarted.load());
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampStopped);
    EXPECT_FALSE(mainWindow.simConnected.load());
    EXPECT_EQ(mainWindow.liveryCount.load(), 0);
    // Here -1 stands for no average yet. It is exact as a float, so comparing with == is sound.
    EXPECT_EQ(mainWindow.staticAverageFit.load(), -1.0f);
    EXPECT_FALSE(mainWindow.weekEntriesUsed.load());
    EXPECT_EQ(gf_statusTextsCopy().userTitle, "");
}

}  // namespace
