// The check boxes: a click turns the mark and the switch over and saves it, then tells the user
// or asks the worker what the change calls for.
#include "app/check_boxes.h"

#include "app/auto_range.h"
#include "foundation/setting_controls.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/worker_requests.h"
#include "support/case_name.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

namespace {

using app_testing::storedValue;
using app_testing::WindowTest;
using namespace settings;
using ::testing::Contains;
using ::testing::Not;

// One row of the click table: the switch before the click and the text the message line must show
// after it. A row that expects "an older notice" has a box that leaves the message line alone,
// which is not the same as the empty text, where the click clears it.
struct ClickCase {
    const char* name;
    BoolCheckParameter* box;
    bool before;
    const char* notice;  // after the click; empty: cleared
};

class CheckBoxClick : public WindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(CheckBoxClick, TurnsTheSwitchOverSavesItAndTells) {
    const ClickCase& c = GetParam();
    // The switch and the mark in the window are set separately, because both are checked after the
    // click. If they started out different, the result would not show which of them the click
    // turned over.
    c.box->value = c.before;
    ui::gf_setCheck(c.box->window, c.before);
    // With a notice already on show, the three outcomes can be told apart: replaced by the box's
    // own text, cleared, or left as it was.
    gf_showNotice("an older notice");
    click(*c.box);
    EXPECT_EQ(c.box->value.load(), !c.before);
    EXPECT_EQ(checked(*c.box), !c.before);
    // The parameter file holds the new value as a word, so a box that was on before the click is
    // stored as "false".
    EXPECT_EQ(storedValue(c.box->name), c.before ? "false" : "true");
    EXPECT_EQ(notice(), c.notice);
    // A cleared message line has no text to look for in the log, so only rows with a notice are
    // checked.
    if (*c.notice != '\0') {
        EXPECT_THAT(logLines(), Not(Contains(std::string(c.notice))));  // none of these is logged
    }
}

INSTANTIATE_TEST_SUITE_P(
    CheckBoxesTest, CheckBoxClick,
    ::testing::Values(
        ClickCase{"prioritize on", &LIG_PRIORITIZE, false,
                  "Liveries, for airl+model, in lower lfolders that are already available will be skipped"},
        ClickCase{"prioritize off", &LIG_PRIORITIZE, true, ""},
        ClickCase{"live x parked off", &COLLISION_LIVE_PARKED_GND, true,
                  "Be aware, live aircraft may collide with (run through) static parked on the ground"},
        ClickCase{"user ground off", &COLLISION_USER_GND, true,
                  "Be aware, user aircraft may collide with (run through) live aircraft and static parked on the "
                  "ground"},
        ClickCase{"user ground on", &COLLISION_USER_GND, false, ""},
        ClickCase{"user air off", &COLLISION_USER_AIR, true,
                  "Be aware, user aircraft may collide with (run through) live aircraft in the air"},
        ClickCase{"initial load only on", &INITIAL_LOAD_ONLY, false,
                  "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes"},
        ClickCase{"stay on top on", &ALWAYS_ON_TOP, false, "Tarnwick_P3D's window will remain visible"},
        ClickCase{"guid changes off", &GUID_CHANGES, true,
                  "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc!"},
        ClickCase{"aerowinx on", &AEROWINX, false,
                  "Note: This mode is for Aerowinx users only, please re-start Tarnwick_P3D"},
        ClickCase{"airborne only on", &AIRBORNE_ONLY, false,
                  "Be aware, airborne live traffic only!  (greater than 150 ft above ground ...)"},
        ClickCase{"scan liveries off", &SCAN_LIVERIES, true, ""}, ClickCase{"week on", &WEEK, false, "an older notice"},
        ClickCase{"helicopters off", &HELICOPTERS, true, "an older notice"}),
    testing_support::CaseNameOf{});

class CheckBoxesTest : public WindowTest {};

TEST_F(CheckBoxesTest, StayOnTopPutsTheWindowAboveTheOthersAndLetsItGo) {
    // The box is off when the test begins, so the first click puts the window on top and the
    // second takes it down again.
    click(ALWAYS_ON_TOP);
    EXPECT_EQ(window_.topmost(), true);
    click(ALWAYS_ON_TOP);
    EXPECT_EQ(window_.topmost(), false);
}

TEST_F(CheckBoxesTest, NavLightsAskTheWorker) {
    // The click only raises the flag. The lights are switched later, when gf_everySecond finds the
    // flag set.
    click(NAV_LIGHTS_WHILE_PARKED);
    EXPECT_TRUE(navLightsRequest.load());
}

TEST_F(CheckBoxesTest, InitialLoadOnlyDecidesWhetherNowMayBeUsed) {
    click(INITIAL_LOAD_ONLY);
    EXPECT_FALSE(enabled(nowButton));
    click(INITIAL_LOAD_ONLY);
    EXPECT_TRUE(enabled(nowButton));
    // The button needs two things: nowButtonEnabled must be true and the box must be off. The two
    // clicks below turn the box on and off again, and the button still stays disabled because the
    // flag is false.
    nowButtonEnabled.store(false);
    click(INITIAL_LOAD_ONLY);
    click(INITIAL_LOAD_ONLY);
    EXPECT_FALSE(enabled(nowButton));
}

TEST_F(CheckBoxesTest, AutoRadiusHandsTheRangeBackWhenSwitchedOff) {
    // Forget any remembered range first, so that the first click gives back the default 40 and not
    // a range kept from earlier.
    gf_resetAutoRange();
    click(AUTO_RANGE);  // off: the default range comes back
    EXPECT_FALSE(AUTO_RANGE.value.load());
    EXPECT_TRUE(enabled(RANGE));
    EXPECT_FALSE(enabled(AR_ABOVE_HEIGHT));
    EXPECT_EQ(RANGE.value.load(), 40);
    gf_setRange(12);
    click(AUTO_RANGE);  // on: 12 is remembered
    EXPECT_FALSE(enabled(RANGE));
    EXPECT_TRUE(enabled(AR_ABOVE_HEIGHT));
    // 80 stands for a range set while the auto radius is on. It must be dropped when the box is
    // switched off, so that the 12 remembered at switching on comes back.
    gf_setRange(80);
    click(AUTO_RANGE);
    EXPECT_EQ(RANGE.value.load(), 12);
    EXPECT_EQ(window_.state(RANGE.controlId)->selection, 7);  // "12"
}

// One row for a scan box that gets ticked: whether RealTraffic is still awaited, and what the
// click must then show and request. Only the liveries box also asks for a rebuild of the liveries,
// and only together with a restart.
struct ScanCase {
    const char* name;
    BoolCheckParameter* box;
    bool beforeContact;
    const char* notice;
    bool restarts;
    bool rebuildsLiveries;
};

class ScanTicked : public WindowTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTicked, RestartsTheRunOnlyBeforeRealTrafficConnected) {
    const ScanCase& c = GetParam();
    // The box starts off because it is the ticking that asks for a scan; unticking "scan liveries"
    // only clears the notice, as the click table shows.
    c.box->value = false;
    ui::gf_setCheck(c.box->window, false);
    // This flag makes the choice: while the first contact is pending the run is restarted at once,
    // afterwards the scan waits for the next start.
    firstContactPending.store(c.beforeContact);
    click(*c.box);
    EXPECT_EQ(notice(), c.notice);
    EXPECT_EQ(stopRequest.stop.load(), c.restarts);
    if (c.restarts) {
        EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::newSettings);
        EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 2);
        // Unlike the notices of the click table, the one that announces a restart is also written
        // to the log.
        EXPECT_THAT(logLines(), Contains(c.notice));
    }
    EXPECT_EQ(liveryRebuildRequest.load(), c.rebuildsLiveries);
    // The flag is global, so the rows that set it to false must not leave it that way for later
    // tests.
    firstContactPending.store(true);
}

INSTANTIATE_TEST_SUITE_P(
    CheckBoxesTest, ScanTicked,
    ::testing::Values(ScanCase{"liveries while waiting for RealTraffic", &SCAN_LIVERIES, true,
                               "Your liveries will be scanned", true, true},
                      ScanCase{"liveries after RealTraffic connected", &SCAN_LIVERIES, false,
                               "Your liveries will be scanned at the next start of Tarnwick_P3D", false, false},
                      ScanCase{"airports while waiting for RealTraffic", &SCAN_AIRPORTS, true,
                               "Your airports will be scanned", true, false},
                      ScanCase{"airports after RealTraffic connected", &SCAN_AIRPORTS, false,
                               "Your airports will be scanned at the next start of Tarnwick_P3D", false, false}),
    testing_support::CaseNameOf{});

TEST_F(CheckBoxesTest, AnErrorShownKeepsTheNoticesAway) {
    // While an error holds the message line, a click still turns its switch over, and only the
    // notice is withheld.
    gf_showError("41: Tarnwick_P3D must be run from the Tarnwick_P3D folder!");
    click(AIRBORNE_ONLY);
    EXPECT_TRUE(AIRBORNE_ONLY.value.load());
    EXPECT_EQ(notice(), "");
}

}  // namespace
