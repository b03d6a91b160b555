// Scenario files: every switch is read, and a bad file is refused with the key named.
#include "platform/simconnect/simconnect_types.h"
#include "tools/simhost/scenario.h"

#include <gtest/gtest.h>

namespace {

using simhost::gf_parseScenario;

// Feeds JSON text to gf_parseScenario and checks both sides of its contract. The good inputs show
// which fields are filled, which stay unset, which defaults apply and that events come out in time
// order. The bad inputs run through one parameterized test, where each BadFile pairs a text with
// words the thrown message must contain. The tests share no state, so they can run in any order.
TEST(SimhostScenario, ReadsTheUserAircraftTheSwitchesAndTheEvents) {
    const auto scenario = gf_parseScenario(R"({
    "title": "Piper Cub", "atcModel": "J3", "startsAt": 5, "running": false, "version": "v6",
    "refusedTitles": ["Bad"], "tailNumberLimit": 4, "objectLimit": 10, "zuluStart": "2024-12-31T00:00:00Z",
    "path": [{"t": 0, "lat": 47, "lon": 8, "altitudeFt": 3000}, {"t": 60, "lat": 47.1, "lon": 8}],
    "events": [{"at": 20, "kind": "quit"}, {"at": 10, "kind": "flightLoaded", "form": "filename"},
               {"at": 15, "kind": "jump", "lat": 51.5, "lon": -0.4, "positionChanged": false}]})");
    EXPECT_EQ(scenario.title, "Piper Cub");
    EXPECT_EQ(scenario.atcModel, "J3");
    EXPECT_EQ(scenario.startsAt, 5.0);
    EXPECT_FALSE(scenario.running);
    EXPECT_EQ(scenario.version, simhost::SimVersion::V6);
    EXPECT_EQ(scenario.tailNumberLimit, 4u);
    // The text date 2024-12-31T00:00:00Z is turned into Unix seconds, counted in UTC: 1735603200
    // is one day (86400) before 1735689600, the start of 2025.
    EXPECT_EQ(scenario.zuluStartUnix, 1735603200);
    ASSERT_EQ(scenario.path.size(), 2u);
    EXPECT_EQ(scenario.path[0].altitudeFt, 3000.0);
    // A path point without altitudeFt keeps an empty optional instead of 0, so a missing altitude
    // can be told from sea level.
    EXPECT_FALSE(scenario.path[1].altitudeFt);
    ASSERT_EQ(scenario.events.size(), 3u);
    // The text lists the times 20, 10, 15; after sorting, index 0 is the flight load, 1 the jump
    // and 2 the quit.
    EXPECT_EQ(scenario.events[0].kind, simhost::ScriptKind::FlightLoaded) << "events are sorted by time";
    EXPECT_TRUE(scenario.events[0].asFileName);
    EXPECT_FALSE(scenario.events[1].positionChanged);
    EXPECT_EQ(scenario.events[2].kind, simhost::ScriptKind::Quit);
}

TEST(SimhostScenario, FlightLoadedComesAsAFileNameEventAndTailNumbersAreCutAsTheSimulatorDoes) {
    const auto scenario = gf_parseScenario(R"({"events": [{"at": 1, "kind": "flightLoaded"},
        {"at": 2, "kind": "flightLoaded", "form": "event"}]})");
    ASSERT_EQ(scenario.events.size(), 2u);
    EXPECT_TRUE(scenario.events[0].asFileName) << "the simulator sends flight loaded with its file name";
    EXPECT_FALSE(scenario.events[1].asFileName);
    EXPECT_EQ(scenario.tailNumberLimit, simconnect::tailNumberLimit);
}

struct BadFile {
    const char* name;
    const char* text;
    const char* reason;
};

// GoogleTest finds this by argument lookup and prints the case name; without it the struct would
// be shown as raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class SimhostBadScenario : public testing::TestWithParam<BadFile> {};

TEST_P(SimhostBadScenario, IsRefusedWithTheReason) {
    try {
        gf_parseScenario(GetParam().text);
        // Reached only when the parser returns normally; the failure is recorded without leaving
        // the test.
        ADD_FAILURE() << "accepted: " << GetParam().text;
    } catch (const std::runtime_error& error) {
        // Looks for a part of the message, so its remaining wording may change as long as the key
        // or phrase stays.
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
    }
}

// Path points out of time order are refused, while events out of order are accepted and sorted.
// The last argument turns each name into a test name suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, SimhostBadScenario,
    testing::Values(BadFile{"NotJson", "{", "not valid JSON"},
                    BadFile{"UnknownVersion", R"({"version": "v7"})", "version"},
                    BadFile{"TextLimit", R"({"tailNumberLimit": "six"})", "tailNumberLimit"},
                    BadFile{"PositionWithoutLon", R"({"parked": {"lat": 47}})", "lat"},
                    BadFile{"LatitudeOutOfRange", R"({"parked": {"lat": 95, "lon": 8}})", "out of range"},
                    BadFile{"PathOutOfOrder",
                            R"({"path": [{"t": 5, "lat": 1, "lon": 1}, {"t": 1, "lat": 1, "lon": 1}]})", "time order"},
                    BadFile{"UnknownEvent", R"({"events": [{"at": 1, "kind": "explode"}]})", "explode"},
                    BadFile{"BadZulu", R"({"zuluStart": "yesterday"})", "zuluStart"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace
