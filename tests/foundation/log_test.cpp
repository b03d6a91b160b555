// The log file: generations, first line, line kinds, whole lines under concurrency, banners.
#include "foundation/log.h"

#include "foundation/shell_state/stop_request.h"
#include "foundation/time_texts.h"
#include "platform/process/file_size_cap.h"
#include "support/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing_support::readFile;

// Tests the log by writing lines and reading the file back, either after closing it or while it is
// still open. Closing first shows what was written in the end, while reading an open log shows
// what has already left the buffer. This helper cuts such text into lines, and the line feed at
// the end adds no empty one. The log and its two stop flags are shared by the whole process, so
// the fixture puts them back after a test.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogTest : public ::testing::Test {
protected:
    // Runs after a failed test too, so a flag left set cannot silence lines in the next one.
    void TearDown() override {
        gf_closeLog();
        stopRequest.stop = false;
        programClosing = false;
    }
    // Closes the log and drops its first line, which carries the time and so changes between runs.
    std::string body() { return testing_support::closeAndReadLogBody(folder); }
    testing_support::TempFolder scratch;
    const fs::path& folder = scratch.path();
};

// Each opening moves the older logs one name back, so after four runs "run 1" has travelled
// through Log0 and Log00 to Log000.
TEST_F(LogTest, FourOpeningsKeepThreeOlderGenerations) {
    const fs::path previous = fs::current_path();
    // gf_openLog takes no folder and writes to the current one. The old folder is restored before
    // the scratch folder is removed.
    fs::current_path(folder);
    for (int run = 1; run <= 4; ++run) {
        gf_openLog();
        gf_logLine("run " + std::to_string(run));
        gf_closeLog();
        if (run == 1) {
            EXPECT_TRUE(fs::exists("Log.txt"));
            // The first opening had no older log to move.
            EXPECT_FALSE(fs::exists("Log0.txt"));
        }
    }
    fs::current_path(previous);
    // Each file's lines after the first, compared whole so every generation is reported.
    std::map<std::string, std::vector<std::string>> bodies;
    for (const char* name : {"Log.txt", "Log0.txt", "Log00.txt", "Log000.txt"}) {
        auto lines = splitLines(readFile(folder / name));
        // A missing file reads as empty text and gives no lines, so there may be nothing to erase.
        // It then shows up as an empty entry in the comparison.
        if (!lines.empty()) lines.erase(lines.begin());
        bodies[name] = lines;
    }
    const std::map<std::string, std::vector<std::string>> expected{
        {"Log.txt", {"run 4"}}, {"Log0.txt", {"run 3"}}, {"Log00.txt", {"run 2"}}, {"Log000.txt", {"run 1"}}};
    EXPECT_EQ(bodies, expected);
}

TEST_F(LogTest, FirstLineNamesUtcTimeProductVersionAndSimulator) {
    gf_openLogIn(folder);
    gf_closeLog();
    const std::string text = readFile(folder / "Log.txt");
    // regex_match must cover the whole text, so this also proves that opening writes a single line
    // ending in a line feed.
    EXPECT_TRUE(std::regex_match(text, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
                                                  "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Okt|Nov|Dec) "
                                                  "\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4} \\(utc\\) "
                                                  "Tarnwick_P3D version 12\\.2\\.0 for Prepar3D v5/v6\n")))
        << text;
}

TEST_F(LogTest, FirstLineCarriesTheSystemClockInUtc) {
    const UnixSeconds before = gf_systemClockSeconds();
    gf_openLogIn(folder);
    const UnixSeconds after = gf_systemClockSeconds();
    gf_closeLog();
    const std::string text = readFile(folder / "Log.txt");
    bool matched = false;
    // The second may change while the log is being opened. Any second from before to after is
    // accepted: with 100 and 101, both texts are tried.
    for (UnixSeconds t = before; t <= after; ++t)
        matched = matched || text == gf_utcTimeText(t) + " (utc) Tarnwick_P3D version 12.2.0 for Prepar3D v5/v6\n";
    EXPECT_TRUE(matched) << text;
}

