// The window's paint on a recording canvas: the bands' colours, the lamps by the links' states,
// the texts at their places in their colours, the labels' colour rules and the message line.
#include "app/window_paint.h"

#include "airportparking/park_file_state.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "platform/ui/recording_canvas.h"
#include "support/case_name.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

namespace {

using app_testing::WindowTest;
using namespace settings;
using ::testing::Contains;
using ::testing::Not;

// Checks the window's painter by changing the program's global display state and settings,
// painting onto a recording canvas and asking that canvas which fill, line or text lies at a given
// pixel. A fixture makes the window, resets the display state before and after each test, and
// paints afresh for each text it looks up, so a test can change state and look again without a
// step between. The lamps and the control labels run as parameterised tests, whose rows pair a
// state with the colour or text expected from it. Coordinates are the window's own, so moving a
// text in the painter means moving its numbers here too.
constexpr ui::Colour red = 0x0000FF;
// The lowest byte is red and the highest blue: 0xFFCC99 is blue FF, green CC, red 99. Read the
// usual web way round it would be a pale orange.
constexpr ui::Colour lightBlue = 0xFFCC99;
constexpr ui::Colour black = 0x000000;
constexpr ui::Colour lime = 0x32CD32;
constexpr ui::Colour yellow = 0x00FFFF;
constexpr ui::Colour gray = 0xA0A0A0;

// The state painted lives in globals that outlast a test, so it is reset at both ends. The base
// constructor has already made the window when the reset here runs, which gives each test body the
// reset values and not what making the window left.
class WindowPaintTest : public WindowTest {
protected:
    WindowPaintTest() { gf_resetWindowDisplay(); }
    ~WindowPaintTest() override {
        gf_resetWindowDisplay();
        // One of the label cases sets this flag; put back here, it can't colour the labels of a
        // later test in the same process.
        calculatingParking.store(false);
    }

    // Clears first, so the canvas holds one paint and no text or fill from an earlier state. The
    // reference is to the fixture's single canvas: a later paint() or textAt() replaces what it
    // shows.
    const ui::RecordingCanvas& paint() {
        canvas_.clear();
        gf_paintWindow(canvas_);
        return canvas_;
    }
    // The text drawn at (x, y) and its colour; nothing when none is drawn there.
    std::optional<std::pair<std::wstring, ui::Colour>> textAt(int x, int y) {
        // Paints on each call, which is why a test may store a new value and check the same place
        // directly afterwards.
        const auto call = paint().textAt(x, y);
        if (!call) return std::nullopt;
        return std::pair{call->text, call->colour};
    }

