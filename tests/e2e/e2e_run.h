// The main job end to end, as scripts/demo runs it: a private X display, the simulator stand-in
// with the demo scenario, the program in its window with the demo data, and the RealTraffic
// stand-in replaying the recorded hour at Schiphol, all faster than real time; what happened is
// read from the stand-in's trace and the program's log.
#pragma once

#include "platform/net/udp_socket.h"
#include "platform/process/child_process.h"
#include "support/temp_folder.h"
#include "support/tool_program.h"
#include "support/wait_until.h"
#include "tools/routegen/demo_inputs.h"
#include "tools/tracesummary/run_summary.h"
#include "tools/tracesummary/run_trace.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Simulator seconds per wall second, for the stand-ins and the program's clock alike.
inline constexpr double speed = 6.0;
#if defined(__SANITIZE_THREAD__)
inline constexpr bool underThreadSanitizer = true;
#else
inline constexpr bool underThreadSanitizer = false;
#endif
// The demo scenario's user stand (D43 at Schiphol) and the program's default range.
inline constexpr LatLon userStand{52.316767, 4.770258};
inline constexpr double rangeNm = 40.0;

inline fs::path demoData() { return TARNWICK_DEMO_DATA_DIR; }
inline fs::path demoHour() { return demoData() / "traffic" / "demo-hour.rtf"; }

inline std::uint16_t freeUdpPort() {
    net::UdpSocket socket;
    if (socket.open() != 0 || socket.bind({net::loopbackAddress, 0}) != 0) return 0;
    return socket.localEndpoint().value_or(net::Endpoint{}).port;
}

