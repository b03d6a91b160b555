// Running the program itself for end-to-end tests: a private X server (Xvfb), a prepared program
// folder with its own data and runtime folders, the program as a child process, and the X tools
// that click, type and take pictures of its window.
#pragma once

#include "app_fixture.h"
#include "platform/process/child_process.h"
#include "support/temp_folder.h"
#include "support/tool_program.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace app_testing {

// An 8-bit RGB picture (what "import" writes as PPM).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // As a Windows colour value, 0x00BBGGRR; 0xFFFFFFFF outside.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return rgb[i] | (rgb[i + 1] << 8) | (rgb[i + 2] << 16);
    }
};

inline std::optional<Picture> readPpm(const std::filesystem::path& file) {
    const std::string bytes = testing_support::readFile(file);
    std::istringstream in(bytes);
    std::string magic;
    Picture p;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    if (magic != "P6" || maxValue != 255 || p.width <= 0 || p.height <= 0) return std::nullopt;
    in.get();
    const std::size_t size = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (bytes.size() < start + size) return std::nullopt;
    p.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return p;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = testing_support::findOnPath("Xvfb");
        xdotool_ = testing_support::findOnPath("xdotool");
        import_ = testing_support::findOnPath("import");
        if (xvfb_.empty() || xdotool_.empty() || import_.empty())
            GTEST_SKIP() << "Xvfb, xdotool and ImageMagick's import are needed (scripts/setup installs them)";
        program_ = std::filesystem::absolute(testing_support::toolProgram("TARNWICK_PROGRAM", "../app/tarnwick"));
        ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
        for (const char* sub : {"prog/docs", "prog/input", "appdata/Tarnwick_P3D", "runtime", "out"})
            std::filesystem::create_directories(folder_ / sub);
        writeProgramData();
        startDisplay();
    }

    void TearDown() override {
        for (platform::ChildProcess& child : programs_) platform::gf_stopProcess(child, 10000);
        // What the processes said, for a failure's reader.
        if (HasFailure()) {
            for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out")) {
                if (entry.path().extension() == ".err" || entry.path().filename() == "xvfb.txt")
                    std::cerr << "--- " << entry.path().filename().string() << ":\n"
                              << testing_support::readFile(entry.path()) << "\n";
            }
        }
        if (display_) platform::gf_stopProcess(*display_, 5000);
    }

    // A display of its own: Xvfb picks a free number and writes it to the file. The display counts
    // once a client can talk to it; one that cannot be reached is given up for another.
    void startDisplay() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (display_) platform::gf_stopProcess(*display_, 5000);
            const std::filesystem::path number = folder_ / "out" / ("display" + std::to_string(attempt));
            platform::ProcessOptions options;
            options.outputFiles = {{3, number.string()}, {2, (folder_ / "out" / "xvfb.txt").string()}};
            display_ = platform::gf_startProcess(
                xvfb_, {"-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, options);
            ASSERT_TRUE(display_);
            if (!testing_support::waitUntil(
                    [&] {
                        const std::string text = testing_support::readFile(number);
                        return !text.empty() && text.back() == '\n';
                    },
                    std::chrono::seconds(20)))
                continue;
            std::string text = testing_support::readFile(number);
            text.pop_back();
            displayName_ = ":" + text;
            if (testing_support::waitUntil([&] { return runTool(xdotool_, {"getdisplaygeometry"}).has_value(); },
                                           std::chrono::seconds(10)))
                return;
        }
        FAIL() << "no X display could be started";
    }

    // What a run reads: the demo data files, and settings that name the demo simulator's folders.
    void writeProgramData() const {
        app_testing::copyDemoDataFiles(programFolder() / "input");
        const std::filesystem::path sim(TARNWICK_DEMO_SIM_DIR);
        folder_.write(parametersFile(), "<root><parameters><parameter name=\"SIM_INSTALL_PATH\" value=\"" +
                                            sim.string() + "\"/><parameter name=\"lfolder0\" value=\"" +
                                            (sim / "Addons/AIG_AI/SimObjects/Airplanes").string() +
                                            "\"/><parameter name=\"SCAN_AIRPORTS\" value=\"false\"/>"
                                            "</parameters></root>");
    }

    std::filesystem::path programFolder() const { return folder_ / "prog"; }
    std::filesystem::path parametersFile() const { return folder_ / "appdata" / "Tarnwick_P3D" / "parameters.xml"; }
    std::string log() const { return testing_support::readFile(programFolder() / "Log.txt"); }

    platform::ProcessOptions programOptions(const std::string& name) const {
        platform::ProcessOptions options;
        options.workingFolder = programFolder().string();
        // No simulator and no download site answer: the run waits for the simulator.
        options.environment = {{"DISPLAY", displayName_},
                               {"TARNWICK_APPDATA", (folder_ / "appdata").string()},
                               {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
                               {"TARNWICK_DOWNLOAD_SITE", "http://127.0.0.1:9/downloads/"},
                               {"TARNWICK_SIMHOST_PORT", "9"}};
        options.outputFiles = {{1, (folder_ / "out" / (name + ".out")).string()},
                               {2, (folder_ / "out" / (name + ".err")).string()}};
        return options;
    }

    // Starts the program (on another display when one is named); the index of its process.
    std::size_t startProgram(const std::vector<std::string>& arguments = {}, const std::string& display = {}) {
        const std::string name = "tarnwick" + std::to_string(programs_.size());
        platform::ProcessOptions options = programOptions(name);
        if (!display.empty()) options.environment.front().second = display;
        std::optional<platform::ChildProcess> child = platform::gf_startProcess(program_, arguments, options);
        EXPECT_TRUE(child);
        programs_.push_back(child.value_or(platform::ChildProcess{}));
        return programs_.size() - 1;
    }

    // The exit code once the program has ended within the limit.
    std::optional<int> waitForExit(std::size_t index, int limitMs = 30000) {
        return platform::gf_waitProcess(programs_[index], limitMs);
    }
    // The close request of the desktop's session end (SIGTERM), then the exit code.
    std::optional<int> closeProgram(std::size_t index) { return platform::gf_stopProcess(programs_[index], 30000); }

    // Runs an X tool on the display and gives what it printed; nullopt when it failed.
    std::optional<std::string> runTool(const std::string& tool, const std::vector<std::string>& arguments) {
        const std::filesystem::path output = folder_ / "out" / ("tool" + std::to_string(++toolRuns_) + ".txt");
        platform::ProcessOptions options;
        options.environment = {{"DISPLAY", displayName_}};
        options.outputFiles = {{1, output.string()}, {2, (folder_ / "out" / "tools.err").string()}};
        std::optional<platform::ChildProcess> child = platform::gf_startProcess(tool, arguments, options);
        if (!child) return std::nullopt;
        const std::optional<int> code = platform::gf_waitProcess(*child, 20000);
        if (!code) platform::gf_stopProcess(*child, 1000);
        if (code != 0) return std::nullopt;
        return testing_support::readFile(output);
    }

    // The program's window, once it is shown.
    std::string waitForWindow() {
        std::string id;
        testing_support::waitUntil(
            [&] {
                const auto found = runTool(xdotool_, {"search", "--onlyvisible", "--name", "^Tarnwick_P3D$"});
                if (!found || found->empty()) return false;
                id = found->substr(0, found->find('\n'));
                return true;
            },
            std::chrono::seconds(30));
        return id;
    }

    std::optional<Picture> screenshot(const std::string& window) {
        const std::filesystem::path file = folder_ / "out" / "shot.ppm";
        if (!runTool(import_, {"-window", window, "-depth", "8", "ppm:" + file.string()})) return std::nullopt;
        return readPpm(file);
    }

    // Waits until the window's pixel at (x, y) has the colour (0x00BBGGRR).
    bool waitForPixel(const std::string& window, int x, int y, std::uint32_t colour) {
        return testing_support::waitUntil(
            [&] {
                const auto picture = screenshot(window);
                return picture && picture->at(x, y) == colour;
            },
            std::chrono::seconds(30));
    }

    // Clicks the window at the point of its client area.
    void clickAt(const std::string& window, int x, int y) {
        ASSERT_TRUE(runTool(xdotool_, {"mousemove", "--window", window, std::to_string(x), std::to_string(y)}));
        ASSERT_TRUE(runTool(xdotool_, {"click", "1"}));
    }

    std::string xdotool() const { return xdotool_; }

    testing_support::TempFolder folder_;

private:
    std::string xvfb_;
    std::string xdotool_;
    std::string import_;
    std::string program_;
    std::optional<platform::ChildProcess> display_;
    std::string displayName_;
    std::vector<platform::ChildProcess> programs_;
    int toolRuns_ = 0;
};

}  // namespace app_testing
