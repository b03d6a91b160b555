// Older generations of a file: shifting, missing sources, and where the "0" goes.
#include "foundation/file_generations.h"

#include "foundation/log.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Checks how copies of a file are shifted to older names by building small files in a scratch
// folder, calling the save functions and reading the results back. The text in a file says which
// generation it came from, so a wrong shift shows up as the wrong text under a name. The fixture
// opens a log inside the same folder before a test starts, which lets the error tests compare the
// logged lines as well. The table at the end runs the three-generation save over chosen mixes of
// present and absent files.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

using testing_support::readFile;

class FileGenerationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log gets its own subfolder, so its files do not mix with the files under test.
        fs::create_directories(folder / "log");
        gf_openLogIn(folder / "log");
    }
    void TearDown() override { gf_closeLog(); }
    // Closes the log before reading it, so call it after the last save whose messages matter.
    // TearDown then closes the log a second time.
    std::string logBody() { return testing_support::closeAndReadLogBody(folder / "log"); }
    testing_support::TempFolder scratch;
    // Bound to the path held by scratch, so scratch must stay declared above it.
    const fs::path& folder = scratch.path();
};

TEST_F(FileGenerationsTest, OnlyTheFileGivesItsFirstGeneration) {
    writeFile(folder / "a.txt", "current");
    EXPECT_TRUE(gf_saveUpto3GenerationsOf(folder / "a.txt"));
    EXPECT_EQ(readFile(folder / "a0.txt"), "current");
    EXPECT_FALSE(fs::exists(folder / "a00.txt"));
    EXPECT_FALSE(fs::exists(folder / "a000.txt"));
    EXPECT_EQ(readFile(folder / "a.txt"), "current");
}

// Expects the oldest copy to be replaced first: g00 goes to a000, g0 to a00, then g to a0. Copying
// in the other order would spread "g" through all the names. The text "g000" has no older name to
// move to and is gone.
TEST_F(FileGenerationsTest, AllFourPresentShiftBackAndTheOldestIsLost) {
    writeFile(folder / "a.txt", "g");
    writeFile(folder / "a0.txt", "g0");
    writeFile(folder / "a00.txt", "g00");
    writeFile(folder / "a000.txt", "g000");
    EXPECT_TRUE(gf_saveUpto3GenerationsOf(folder / "a.txt"));
    EXPECT_EQ(readFile(folder / "a0.txt"), "g");
    EXPECT_EQ(readFile(folder / "a00.txt"), "g0");
    EXPECT_EQ(readFile(folder / "a000.txt"), "g00");
}

// A missing source counts as success: both calls return true, log nothing and create no file.
TEST_F(FileGenerationsTest, MissingFileIsNothingToDo) {
    EXPECT_TRUE(gf_save1GenerationOf(folder / "none.xml"));
    EXPECT_TRUE(gf_saveUpto3GenerationsOf(folder / "none.xml"));
    // Nothing but the log's folder was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(logBody(), "");
}

TEST_F(FileGenerationsTest, SaveOneGenerationOverwritesTheOldCopy) {
    writeFile(folder / "b.xml", "new");
    writeFile(folder / "b0.xml", "old");
    EXPECT_TRUE(gf_save1GenerationOf(folder / "b.xml"));
    EXPECT_EQ(readFile(folder / "b0.xml"), "new");
}

TEST_F(FileGenerationsTest, NoDotInTheFileNameIsLoggedAndCopiesNothing) {
    // The folder's dot must not take the "0": the copy would land in a folder "my0.data".
    fs::create_directories(folder / "my.data");
    writeFile(folder / "my.data" / "plain", "x");
    EXPECT_FALSE(gf_save1GenerationOf(folder / "my.data" / "plain"));
    EXPECT_FALSE(gf_saveUpto3GenerationsOf(folder / "my.data" / "plain"));
    EXPECT_FALSE(fs::exists(folder / "my0.data"));
    // Built before the log is read, because the full path is part of both expected lines.
    const std::string path = (folder / "my.data" / "plain").string();
    EXPECT_EQ(logBody(), "==> gf_save1GenerationOf: no dot in filename: " + path +
                             "\n==> gf_saveUpto3GenerationsOf: no dot in filename: " + path + "\n");
}

