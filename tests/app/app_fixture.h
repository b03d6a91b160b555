// Test helpers for the application shell: a scratch folder holding the log and the data folder,
// a recording window, fresh run state, and a virtual clock for the closing's waits.
#pragma once

#include "foundation/folders.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/worker_requests.h"
#include "foundation/wait_clock.h"
#include "platform/ui/recording_window.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace app_testing {

// Virtual time: sleeping jumps to the wake-up point at once. `onSleep` sees every sleep, e.g. to
// close the window after a while; a test that would sleep without end fails instead.
struct VirtualClock {
    using TimePoint = std::chrono::steady_clock::time_point;

    TimePoint time{};
    int sleeps = 0;
    int sleepLimit = 10000;
    std::function<void(VirtualClock&)> onSleep;

    WaitClock clock() {
        return WaitClock{[this] { return time; },
                         [this](TimePoint until) {
                             if (++sleeps > sleepLimit) throw std::runtime_error("virtual clock: endless wait");
                             if (until > time) time = until;
                             if (onSleep) onSleep(*this);
                         }};
    }
    double seconds() const { return std::chrono::duration<double>(time.time_since_epoch()).count(); }
};

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

// A fresh process state for each test: log and data folder in a scratch folder, defaults in
// every setting, nothing requested, an empty message line and a recording window.
class AppTest : public ::testing::Test {
protected:
    AppTest() {
        gf_resetDataFolder();
        std::filesystem::create_directories(gf_dataFolder());  // the entry point makes it
        gf_resetSettings();
        gf_resetRunControl();
        gf_resetWorkerRequests();
        liveryRebuildRequest.store(false);
        productionMode.store(false);
        gf_resetMessageLine();  // before the window exists, so its repaint is not recorded
        window_.install();
    }
    ~AppTest() override {
        productionMode.store(false);
        gf_resetRunControl();
        gf_resetWorkerRequests();
        liveryRebuildRequest.store(false);
        gf_resetMessageLine();
        gf_resetSettings();
        gf_resetDataFolder();
    }

    std::vector<std::string> logLines() const { return lines(folder_.logBody()); }

    std::vector<ui::MessageId> postedIds() {
        std::vector<ui::MessageId> ids;
        for (const auto& message : window_.posted()) ids.push_back(message.id);
        return ids;
    }

    ScratchFolder folder_;
    ui::RecordingWindow window_;

private:
    const testing_support::ScopedEnv appData_{"TARNWICK_APPDATA", (folder_.path() / "roaming").string()};
};

// "parameters.xml"'s value of the key, or nothing when the file or the key is missing.
inline std::optional<std::string> storedValue(const std::string& key) {
    pugi::xml_document document;
    if (!document.load_file(gf_parametersPath().c_str())) return std::nullopt;
    for (const pugi::xml_node entry : document.child("root").child("parameters").children("parameter")) {
        if (entry.attribute("name").as_string() == key) return std::string(entry.attribute("value").as_string());
    }
    return std::nullopt;
}

// The demo reference data files, as the program's folder holds them in "input".
inline void copyDemoDataFiles(const std::filesystem::path& input) {
    for (const char* name : {"dbase.enc", "airports.enc", "AIG-regcodes.enc"})
        std::filesystem::copy_file(std::filesystem::path(TARNWICK_DEMO_INPUT_DIR) / name, input / name);
}

// The program's folder ("docs", "input", "output") as the current folder for the test.
class ProgramFolderTest : public AppTest {
protected:
    ProgramFolderTest() {
        program_ = folder_.path() / "program";
        for (const char* sub : {"input", "output", "docs"}) std::filesystem::create_directories(program_ / sub);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(program_);
    }
    ~ProgramFolderTest() override { std::filesystem::current_path(previous_); }

    std::filesystem::path program_;
    std::filesystem::path previous_;
};

}  // namespace app_testing