TEST_F(LogTest, LineKindsHaveTheirPrefixesAndLineFeedsOnly) {
    gf_openLogIn(folder);
    gf_logLine("plain");
    gf_logError("bad");
    gf_logLineFlush("flushed");
    gf_logIndented("more");
    // A line feed inside the text is written as it stands. The file is read in binary mode, so a
    // carriage return would make the comparison fail.
    gf_logLine("two\nlines");
    EXPECT_EQ(body(), "plain\n==> bad\nflushed\n          more\ntwo\nlines\n");
}

TEST_F(LogTest, ErrorLineIsOnDiskBeforeTheCallReturns) {
    gf_openLogIn(folder);
    // Not flushed by itself. The flush of the error line must carry it to disk too, and in the
    // right order.
    gf_logLine("buffered");
    gf_logError("disk full");
    // Read while the log stays open: the flush must already have happened.
    const std::string text = readFile(folder / "Log.txt");
    EXPECT_NE(text.find("buffered\n==> disk full\n"), std::string::npos) << text;
}

// After a failed write the stream must not stay failed: once space is back, lines arrive again.
TEST_F(LogTest, WritingResumesWhenSpaceComesBackAfterAFailedWrite) {
    const fs::path log = folder / "Log.txt";
    // Runs in a child process, so the limit on file size does not touch the other tests. The cap
    // leaves room for 4 more bytes, fewer than either error line needs, so both writes fail. The
    // child ends with _Exit, which flushes nothing, so the last line reaches the file only if
    // gf_logError flushed it. Exit code 3 means the limit did not work and the test proved
    // nothing.
    EXPECT_EXIT(
        {
            gf_openLogIn(folder);
            gf_logError("before");
            {
                const std::uintmax_t cap = fs::file_size(log) + 4;
                const platform::FileSizeCap full(cap);
                gf_logError("while the disk is full");
                gf_logError("still full");
                if (fs::file_size(log) > cap) std::_Exit(3);  // the cap did not hold
            }
            gf_logError("after space came back");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string text = readFile(log);
    EXPECT_THAT(text, HasSubstr("\n==> before\n"));
    // The leading line feed matters: leftover bytes of a failed line must not stand in front of
    // the new one.
    EXPECT_THAT(text, EndsWith("\n==> after space came back\n"));
}

struct LineKindCase {
    const char* name;
    void (*write)(std::string_view);
    // True when the line must be in the file as soon as the call returns.
    bool flushed;
};

void PrintTo(const LineKindCase& c, std::ostream* out) { *out << c.name; }

class LogLineKind : public LogTest, public ::testing::WithParamInterface<LineKindCase> {};

// Read while the log is open: a flushed kind is on disk at once, the others wait in the buffer
// (the traffic tick logs every 10 ms and must not pay a flush per line).
TEST_P(LogLineKind, ReachesTheDiskAtOnceOnlyWhenItsKindFlushes) {
    const LineKindCase& c = GetParam();
    gf_openLogIn(folder);
    c.write("the line");
    // Compares both ways: a flushed kind must be found, and a buffered one must not be there yet.
    EXPECT_EQ(readFile(folder / "Log.txt").find("the line") != std::string::npos, c.flushed);
    // Proves that a line missing above was waiting in the buffer and not lost.
    gf_flushLog();
    EXPECT_THAT(readFile(folder / "Log.txt"), HasSubstr("the line\n"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogLineKind,
                         ::testing::Values(LineKindCase{"Plain", gf_logLine, false},
                                           LineKindCase{"Error", gf_logError, true},
                                           LineKindCase{"PlainFlushed", gf_logLineFlush, true},
                                           LineKindCase{"Indented", gf_logIndented, false},
                                           LineKindCase{"UnlessStopping", gf_logLineUnlessStopping, false}),
                         [](const ::testing::TestParamInfo<LineKindCase>& info) {
                             return std::string(info.param.name);
                         });

// The flags are set one after the other, so each is shown to be enough by itself. Plain lines are
// still written while stopping, and clearing both flags brings the silent kind back.
TEST_F(LogTest, UnlessStoppingIsSilentWhileStopOrClosingIsSet) {
    gf_openLogIn(folder);
    gf_logLineUnlessStopping("running");
    stopRequest.stop = true;
    gf_logLineUnlessStopping("while stopping");
    gf_logLine("plain while stopping");
    stopRequest.stop = false;
    programClosing = true;
    gf_logLineUnlessStopping("while closing");
    programClosing = false;
    gf_logLineUnlessStopping("again");
    EXPECT_EQ(body(), "running\nplain while stopping\nagain\n");
}

TEST_F(LogTest, EightThreadsWriteWholeLines) {
    gf_openLogIn(folder);
    constexpr int threads = 8;
    constexpr int linesEach = 2000;
    // Holds the threads back until all eight exist, so that they write at the same time rather
    // than one after another.
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t, &go] {
            while (!go) std::this_thread::yield();
            // Each thread has its own letter and length: thread 2 writes 42 times "c". A line
            // mixed from two threads, or cut short, can then be recognised.
            const std::string text = "thread " + std::to_string(t) + " " + std::string(40 + t, 'a' + t);
            for (int i = 0; i < linesEach; ++i) {
                // Tested first, so i = 300 is indented and i = 100 is an error. Of 2000 lines, 667
                // are indented, 13 are errors and 1320 are plain.
                if (i % 3 == 0)
                    gf_logIndented(text);
                else if (i % 100 == 0)
                    gf_logError(text);
                else
                    gf_logLine(text);
            }
        });
    }
    go = true;
    // The threads must have finished before body() closes the log, or their last lines would be
    // skipped.
    for (auto& writer : writers) writer.join();
    const auto lines = splitLines(body());
    // 8 times 2000 is 16000 lines; a lost or split line changes the number.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * linesEach));
    // Group 1 is the optional prefix, group 2 the thread number and group 3 its letters.
    const std::regex whole("(          |==> )?thread ([0-7]) ([a-h]+)");
    std::vector<int> counts(threads);
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        const int t = std::stoi(match[2].str());
        EXPECT_EQ(match[3].str(), std::string(40 + t, 'a' + t)) << line;
        ++counts[t];
    }
    for (int count : counts) EXPECT_EQ(count, linesEach);
}

