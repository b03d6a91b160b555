// Timed feed files: offsets, comments, bad lines, and the shipped sample recording.
#include "tools/rtfeed/feed_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 29 comma-separated fields.
std::string trafficLine(const std::string& callsign) {
    // The text up to the callsign makes fields 0 to 9, and the loop adds 10 to 28, which gives 29
    // in all.
    std::string line = "RTTFC,4736262,52.3,4.7,2500,-800,0,57,160," + callsign;
    for (int i = 10; i < 29; ++i) {
        line += ",f";
    }
    return line;
}

TEST(RtfeedFile, ReadsOffsetsAndDatagramsSkippingCommentsAndBlanks) {
    // The lines with datagrams are numbers 4, 6 and 7 of the text: the comments and blank lines in
    // between are skipped but still counted. The last two are out of time order, and the last has
    // no line end.
    const std::string text = "# header\n\n   \n0 " + trafficLine("A") + "\r\n  # indented comment\n" + "12.5\t" +
                             trafficLine("B") + "\n3 " + trafficLine("C");
    const rtfeed::FeedFile file = rtfeed::gf_parseFeedText(text, rtfeed::FeedKind::Traffic);
    EXPECT_TRUE(file.problems.empty());
    ASSERT_EQ(file.lines.size(), 3u);
    // Ordered by offset; the CR of a CR LF line is not part of the datagram.
    EXPECT_EQ(file.lines[0].offset, 0.0);
    EXPECT_EQ(file.lines[0].text, trafficLine("A"));
    EXPECT_EQ(file.lines[0].lineNumber, 4);
    EXPECT_EQ(file.lines[1].offset, 3.0);
    EXPECT_EQ(file.lines[1].lineNumber, 7);
    EXPECT_EQ(file.lines[2].offset, 12.5);
    EXPECT_EQ(file.lines[2].text, trafficLine("B"));
}

// A and C share offset 1 and must stay in that order behind B, so the sort has to be a stable one.
TEST(RtfeedFile, EqualOffsetsKeepFileOrder) {
    const std::string text = "1 " + trafficLine("A") + "\n0 " + trafficLine("B") + "\n1 " + trafficLine("C") + "\n";
    const rtfeed::FeedFile file = rtfeed::gf_parseFeedText(text, rtfeed::FeedKind::Traffic);
    ASSERT_EQ(file.lines.size(), 3u);
    EXPECT_EQ(file.lines[0].text, trafficLine("B"));
    EXPECT_EQ(file.lines[1].text, trafficLine("A"));
    EXPECT_EQ(file.lines[2].text, trafficLine("C"));
}

// A line that can't be used and the whole text of the problem it must cause.
struct BadLineCase {
    const char* name;
    std::string line;
    std::string problem;
};

void PrintTo(const BadLineCase& c, std::ostream* out) { *out << c.name; }

class RtfeedBadLine : public ::testing::TestWithParam<BadLineCase> {};

// The good line after the bad one shows that reading goes on. Its number is 2, so a line that is
// left out still counts.
TEST_P(RtfeedBadLine, IsReportedWithItsNumberAndLeftOut) {
    const BadLineCase& c = GetParam();
    const rtfeed::FeedFile file =
        rtfeed::gf_parseFeedText(c.line + "\n2 " + trafficLine("ok"), rtfeed::FeedKind::Traffic);
    EXPECT_EQ(file.problems, std::vector<std::string>{c.problem});
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].lineNumber, 2);
}

