// Known folders, opening a folder without a shell, and the message box.
#include "platform/shell/known_folders.h"
#include "platform/shell/message_box.h"
#include "platform/shell/open_folder.h"
#include "platform/shell/recording_message_boxes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using testing_support::ScopedEnv;

// Checks where the folder look-ups take their paths from, how a folder is handed to xdg-open, and
// where a message box goes. The tests steer the code through environment variables held by
// ScopedEnv, so an override lasts only as long as its block or test. For the opener, a script of
// the same name is put first on PATH, and its exit code and running time decide the result.
TEST(KnownFolders, RoamingAppDataFollowsItsOrderOfSources) {
    ScopedEnv home("HOME", "/home/pilot");
    {
        ScopedEnv own("TARNWICK_APPDATA", "/data/roaming");
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(shell::gf_roamingAppDataFolder(), fs::path("/data/roaming"));
    }
    {
        ScopedEnv own("TARNWICK_APPDATA", std::nullopt);
        // XDG_CONFIG_HOME is used as it stands; only the HOME fallback below gets .config added.
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        EXPECT_EQ(shell::gf_roamingAppDataFolder(), fs::path("/xdg"));
    }
    {
        // An empty variable counts as unset, and a relative XDG path is skipped, so the search
        // falls through to HOME.
        ScopedEnv own("TARNWICK_APPDATA", "");
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
        EXPECT_EQ(shell::gf_roamingAppDataFolder(), fs::path("/home/pilot/.config"));
    }
}

TEST(KnownFolders, DocumentsAndProgramFilesComeFromTheirSettings) {
    ScopedEnv home("HOME", "/home/pilot");
    ScopedEnv docs("TARNWICK_DOCUMENTS", std::nullopt);
    EXPECT_EQ(shell::gf_documentsFolder(), fs::path("/home/pilot/Documents"));
    ScopedEnv pf("TARNWICK_PROGRAMFILES", std::nullopt);
    ScopedEnv pf86("TARNWICK_PROGRAMFILES_X86", "/opt/pf86");
    // Unlike the documents folder, this one has no fallback under HOME and gives an empty path.
    EXPECT_TRUE(shell::gf_programFilesFolder().empty());
    EXPECT_EQ(shell::gf_programFilesX86Folder(), fs::path("/opt/pf86"));
}

// A fake xdg-open first on PATH that writes each argument it gets on its own line.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override {
        writeOpener("printf '%s\\n' \"$@\" > \"" + (dir_ / "args.txt").string() + "\"\nexit 0\n");
        // The old PATH is read before the override is set and stays at the end, so the script can
        // still find tools such as sleep.
        path_.emplace("PATH", dir_.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"));
    }
    void TearDown() override { path_.reset(); }
    void writeOpener(const std::string& body) {
        const fs::path script = dir_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n" << body;
        // A new file is not executable, and the search along PATH would pass over it.
        chmod(script.c_str(), 0755);
    }
    std::string arguments() const { return testing_support::readFile(dir_ / "args.txt"); }
    // Must stay above dir_, which is initialised from it.
    const testing_support::TempFolder folder_;
    const fs::path dir_ = folder_.path();
    std::optional<ScopedEnv> path_;
};

TEST_F(FakeOpener, FolderArrivesAsOneArgumentWithoutAShell) {
    // Put into a shell command line, this name would split at the semicolon and run touch, leaving
    // a file called pwned in the current folder.
    const fs::path folder = dir_ / "My Docs; touch pwned";
    EXPECT_TRUE(shell::gf_openFolder(folder));
    EXPECT_EQ(arguments(), folder.string() + "\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST_F(FakeOpener, FailingOpenerIsReported) {
    // Replaces the script from SetUp; its exit code 4 has to come back as false.
    writeOpener("exit 4\n");
    EXPECT_FALSE(shell::gf_openFolder(dir_));
}

TEST_F(FakeOpener, OpenerThatStaysCountsAsOpened) {
    // exec turns the script's process into sleep itself, and the redirection keeps it from holding
    // the test's output open after the test has ended.
    writeOpener("exec sleep 2 >/dev/null 2>&1\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(shell::gf_openFolder(dir_, std::chrono::milliseconds(50)));
    // One second lies between the 50 ms wait and the opener's two seconds, so passing shows that
    // the call did not wait for the opener to end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(OpenFolder, MissingOpenerIsReported) {
    const testing_support::TempFolder empty;
    // PATH holds only an empty folder, so an xdg-open installed on the machine is not found
    // either.
    ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(shell::gf_openFolder(empty.path()));
}

TEST(MessageBox, PresenterSeesTheBoxAndStderrGetsItWithoutOne) {
    {
        // Takes the boxes while it exists; when the block ends, the next box goes to stderr.
        shell::RecordingMessageBoxes boxes;
        shell::gf_showMessageBox("Could not open", "TRWK", shell::MessageIcon::warning);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0], (shell::ShownMessageBox{"Could not open", "TRWK", shell::MessageIcon::warning}));
    }
    testing::internal::CaptureStderr();
    shell::gf_showMessageBox("Could not open", "TRWK", shell::MessageIcon::warning);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "TRWK (warning): Could not open\n");
}

}  // namespace
