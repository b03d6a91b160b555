// The built tools answer --help with their usage on standard output and exit code 0.
#include "platform/process/child_process.h"
#include "support/temp_folder.h"
#include "support/tool_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Starts each command line tool as a child process with --help, sends its output to a file in a
// temporary folder, and checks the exit code and the usage line. Each ToolCase gives toolProgram
// the two strings it uses to find the program, so adding a tool needs only a new case.
struct ToolCase {
    const char* name;
    const char* variable;
    const char* relative;
    const char* usageLine;
};

void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.name; }

class ToolHelp : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolHelp, PrintsTheUsageAndExitsWithZero) {
    const ToolCase& c = GetParam();
    const testing_support::TempFolder folder;
    const std::string output = (folder / "help.txt").string();
    auto child = platform::gf_startProcess(testing_support::toolProgram(c.variable, c.relative), {"--help"}, output);
    // Stops here when the process did not start, because the next line dereferences child.
    ASSERT_TRUE(child);
    // The wait must come before the file is read, or the output could still be incomplete.
    EXPECT_EQ(platform::gf_waitProcess(*child, 10000), 0);
    EXPECT_NE(testing_support::readFile(output).find(c.usageLine), std::string::npos);
}

// Only the start of the usage text is compared, so options can change freely.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolHelp,
    ::testing::Values(ToolCase{"Rtfeed", "TARNWICK_RTFEED_BIN", "../tools/rtfeed/tarnwick-rtfeed",
                               "Usage: tarnwick-rtfeed [OPTIONS]"},
                      ToolCase{"Datakit", "TARNWICK_DATAKIT_BIN", "../tools/datakit/tarnwick-datakit",
                               "Usage: tarnwick-datakit [OPTIONS] SUBCOMMAND"},
                      ToolCase{"Routegen", "TARNWICK_ROUTEGEN_BIN", "../tools/routegen/tarnwick-routegen",
                               "Usage: tarnwick-routegen [OPTIONS]"},
                      ToolCase{"Tracesummary", "TARNWICK_TRACESUMMARY_BIN",
                               "../tools/tracesummary/tarnwick-tracesummary",
                               "Usage: tarnwick-tracesummary [OPTIONS]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