// An offset is plain digits with an optional fraction: a sign or an exponent is refused, even
// where a usual number parser would take 1e3 as 1000. Without a blank in the line, the whole of it
// is taken as the offset, hence the long message in the last case.
INSTANTIATE_TEST_SUITE_P(
    Lines, RtfeedBadLine,
    ::testing::Values(
        BadLineCase{"WordOffset", "abc " + trafficLine("A"), "line 1: offset \"abc\" is not a number of seconds"},
        BadLineCase{"NegativeOffset", "-1 " + trafficLine("A"), "line 1: offset \"-1\" is not a number of seconds"},
        BadLineCase{"ExponentOffset", "1e3 " + trafficLine("A"), "line 1: offset \"1e3\" is not a number of seconds"},
        BadLineCase{"NoDatagram", "5", "line 1: no datagram after the offset"},
        BadLineCase{"NoOffset", trafficLine("A"),
                    "line 1: offset \"" + trafficLine("A") + "\" is not a number of seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own drop rules get to see short lines.
TEST(RtfeedFile, ShortTrafficLinesAreKeptWithAWarning) {
    std::string twentyEight = trafficLine("A");
    // Cutting at the last comma leaves 28 fields, one below the limit, so the test would notice a
    // limit that is off by one.
    twentyEight.erase(twentyEight.rfind(','));
    const rtfeed::FeedFile file =
        rtfeed::gf_parseFeedText("1 a,b,c\n2 " + twentyEight + "\n3 " + trafficLine("B"), rtfeed::FeedKind::Traffic);
    // Problems stand for lines left out, warnings for lines that are kept. A short line must give
    // only the second.
    EXPECT_TRUE(file.problems.empty());
    ASSERT_EQ(file.lines.size(), 3u);
    EXPECT_EQ(file.lines[0].text, "a,b,c");
    EXPECT_EQ(file.lines[1].text, twentyEight);
    EXPECT_EQ(file.warnings,
              (std::vector<std::string>{
                  "line 1: a traffic line of 3 comma-separated fields (the program drops lines of fewer than 29)",
                  "line 2: a traffic line of 28 comma-separated fields (the program drops lines of fewer than 29)"}));
}

TEST(RtfeedFile, WeatherLinesNeedOnlyADatagram) {
    const rtfeed::FeedFile file =
        rtfeed::gf_parseFeedText("0 {\"QNH\": 1013}\n10 not json at all\n20\n", rtfeed::FeedKind::Weather);
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_EQ(file.lines[0].text, "{\"QNH\": 1013}");
    EXPECT_EQ(file.lines[1].text, "not json at all");  // bad datagrams are the program's to judge
    ASSERT_EQ(file.problems.size(), 1u);
    EXPECT_EQ(file.problems[0], "line 3: no datagram after the offset");
}

TEST(RtfeedFile, MissingFileThrowsWithItsPath) {
    // Caught by hand because EXPECT_THROW checks the type only, and the path in the message
    // matters here.
    try {
        rtfeed::gf_readFeedFile("/nonexistent/feed.rtf", rtfeed::FeedKind::Traffic);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot read /nonexistent/feed.rtf");
    }
}

TEST(RtfeedFile, SampleRecordingIsCleanRealTrafficAroundSchiphol) {
    // Found from this source file's own path, so the test needs the source tree in the place where
    // it was compiled.
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../data/traffic/sample.rtf";
    const rtfeed::FeedFile file = rtfeed::gf_readFeedFile(path.string(), rtfeed::FeedKind::Traffic);
    EXPECT_TRUE(file.problems.empty());
    ASSERT_GE(file.lines.size(), 20u);
    ASSERT_LE(file.lines.size(), 40u);
    for (const rtfeed::TimedLine& line : file.lines) {
        EXPECT_EQ(line.text.rfind("RTTFC,", 0), 0u);
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.text.find(',', start);
            // At the last field comma is npos, so the length is a huge number, which substr cuts
            // to the end of the line. An empty field after a last comma is kept.
            fields.push_back(line.text.substr(start, comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        EXPECT_GE(fields.size(), 29u) << "line " << line.lineNumber;
        // The EXPECT above doesn't stop the test, and the checks below read up to field 17, so a
        // short line must be passed over here.
        if (fields.size() < 29) continue;
        // Within about 10 NM of EHAM, a time stamp that moves with the offset, a known type.
        EXPECT_NEAR(std::stod(fields[2]), 52.31, 0.15);
        // The span is wider than for latitude because a degree of longitude is shorter here: at 52
        // degrees north, 0.25 of one is about 9 NM, the same as 0.15 of a degree of latitude.
        EXPECT_NEAR(std::stod(fields[3]), 4.76, 0.25);
        // The time stamp less the offset must be the same base for every line, within a hundredth
        // of a second, so playing the file by its offsets keeps the pace of its time stamps.
        EXPECT_NEAR(std::stod(fields[14]) - line.offset, 1766318400.0, 0.01);
        EXPECT_TRUE(fields[10] == "B738" || fields[10] == "A320" || fields[10] == "E190") << fields[10];
        // rfind with position 0 can match only at the start, so this is a test for a prefix.
        EXPECT_TRUE(fields[9].rfind("KLM", 0) == 0 || fields[9].rfind("TRA", 0) == 0) << fields[9];
        EXPECT_EQ(fields[17], "adsb_icao");
    }
}

}  // namespace