// The folder named c000.txt makes the first copy, c00 to c000, fail. The result must be false, yet
// c0 still moves to c00 and c to c0.
TEST_F(FileGenerationsTest, FailedCopyIsLoggedAndLaterStepsStillRun) {
    writeFile(folder / "c.txt", "g");
    writeFile(folder / "c0.txt", "g0");
    writeFile(folder / "c00.txt", "g00");
    fs::create_directories(folder / "c000.txt");  // a folder in the way of the oldest copy
    EXPECT_FALSE(gf_saveUpto3GenerationsOf(folder / "c.txt"));
    // Both later steps ran: skipping one would lose a generation.
    EXPECT_EQ(readFile(folder / "c00.txt"), "g0");
    EXPECT_EQ(readFile(folder / "c0.txt"), "g");
    const std::string body = logBody();
    // A find that starts at position 0 from the back tests for a prefix. The reason after "failed:
    // " comes from the system and differs between platforms, so it is left out of the comparison.
    EXPECT_EQ(
        body.rfind("==> copy " + (folder / "c00.txt").string() + " -> " + (folder / "c000.txt").string() + " failed: ",
                   0),
        0u)
        << body;
}

}  // namespace

// Which of the four files exist before the save, and what each holds after it (empty: absent).
struct GenerationCase {
    const char* name;
    std::array<bool, 4> present;  // a, a0, a00, a000 holding "g", "g0", "g00", "g000"
    std::array<const char*, 4> after;
};

// GoogleTest finds this through the namespace of GenerationCase, so it must stay beside the
// struct. It makes failures show the case name instead of raw bytes.
void PrintTo(const GenerationCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class FileGenerationsTable : public FileGenerationsTest, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(FileGenerationsTable, EachCopyReceivesItsYoungerNeighbourOnlyWhenThatExists) {
    const std::array<const char*, 4> names{"a.txt", "a0.txt", "a00.txt", "a000.txt"};
    const std::array<const char*, 4> contents{"g", "g0", "g00", "g000"};
    const GenerationCase& c = GetParam();
    for (std::size_t i = 0; i < 4; ++i) {
        if (c.present[i]) writeFile(folder / names[i], contents[i]);
    }
    EXPECT_TRUE(gf_saveUpto3GenerationsOf(folder / "a.txt"));
    for (std::size_t i = 0; i < 4; ++i) {
        // The table holds plain char pointers, so the entry is turned into a string to test its
        // text rather than its address.
        if (std::string(c.after[i]).empty()) {
            EXPECT_FALSE(fs::exists(folder / names[i])) << names[i];
        } else {
            EXPECT_EQ(readFile(folder / names[i]), c.after[i]) << names[i];
        }
    }
}

// The "gap" row is the least obvious: a00 is copied to a000, a0 is absent so a00 keeps "g00", and
// a is copied to a0. That leaves g, g, g00, g00. The names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ZeroToFourCopies, FileGenerationsTable,
                         ::testing::Values(GenerationCase{"none", {false, false, false, false}, {"", "", "", ""}},
                                           GenerationCase{"one", {true, false, false, false}, {"g", "g", "", ""}},
                                           GenerationCase{"two", {true, true, false, false}, {"g", "g", "g0", ""}},
                                           GenerationCase{"three", {true, true, true, false}, {"g", "g", "g0", "g00"}},
                                           GenerationCase{"four", {true, true, true, true}, {"g", "g", "g0", "g00"}},
                                           GenerationCase{"gap", {true, false, true, false}, {"g", "g", "g00", "g00"}}),
                         [](const ::testing::TestParamInfo<GenerationCase>& info) {
                             return std::string(info.param.name);
                         });