// Writing without an open log is allowed and does nothing. The early line is not kept for later
// either, so it does not appear once the log opens.
TEST_F(LogTest, WritesBeforeOpeningAndAfterClosingAreSkipped) {
    gf_logLine("nowhere");
    gf_openLogIn(folder);
    gf_logLine("kept");
    gf_closeLog();
    gf_logError("after close");
    EXPECT_EQ(body(), "kept\n");
}

TEST(LogOpening, UnwritableFolderRaisesFailedToWrite) {
    const testing_support::TempFolder scratch;
    // Neither folder exists, and opening the log must not create them but raise an error that
    // names the file.
    const fs::path missing = scratch.path() / "missing" / "nested";
    try {
        gf_openLogIn(missing);
        // Reached when no error is raised; without it the test would pass in that case.
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to write file " + (missing / "Log.txt").string());
    }
}

TEST(StarBanner, BuildsTheWidthAndTitleForms) {
    struct Case {
        std::int64_t countA, countB;
        bool leading, trailing;
        const char* title;
        std::string expected;
    };
    // The two counts are added and an odd sum goes up to the next even width, so 3 gives 4 stars.
    // A title is added to that width: 70 gives 34 stars on either side, two blanks and the 10
    // letters, 80 characters in all. If the title plus its two blanks does not fit below the
    // width, the bare title is used; it drops the leading line feed but keeps the trailing one.
    const Case cases[] = {
        {3, 0, false, false, "", "****"},
        {70, 0, true, false, "parameters", "\n" + std::string(34, '*') + " parameters " + std::string(34, '*')},
        {70, 10, false, true, "", std::string(80, '*') + "\n"},
        {4, 0, true, false, "ab", "ab"},         // 2 + 2 is not below 4: the bare title, no line feed
        {5, 0, false, false, "ab", "** ab **"},  // width 6: w + L characters
        {8, 2, true, true, "long title", "long title\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gf_starBanner(c.countA, c.countB, c.leading, c.trailing, c.title), c.expected) << c.title;
}

}  // namespace
