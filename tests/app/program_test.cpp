// The program itself under a private X server: its window's bands and lamps on the screen, a
// click and an Enter that change and save settings, a close that runs through the worker and
// saves the window's place, the single instance, and the start outside the program folder.
#include "program_harness.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <filesystem>

namespace {

using app_testing::ProgramTest;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test starts the real program in its own folder, drives its window with xdotool and judges
// it from outside: by screen pixels, by the parameter file, by the log and by the exit code. The
// fixture's start helper waits until the window is up and the run has coloured a field, so clicks
// and probes meet a ready window. Settings are read back from disk, not from the program's memory.
// Programs are addressed by the index that the start returns, 0 being the first one. Colours are
// held as blue, green, red from the high byte down, so 0x0000FF is red.
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t red = 0x0000FF;
constexpr std::uint32_t lightBlue = 0xFFCC99;
constexpr std::uint32_t lime = 0x32CD32;

// Parses the file afresh at each call, so a poll sees the newest save. A file that is absent or
// does not parse gives nullopt, just as an unknown name does; with duplicate names the first entry
// counts.
std::optional<std::string> stored(const std::filesystem::path& file, const std::string& key) {
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) return std::nullopt;
    for (const pugi::xml_node entry : document.child("root").child("parameters").children("parameter")) {
        if (entry.attribute("name").as_string() == key) return std::string(entry.attribute("value").as_string());
    }
    return std::nullopt;
}

class TheProgram : public ProgramTest {
protected:
    // Started, with its window shown and the run's controls set up.
    std::string startAndWait() {
        // This helper returns a value, so it can use EXPECT but not ASSERT: a missing window is
        // reported and the test still runs on with an empty window id.
        startProgram();
        const std::string window = waitForWindow();
        EXPECT_FALSE(window.empty()) << "no window";
        // The block-callsign field is enabled by the run's start; its face turns light blue.
        EXPECT_TRUE(waitForPixel(window, 150, 267, lightBlue));
        return window;
    }

    bool waitForStored(const std::string& key, const std::string& value) {
        // A nullopt from stored() never equals the value, so a file that cannot be read at one
        // moment just leads to another try until the time is up.
        return testing_support::waitUntil([&] { return stored(parametersFile(), key) == value; },
                                          std::chrono::seconds(20));
    }
};

TEST_F(TheProgram, ShowsEachBandAndLampOnTheScreen) {
    const std::string window = startAndWait();
    const std::optional<app_testing::Picture> picture = screenshot(window);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 880);
    EXPECT_EQ(picture->height, 516);
    const struct {
        const char* place;
        int x;
        int y;
        std::uint32_t colour;
    } probes[] = {
        {"title band", 870, 3, black},
        {"line under the title", 870, 28, white},
        {"status band", 870, 60, black},
        {"simulator lamp, not connected", 411, 100, red},
        {"RealTraffic lamp, not started", 440, 100, black},
        {"line under the status", 870, 113, white},
        {"controls band", 870, 125, lightBlue},
        {"grid line", 700, 140, black},
        {"grid column", 642, 200, black},
        {"statistics band", 870, 420, black},
        {"message line", 870, 470, lime},
        {"below the bands", 870, 500, black},
    };
    // The probe points sit inside flat areas or exactly on one-pixel targets such as the line at y
    // 28, so a layout shift shows up under the name of the place.
    for (const auto& probe : probes) EXPECT_EQ(picture->at(probe.x, probe.y), probe.colour) << probe.place;
    EXPECT_EQ(closeProgram(0), 0);
}