// Whether something listens on the UDP port of this machine (the program's traffic reader).
inline bool udpPortListening(std::uint16_t port) {
    std::ifstream table("/proc/net/udp");
    const std::string suffix = fmt::format(":{:04X}", port);
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() >= suffix.size() && local.compare(local.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

// The recorded hour from `from` seconds on, with its offsets moved to start at 0: a feed that
// resumes where an earlier one stopped.
inline std::string feedFrom(double from) {
    std::ifstream in(demoHour());
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find(' ');
        const double offset = std::stod(line.substr(0, space));
        if (offset >= from) out += fmt::format("{:.2f}{}\n", offset - from, line.substr(space));
    }
    return out;
}

class DemoRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = testing_support::findOnPath("Xvfb");
        python_ = testing_support::findOnPath("python3");
        if (xvfb_.empty() || python_.empty())
            GTEST_SKIP() << "Xvfb and python3 are needed (scripts/setup installs them)";
        for (const char* sub : {"prog/docs", "prog/input", "appdata/Tarnwick_P3D", "runtime", "out"})
            fs::create_directories(folder_ / sub);
        for (const char* file : {"dbase.enc", "airports.enc", "AIG-regcodes.enc"})
            fs::copy_file(fs::path(TARNWICK_DEMO_INPUT_DIR) / file, programFolder() / "input" / file);
        fs::copy(demoData() / "airports", programFolder() / "airports", fs::copy_options::recursive);
        const fs::path sim(TARNWICK_DEMO_SIM_DIR);
        testing_support::writeFile(parametersFile(),
                                   fmt::format(R"(<root><parameters><parameter name="SIM_INSTALL_PATH" value="{}"/>
<parameter name="lfolder0" value="{}"/><parameter name="lfolder1" value="{}"/>
<parameter name="SCAN_LIVERIES" value="true"/><parameter name="SCAN_AIRPORTS" value="false"/>
<parameter name="AUTO_RANGE" value="false"/></parameters></root>)",
                                               sim.string(), (sim / "Addons/AIG_AI/SimObjects/Airplanes").string(),
                                               (sim / "SimObjects/Airplanes").string()));
        startDisplay();
        startSite();
    }

    void TearDown() override {
        if (program_) platform::gf_stopProcess(*program_, 30000);
        for (platform::ChildProcess& child : children_) platform::gf_stopProcess(child, 5000);
        if (display_) platform::gf_stopProcess(*display_, 5000);
        if (HasFailure()) {
            for (const auto& entry : fs::directory_iterator(folder_ / "out"))
                if (entry.path().extension() == ".txt")
                    std::cerr << "--- " << entry.path().filename().string() << ":\n"
                              << testing_support::readFile(entry.path()).substr(0, 4000) << "\n";
            std::cerr << "--- Log.txt (end):\n" << lastOf(log(), 6000) << "\n";
        }
    }

    // The demo scenario with `events` (the stand-in's scripted events) added; its trace in
    // out/<name>.jsonl. On `port`, or a free one (then `simPort_`).
    void startSimulator(const std::string& name, const nlohmann::json& events = nlohmann::json::array(),
                        std::uint16_t port = 0) {
        nlohmann::json scenario =
            nlohmann::json::parse(testing_support::readFile(demoData() / "demo" / "scenario.json"));
        scenario["events"] = events;
        const fs::path scenarioFile = folder_ / "out" / (name + ".json");
        testing_support::writeFile(scenarioFile, scenario.dump());
        const fs::path portFile = folder_ / "out" / (name + ".port");
        platform::ProcessOptions options;
        options.outputFiles = {{1, out(name + ".txt")}, {2, out(name + ".txt")}};
        const auto child = platform::gf_startProcess(
            tool("TARNWICK_SIMHOST_BIN", "../tools/simhost/tarnwick-simhost"),
            {"--port", std::to_string(port), "--port-file", portFile.string(), "--scenario", scenarioFile.string(),
             "--trace", trace(name).string(), "--speed", fmt::format("{}", speed)},
            options);
        ASSERT_TRUE(child);
        simulator_ = &children_.emplace_back(*child);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !testing_support::readFile(portFile).empty(); }, 20s))
            << "the simulator stand-in did not listen";
        simPort_ = static_cast<std::uint16_t>(std::stoi(testing_support::readFile(portFile)));
    }

    // The program with its clock at the replay's speed.
    void startProgram() {
        platform::ProcessOptions options;
        options.workingFolder = programFolder().string();
        options.environment = {{"DISPLAY", displayName_},
                               {"TARNWICK_APPDATA", (folder_ / "appdata").string()},
                               {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
                               {"TARNWICK_DOWNLOAD_SITE", siteBase_},
                               {"TARNWICK_SIMHOST_PORT", std::to_string(simPort_)},
                               {"TARNWICK_PORT_TRAFFIC", std::to_string(trafficPort_)},
                               {"TARNWICK_PORT_WEATHER", std::to_string(weatherPort_)},
                               {"TARNWICK_TIME_SCALE", fmt::format("{}", speed)}};
        options.outputFiles = {{1, out("tarnwick.txt")}, {2, out("tarnwick.txt")}};
        program_ = platform::gf_startProcess(tool("TARNWICK_PROGRAM", "../app/tarnwick"), {}, options);
        ASSERT_TRUE(program_);
        ASSERT_TRUE(testing_support::waitUntil([&] { return udpPortListening(trafficPort_); }, 120s))
            << "the program's traffic reader never listened";
    }

    // RealTraffic replaying `feed` (the recorded hour when empty) for `wallSeconds`.
    void startFeed(const std::string& name, double wallSeconds, const std::string& feed = {}) {
        fs::path file = demoHour();
        if (!feed.empty()) {
            file = folder_ / "out" / (name + ".rtf");
            testing_support::writeFile(file, feed);
        }
        platform::ProcessOptions options;
        options.outputFiles = {{1, out(name + ".txt")}, {2, out(name + ".txt")}};
        const auto child = platform::gf_startProcess(
            tool("TARNWICK_RTFEED_BIN", "../tools/rtfeed/tarnwick-rtfeed"),
            {"--traffic", file.string(), "--speed", fmt::format("{}", speed), "--traffic-port",
             std::to_string(trafficPort_), "--weather-port", std::to_string(weatherPort_), "--qnh", "1013",
             "--qnh-every", "60", "--duration", fmt::format("{}", wallSeconds)},
            options);
        ASSERT_TRUE(child);
        feed_ = &children_.emplace_back(*child);
    }

    // The desktop's close request; the program's exit code.
    int closeProgram() { return platform::gf_stopProcess(*program_, 60000); }

    // The trace as it stands (a line being written is left for the next read).
    tracesummary::RunTrace readTrace(const std::string& name) const {
        const std::string text = testing_support::readFile(trace(name));
        const fs::path whole = folder_ / "out" / (name + ".whole.jsonl");
        testing_support::writeFile(whole, text.substr(0, text.rfind('\n') + 1));
        return tracesummary::gf_readRunTrace(whole.string());
    }
    // Waits until the trace shows `done`, at most `bound` of wall time.
    bool waitForTrace(const std::string& name, const std::function<bool(const tracesummary::RunTrace&)>& done,
                      std::chrono::seconds bound) const {
        return testing_support::waitUntil([&] { return done(readTrace(name)); }, bound);
    }
    // After the program's close: the simulator takes the closed client's aircraft away.
    bool waitForAllRemoved(const std::string& name) const {
        return waitForTrace(
            name,
            [](const tracesummary::RunTrace& t) {
                return std::all_of(t.objects.begin(), t.objects.end(),
                                   [](const auto& o) { return o.second.removedAt.has_value(); });
            },
            30s);
    }
    tracesummary::RunSummary summary(const std::string& name) const {
        return tracesummary::gf_summarise(readTrace(name), tracesummary::gf_readLogCounts(logFile().string()),
                                          stands());
    }
    static std::vector<routegen::DemoStand> stands() {
        return routegen::gf_readDemoStands(
            (demoData() / "download_site" / "P3D" / "archive" / "stock" / "EHAM.xml").string());
    }

    fs::path programFolder() const { return folder_ / "prog"; }
    fs::path parametersFile() const { return folder_ / "appdata" / "Tarnwick_P3D" / "parameters.xml"; }
    fs::path logFile() const { return programFolder() / "Log.txt"; }
    std::string log() const { return testing_support::readFile(logFile()); }
    fs::path trace(const std::string& name) const { return folder_ / "out" / (name + ".jsonl"); }
    std::string out(const std::string& name) const { return (folder_ / "out" / name).string(); }

    static std::string lastOf(const std::string& text, std::size_t size) {
        return text.size() > size ? text.substr(text.size() - size) : text;
    }
    static std::size_t countOf(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    testing_support::TempFolder folder_;
    std::optional<platform::ChildProcess> program_;
    // The latest of each; stopping one marks it ended, so the tear-down leaves it.
    platform::ChildProcess* simulator_ = nullptr;
    platform::ChildProcess* feed_ = nullptr;
    std::uint16_t simPort_ = 0;
    std::uint16_t trafficPort_ = freeUdpPort();
    std::uint16_t weatherPort_ = freeUdpPort();

private:
    static std::string tool(const char* variable, const fs::path& relative) {
        return fs::absolute(testing_support::toolProgram(variable, relative)).string();
    }

    // A display of its own: Xvfb picks a free number and writes it to descriptor 3.
    void startDisplay() {
        const fs::path number = folder_ / "out" / "display";
        platform::ProcessOptions options;
        options.outputFiles = {{3, number.string()}, {2, out("xvfb.txt")}};
        display_ = platform::gf_startProcess(
            xvfb_, {"-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}, options);
        ASSERT_TRUE(display_);
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                const std::string text = testing_support::readFile(number);
                return !text.empty() && text.back() == '\n';
            },
            20s))
            << "no X display";
        std::string text = testing_support::readFile(number);
        text.pop_back();
        displayName_ = ":" + text;
    }

    // The maker's download site on loopback, as scripts/demo has it: the data kit's archived
    // parking files and no version list.
    void startSite() {
        fs::create_directories(folder_ / "site");
        fs::create_directory_symlink(demoData() / "download_site", folder_ / "site" / "downloads");
        platform::ProcessOptions options;
        options.outputFiles = {{1, out("site.txt")}, {2, out("site.txt")}};
        const auto child = platform::gf_startProcess(
            python_,
            {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", (folder_ / "site").string(), "0"},
            options);
        ASSERT_TRUE(child);
        children_.push_back(*child);
        std::string port;
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                const std::string text = testing_support::readFile(out("site.txt"));
                const std::size_t at = text.find(" port ");
                if (at == std::string::npos) return false;
                port = text.substr(at + 6, text.find(' ', at + 6) - at - 6);
                return !port.empty();
            },
            20s))
            << "the download site did not start";
        siteBase_ = fmt::format("http://127.0.0.1:{}/downloads/", port);
    }

    std::string xvfb_;
    std::string python_;
    std::string siteBase_;
    std::optional<platform::ChildProcess> display_;
    std::string displayName_;
    std::deque<platform::ChildProcess> children_;
};

}  // namespace e2e