    ui::RecordingCanvas canvas_;
};

TEST_F(WindowPaintTest, FillsTheFiveBandsAndTheRestOfTheClientArea) {
    const ui::RecordingCanvas& c = paint();
    EXPECT_EQ(c.fillColourAt(860, 10), black);         // title
    EXPECT_EQ(c.fillColourAt(860, 60), black);         // status
    EXPECT_EQ(c.fillColourAt(860, 200), lightBlue);    // controls
    EXPECT_EQ(c.fillColourAt(860, 420), black);        // statistics
    EXPECT_EQ(c.fillColourAt(880, 476), lime);         // message line, painted a pixel wider and taller
    EXPECT_EQ(c.fillColourAt(860, 500), black);        // below the bands
    EXPECT_EQ(c.fillColourAt(410, 60), red);           // the simulator lamp
    EXPECT_EQ(c.fillColourAt(440, 60), black);         // the RealTraffic lamp before its link starts
    // Row 516 has no fill at all, so an empty result here differs from black, which is a colour
    // that was painted.
    EXPECT_FALSE(c.fillColourAt(0, 516).has_value());  // nothing outside the window
    EXPECT_EQ(c.textAt(3, 7)->text, L"Version 12.2.0");
    EXPECT_EQ(c.textAt(390, 7)->text, L"Tarnwick_P3D");
}

TEST_F(WindowPaintTest, DrawsTheSeparatorsAndTheGrid) {
    const ui::RecordingCanvas& c = paint();
    std::vector<ui::DrawCall> lines;
    // The recording also holds the fills and the texts; only the polylines matter here.
    for (const ui::DrawCall& call : c.calls())
        if (call.kind == ui::DrawKind::polyline) lines.push_back(call);
    // Matches both end points in order and the colour exactly. A line drawn from the other end, or
    // in two pieces, would not be found.
    const auto has = [&](ui::Point from, ui::Point to, ui::Colour colour) {
        return std::any_of(lines.begin(), lines.end(), [&](const ui::DrawCall& l) {
            return l.points == std::vector<ui::Point>{from, to} && l.colour == colour;
        });
    };
    for (const int y : {28, 113, 449, 392}) EXPECT_TRUE(has({0, y}, {880, y}, 0xFFFFFF)) << y;
    EXPECT_TRUE(has({0, 140}, {880, 140}, black));
    EXPECT_TRUE(has({0, 280}, {642, 280}, black));
    // This upright meets the line at y = 280 where that one stops, at x = 642, and runs on below
    // it to 308.
    EXPECT_TRUE(has({642, 140}, {642, 308}, black));
    // Stands between the two lamps, probed at x = 410 and 440, and stays just inside the
    // separators at y = 28 and 113.
    EXPECT_TRUE(has({425, 29}, {425, 112}, black));
}

// The rows fill these fields by position, and the two colours sit side by side, so swapping them
// compiles. titleColour counts only in rows that are connected and have a title.
struct SimLampCase {
    const char* name;
    bool connected;
    bool running;
    const char* title;
    bool modelKnown;
    ui::Colour lamp;
    ui::Colour titleColour;
};

class SimulatorLamp : public WindowPaintTest, public ::testing::WithParamInterface<SimLampCase> {};

TEST_P(SimulatorLamp, ShowsTheLinkAndTheUserAircraft) {
    const SimLampCase& c = GetParam();
    mainWindow.simConnected.store(c.connected);
    mainWindow.simRunningLamp.store(c.running);
    mainWindow.userAircraftLamp.store(c.modelKnown);
    gf_setStatusText(&StatusTexts::simulator, "Prepar3D v5 (5.4.9.28482)");
    gf_setStatusText(&StatusTexts::userTitle, c.title);
    EXPECT_EQ(paint().fillColourAt(410, 100), c.lamp);
    // The simulator's name was set above all the same; without the link it must not be drawn.
    if (!c.connected) {
        EXPECT_FALSE(textAt(5, 35));
        return;
    }
    // The name takes the lamp's colour, so one expected value serves both.
    EXPECT_EQ(textAt(5, 35), std::pair(std::wstring(L"Prepar3D v5 (5.4.9.28482)"), c.lamp));
    if (*c.title != '\0') {
        EXPECT_EQ(textAt(5, 63)->second, c.titleColour);
    }
}

// The last two rows differ only in `running`: with the model known in both, the title is lime
// while flying and yellow when paused. The third row shows the other half, a flight whose unknown
// model keeps the title yellow under a lime lamp.
INSTANTIATE_TEST_SUITE_P(
    WindowPaintTest, SimulatorLamp,
    ::testing::Values(SimLampCase{"not connected", false, false, "", false, red, red},
                      SimLampCase{"connected, no flight yet", true, false, "", false, yellow, yellow},
                      SimLampCase{"flying without a known model", true, true, "Boeing 737-800", false, lime, yellow},
                      SimLampCase{"flying with its model known", true, true, "Boeing 737-800", true, lime, lime},
                      SimLampCase{"paused", true, false, "Boeing 737-800", true, yellow, yellow}),
    testing_support::CaseNameOf{});

TEST_F(WindowPaintTest, TheUserStandFollowsTheSimulatorsName) {
    mainWindow.simConnected.store(true);
    gf_setStatusText(&StatusTexts::simulator, "Prepar3D v5");
    gf_setStatusText(&StatusTexts::userStand, "G4");
    EXPECT_EQ(textAt(5, 35)->first, L"Prepar3D v5, user stand G4");
}

// For either reader, 1 gives lime, 2 yellow, and 3 hides its texts. Before the link is up,
// notStarted decides between a black lamp and a red one.
struct RtLampCase {
    const char* name;
    bool notStarted;
    bool connected;
    std::int32_t trafficLamp;
    std::int32_t qnhLamp;
    ui::Colour lamp;
};

class RealTrafficLamp : public WindowPaintTest, public ::testing::WithParamInterface<RtLampCase> {};

TEST_P(RealTrafficLamp, ShowsTheLinkAndTheReaders) {
    const RtLampCase& c = GetParam();
    mainWindow.realTrafficNotStarted.store(c.notStarted);
    mainWindow.realTrafficConnected.store(c.connected);
    mainWindow.trafficReaderLamp.store(c.trafficLamp);
    mainWindow.qnhReaderLamp.store(c.qnhLamp);
    mainWindow.qnhShown.store(1013);
    mainWindow.liveCount.store(17);
    EXPECT_EQ(paint().fillColourAt(440, 100), c.lamp);
    // The "RT" label stays lime in every row, whatever the lamp beside it shows.
    EXPECT_EQ(textAt(430, 63), std::pair(std::wstring(L"RT"), lime));
    const bool readersShown = c.connected;
    EXPECT_EQ(textAt(458, 91).has_value(), readersShown && c.trafficLamp != 3);
    EXPECT_EQ(textAt(642, 63).has_value(), readersShown && c.qnhLamp != 3);
    // The same condition as the has_value() check above: without it the next lines would read
    // through an empty optional.
    if (readersShown && c.trafficLamp != 3) {
        EXPECT_EQ(textAt(458, 91)->second, c.trafficLamp == 1 ? lime : yellow);
        // The number is right-aligned in three places, so 17 leaves two spaces after the colon.
        EXPECT_EQ(textAt(642, 91), std::pair(std::wstring(L"live:  17"), lime));
    }
    if (readersShown && c.qnhLamp != 3) {
        EXPECT_EQ(textAt(642, 63)->first, L"qnh: 1013");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowPaintTest, RealTrafficLamp,
                         ::testing::Values(RtLampCase{"not started", true, false, 3, 3, black},
                                           RtLampCase{"waiting for RealTraffic", false, false, 3, 3, red},
                                           RtLampCase{"receiving", false, true, 1, 1, lime},
                                           RtLampCase{"idle", false, true, 2, 2, yellow},
                                           RtLampCase{"readers stopped", false, true, 3, 3, yellow}),
                         testing_support::CaseNameOf{});

// Unknown counts differ in colour: liveries red, simaddon yellow. A stored number replaces the
// dots and turns the text lime.
TEST_F(WindowPaintTest, CountsShowDotsUntilTheyAreKnown) {
    EXPECT_EQ(textAt(5, 91), std::pair(std::wstring(L"# liveries: ..."), red));
    EXPECT_EQ(textAt(141, 91), std::pair(std::wstring(L"# simaddon: ..."), yellow));
    mainWindow.liveryCount.store(1234);
    mainWindow.thirdPartyFileCount.store(3);
    EXPECT_EQ(textAt(5, 91), std::pair(std::wstring(L"# liveries: 1234"), lime));
    EXPECT_EQ(textAt(278, 91), std::pair(std::wstring(L"# thirdp: 3"), lime));
}

// `set` brings about the state, (x, y) is where the label is looked up, and an empty `shown` means
// that no text may be drawn there.
struct LabelCase {
    const char* name;
    std::function<void()> set;
    int x;
    int y;
    std::optional<std::pair<std::wstring, ui::Colour>> shown;
};

class ControlLabel : public WindowPaintTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ControlLabel, FollowsItsRule) {
    // Runs only now, with the window made. The rows are built before any fixture exists, when a
    // control would have no window to disable.
    GetParam().set();
    EXPECT_EQ(textAt(GetParam().x, GetParam().y), GetParam().shown);
}

// Rows with an empty `set` check the state the fixture starts with, so they also depend on the
// settings' defaults. Yellow has no single meaning: "GUID changes" turns yellow when off, "Scan
// for liveries" is yellow when on.
INSTANTIATE_TEST_SUITE_P(
    WindowPaintTest, ControlLabel,
    ::testing::Values(
        LabelCase{"guid changes on", [] {}, 768, 203, std::pair(std::wstring(L"GUID changes"), black)},
        LabelCase{"guid changes off", [] { GUID_CHANGES.value = false; }, 768, 203,
                  std::pair(std::wstring(L"GUID changes"), yellow)},
        LabelCase{"scan for liveries on", [] {}, 25, 147, std::pair(std::wstring(L"Scan for liveries"), yellow)},
        LabelCase{"light aircraft disabled", [] { ui::gf_enableControl(LIGHT_AIRCRAFT.window, false); }, 343, 203,
                  std::pair(std::wstring(L"Light aircraft"), gray)},
        LabelCase{"auto height without auto radius", [] { AUTO_RANGE.value = false; }, 430, 231,
                  std::pair(std::wstring(L"Ah:"), gray)},
        LabelCase{"both maximums 0",
                  [] {
                      // With both at 0 the park label is red; the next row leaves this one alone
                      // and looks at the live label, which is then yellow.
                      MAX_PARK_SEL.value = 0;
                      MAX_LIVE_SEL.value = 0;
                  },
                  171, 315, std::pair(std::wstring(L"Max park (static+live):"), red)},
        LabelCase{"only max live 0", [] { MAX_LIVE_SEL.value = 0; }, 401, 315,
                  std::pair(std::wstring(L"Max live (park incl):"), yellow)},
        LabelCase{"a calculation runs", [] { calculatingParking.store(true); }, 5, 315,
                  std::pair(std::wstring(L"Airport parking"), yellow)},
        LabelCase{"no tblo request without zipped airports", [] {}, 303, 175, std::nullopt},
        LabelCase{"the tblo request", [] { mainWindow.zippedAirportCount.store(2); }, 303, 175,
                  std::pair(std::wstring(L"<- please mail tblo.zip to airports@tarnwick.example"), yellow)},
        LabelCase{"no next refresh before the parking file is read", [] {}, 5, 343, std::nullopt},
        LabelCase{"the next refresh",
                  [] {
                      ParkFileRead.store(true);
                      mainWindow.minutesToStaticRefresh.store(7);
                  },
                  5, 343, std::pair(std::wstring(L"(next in 7 min)"), black)},
        LabelCase{"no next refresh with initial load only",
                  [] {
                      // Here the fixed text takes the place of the minutes, so no minutes are
                      // stored.
                      ParkFileRead.store(true);
                      INITIAL_LOAD_ONLY.value = true;
                  },
                  5, 343, std::pair(std::wstring(L"(no next ... )"), black)},
        LabelCase{"no minutes while twenty are left",
                  [] {
                      // The file is read, as in the row with 7 minutes, so only the number hides
                      // the text: the limit lies above 7 and no higher than 20.
                      ParkFileRead.store(true);
                      mainWindow.minutesToStaticRefresh.store(20);
                  },
                  5, 343, std::nullopt}),
    testing_support::CaseNameOf{});

// The airport's name alone is drawn in yellow and the second row at y = 427 stays empty; the next
// test marks the file as read and gets lime and both rows.
TEST_F(WindowPaintTest, TheStatisticsWaitForTheParkAirportsFile) {
    EXPECT_FALSE(textAt(5, 399));
    gf_setStatusText(&StatusTexts::parkAirport, "EHAM (AMS)");
    EXPECT_EQ(textAt(5, 399), std::pair(std::wstring(L"EHAM (AMS)"), yellow));
    EXPECT_FALSE(textAt(5, 427));
}

TEST_F(WindowPaintTest, TheStatisticsShowTheParkAirportAndItsParking) {
    gf_setStatusText(&StatusTexts::parkAirport, "EHAM (AMS)");
    gf_setStatusText(&StatusTexts::parkingFile, "Fernholt");
    gf_setStatusText(&StatusTexts::parkingFileStatus, "learned");
    gf_setStatusText(&StatusTexts::qualityFactor, "0.87");
    gf_setStatusText(&StatusTexts::reservedStand, "D7");
    MainWindow& w = mainWindow;
    ParkFileRead.store(true);
    // Adds the "(h)" after the status; the week number below becomes "wk=14" in the same text.
    w.parkingFileHandMade.store(true);
    RtTrafficWeek.store(14);
    w.softEntriesUsed.store(true);
    w.learnedUpdates.store(42);
    w.standCount.store(222);
    w.parkedLiveCount.store(9);
    w.parkedLiveAverageFit.store(1.5f);
    w.wantedParked.store(120);
    // Stored, not worked out from the texts: 120 of the 222 stands is 54.05 %, so the numbers
    // agree.
    w.wantedParkedPercentage.store(54);
    w.staticCount.store(80);
    w.candidatesPlanned.store(31);
    // Shown as "2", while 1.5 above keeps its decimal: trailing zeros are dropped.
    w.staticAverageFit.store(2.0f);
    EXPECT_EQ(textAt(5, 399), std::pair(std::wstring(L"EHAM (AMS)"), lime));
    EXPECT_EQ(textAt(90, 399)->first, L" Fernholt, learned (h), wk=14");
    EXPECT_EQ(textAt(370, 399)->first, L"*S*");
    EXPECT_EQ(textAt(430, 399)->first, L"qf: 0.87");
    EXPECT_EQ(textAt(571, 399), std::pair(std::wstring(L"reserved stand: D7"), red));
    EXPECT_EQ(textAt(748, 399)->first, L"# updates:   42");
    EXPECT_EQ(textAt(5, 427)->first, L"# stands: 222");
    EXPECT_EQ(textAt(111, 427)->first, L"parked live:   9");
    EXPECT_EQ(textAt(249, 427)->first, L"average fit: 1.5");
    EXPECT_EQ(textAt(430, 427)->first, L"static:  80");
    EXPECT_EQ(textAt(500, 427), std::pair(std::wstring(L" (31)"), yellow));
    EXPECT_EQ(textAt(571, 427)->first, L" (2)");
    EXPECT_EQ(textAt(708, 427)->first, L"max park: 120 (=54 %)");
    // The week flag joins the soft one, so "*S*" becomes "*WS*".
    w.weekEntriesUsed.store(true);
    // With no parked aircraft wanted, the static average disappears although its value is still 2,
    // and the maximum gives way to a plain text.
    w.wantedParked.store(0);
    EXPECT_EQ(textAt(370, 399)->first, L"*WS*");
    EXPECT_FALSE(textAt(571, 427));
    EXPECT_EQ(textAt(708, 427)->first, L"no max park live");
}

TEST_F(WindowPaintTest, TheMessageLineShowsAnErrorOnRedAndANoticeOnGreen) {
    gf_showNotice("Waiting for RealTraffic to connect to 10747 ...");
    EXPECT_EQ(paint().fillColourAt(400, 460), lime);
    EXPECT_EQ(textAt(3, 455), std::pair(std::wstring(L"Waiting for RealTraffic to connect to 10747 ..."), yellow));
    // No reset in between: the error must take over the line from the notice, both its text and
    // its background.
    gf_showError("41: Tarnwick_P3D must be run from the Tarnwick_P3D folder!");
    EXPECT_EQ(paint().fillColourAt(400, 460), red);
    EXPECT_EQ(textAt(3, 455)->first, L"41: Tarnwick_P3D must be run from the Tarnwick_P3D folder!");
}

// In UTF-8 the byte E9 opens a three-byte sequence, and the space after it can't continue one, so
// the text is invalid. Read as a single ANSI byte it is é, U+00E9. The space also ends the hex
// escape, which would otherwise take in the A.
TEST_F(WindowPaintTest, ATextThatIsNoUtf8IsShownAsAnsi) {
    mainWindow.simConnected.store(true);
    gf_setStatusText(&StatusTexts::userTitle, "Caf\xe9 Air");
    EXPECT_EQ(textAt(5, 63)->first, L"Caf\u00e9 Air");
}

}  // namespace