TEST_F(TheProgram, AClickOnACheckBoxAndEnterInAFieldChangeAndSaveTheSettings) {
    const std::string window = startAndWait();
    clickAt(window, 578, 239);  // "AirOnly"
    EXPECT_TRUE(waitForStored("AIRBORNE_ONLY", "true"));
    // The notice shows in yellow on the green message line.
    EXPECT_TRUE(testing_support::waitUntil([&] {
        const auto picture = screenshot(window);
        if (!picture) return false;
        // Looks for a single yellow pixel among 297 by 15, because where the letters put their
        // strokes depends on the font.
        for (int x = 3; x < 300; ++x)
            for (int y = 455; y < 470; ++y)
                if (picture->at(x, y) == 0x00FFFF) return true;
        return false;
    }));

    clickAt(window, 150, 267);  // into the block-callsign field
    ASSERT_TRUE(runTool(xdotool(), {"type", "--delay", "20", "klm1234"}));
    ASSERT_TRUE(runTool(xdotool(), {"key", "Return"}));
    EXPECT_TRUE(waitForStored("BLOCK_CALLSIGN", "KLM1234"));  // upper case, and no Enter in it
    // Neither key may end the program; the check that it has not exited after both covers them
    // together.
    ASSERT_TRUE(runTool(xdotool(), {"key", "Escape"}));       // ignored: the window stays
    ASSERT_TRUE(runTool(xdotool(), {"key", "Return"}));       // the same callsign again
    EXPECT_FALSE(waitForExit(0, 200).has_value());
    EXPECT_EQ(closeProgram(0), 0);
    EXPECT_THAT(log(), HasSubstr("callsign 'KLM1234' was already set ..."));
}

TEST_F(TheProgram, ACloseRunsThroughTheWorkerAndSavesTheWindowsPlace) {
    const std::string window = startAndWait();
    // The position given here must come back as the text "123" and "77" from the parameter file
    // once the program has ended.
    ASSERT_TRUE(runTool(xdotool(), {"windowmove", window, "123", "77"}));
    EXPECT_EQ(closeProgram(0), 0);
    EXPECT_THAT(log(), HasSubstr("Exiting: USER CLOSED SIM"));
    EXPECT_EQ(stored(parametersFile(), "MAIN_WINDOW_X"), "123");
    EXPECT_EQ(stored(parametersFile(), "MAIN_WINDOW_Y"), "77");
}

TEST_F(TheProgram, ASecondInstanceEndsAtOnceAndLeavesTheLogAlone) {
    startAndWait();
    const std::string before = log();
    const std::size_t second = startProgram();
    // An exit status keeps the low eight bits, so -1 arrives as 255.
    EXPECT_EQ(waitForExit(second), 255);  // -1
    EXPECT_FALSE(std::filesystem::exists(programFolder() / "Log0.txt"));
    // The first instance may go on logging meanwhile, so only the part written before the second
    // start is compared.
    EXPECT_EQ(log().substr(0, before.size()), before);
    const std::string text = log();
    const std::size_t header = text.find("(utc) Tarnwick_P3D version");
    EXPECT_EQ(text.find("(utc) Tarnwick_P3D version", header + 1), std::string::npos);  // one first line only
    EXPECT_EQ(closeProgram(0), 0);
}

TEST_F(TheProgram, StartedOutsideItsFolderShowsUserError41UntilClosed) {
    // The folder must be empty for this call, as remove() throws on a directory with content.
    std::filesystem::remove(programFolder() / "docs");
    startProgram();
    const std::string window = waitForWindow();
    ASSERT_FALSE(window.empty());
    // The same point is lime in a normal run, as the band test shows.
    EXPECT_TRUE(waitForPixel(window, 870, 470, red));
    EXPECT_FALSE(waitForExit(0, 500).has_value());  // the error stays readable
    EXPECT_EQ(closeProgram(0), 0);
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("Error 41: Tarnwick_P3D must be run from the Tarnwick_P3D folder!"));
    EXPECT_THAT(text, HasSubstr("Exiting: SYSTEM ERROR"));
    EXPECT_THAT(text, HasSubstr("User closed Tarnwick_P3D"));
}

TEST_F(TheProgram, InProductionModeEndsOnItsOwn) {
    // With both arguments given the run is still a production run, and nobody closes it: the exit
    // with 0 has to come by itself.
    startProgram({"--no-production", "/PRODUCTION"});
    EXPECT_EQ(waitForExit(0), 0);
    EXPECT_THAT(log(), HasSubstr("\nproduction\n"));
    EXPECT_THAT(log(), HasSubstr("Exiting: USER CLOSED SIM"));
}

TEST_F(TheProgram, WithoutADisplayEndsWithTheReasonInTheLog) {
    // Removed first, so that finding the file after the end would prove that a run had begun and
    // saved its settings.
    std::filesystem::remove(parametersFile());
    const std::size_t index = startProgram({}, ":9999");
    EXPECT_EQ(waitForExit(index), 1);
    EXPECT_THAT(log(), HasSubstr("\nFailed to register window class\n          cannot open display ':9999'\n"));
    EXPECT_FALSE(std::filesystem::exists(parametersFile()));  // no run started
}

}  // namespace
