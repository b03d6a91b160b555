// The stand-in's command line and its replay plan.
#include "support/scoped_env.h"
#include "tools/rtfeed/feed_options.h"
#include "tools/rtfeed/feed_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks the feed tool's option parser and its schedule builder with no socket or feed file
// involved. The parser tests hand an argument list to one helper and look at the error text and
// the options that come back. The schedule tests fill in the input by hand and compare the order,
// times and text of the planned sends. Default ports come from the environment, so the test for
// them sets its variables before it parses.
rtfeed::OptionsResult parse(std::vector<std::string> arguments) { return rtfeed::gf_parseFeedOptions(arguments); }

TEST(RtfeedOptions, ReadsEveryOptionInBothSpellings) {
    // Two options use the equals sign and the other values stand as separate arguments; --repeat
    // is a flag and takes no value.
    const rtfeed::OptionsResult r = parse({"--traffic",
                                           "t.rtf",
                                           "--weather=w.txt",
                                           "--qnh",
                                           "998.7",
                                           "--qnh-every",
                                           "5",
                                           "--host",
                                           "127.0.0.1",
                                           "--traffic-port",
                                           "50001",
                                           "--weather-port=50002",
                                           "--from",
                                           "127.0.0.2",
                                           "--speed",
                                           "20",
                                           "--repeat",
                                           "--oversize",
                                           "20000",
                                           "--oversize-at",
                                           "1.5",
                                           "--record",
                                           "rec.txt",
                                           "--tcp-port",
                                           "50003",
                                           "--abort-after",
                                           "2",
                                           "--duration",
                                           "9"});
    // Stops here on a parse error, because the option fields would only add misleading failures.
    ASSERT_EQ(r.error, "");
    const rtfeed::FeedOptions& o = r.options;
    EXPECT_EQ(o.trafficFile, "t.rtf");
    EXPECT_EQ(o.weatherFile, "w.txt");
    // The pressure stays text, so it can be sent exactly as it was typed.
    EXPECT_EQ(o.qnhValue, "998.7");
    EXPECT_EQ(o.qnhEvery, 5.0);
    EXPECT_EQ(o.trafficPort, 50001);
    EXPECT_EQ(o.weatherPort, 50002);
    EXPECT_EQ(o.fromAddress, 0x7F000002u);
    EXPECT_EQ(o.speed, 20.0);
    EXPECT_TRUE(o.repeat);
    EXPECT_EQ(o.oversizeBytes, 20000u);
    EXPECT_EQ(o.oversizeAt, 1.5);
    EXPECT_EQ(o.recordFile, "rec.txt");
    EXPECT_EQ(o.tcpPort, 50003);
    EXPECT_EQ(o.abortAfter, 2.0);
    EXPECT_EQ(o.duration, 9.0);
}

TEST(RtfeedOptions, DefaultsAreTheProgramsFixedPorts) {
    // Both objects are named so that they live until the test ends; unnamed temporaries would be
    // gone before parse reads the environment.
    const testing_support::ScopedEnv traffic("TARNWICK_PORT_TRAFFIC", std::nullopt);
    const testing_support::ScopedEnv weather("TARNWICK_PORT_WEATHER", "50100");
    const rtfeed::OptionsResult r = parse({"--traffic", "t.rtf"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.trafficPort, 49005);
    // The variable's value replaces the built-in weather port, while the traffic port falls back
    // to 49005.
    EXPECT_EQ(r.options.weatherPort, 50100);
    EXPECT_EQ(r.options.tcpPort, 10747);
    EXPECT_EQ(r.options.host, 0x7F000001u);
    EXPECT_EQ(r.options.speed, 1.0);
}

struct BadCommandLine {
    // Becomes part of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as the struct.
void PrintTo(const BadCommandLine& c, std::ostream* out) { *out << c.name; }

class RtfeedBadOptions : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(RtfeedBadOptions, GiveAClearError) {
    const BadCommandLine& c = GetParam();
    const rtfeed::OptionsResult r = parse(c.arguments);
    // Compares the whole message, so any change of wording in the parser needs the same change in
    // the rows below.
    EXPECT_EQ(r.error, c.error);
    EXPECT_FALSE(r.options.help);
}

// The port rows try both sides of 1..65535. The datagram limit 65507 is 65535 less 20 bytes of IP
// header and 8 of UDP header. "01013" is refused because the value goes unquoted into JSON, where
// a number may not start with a spare zero. An unknown option leaves its value over as well, so
// both appear in that message.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RtfeedBadOptions,
    ::testing::Values(
        BadCommandLine{"NothingToDo", {}, "nothing to do: give --traffic, --weather, --qnh, --oversize or --record"},
        BadCommandLine{"MissingValue", {"--traffic"}, "--traffic: 1 required FILE missing"},
        BadCommandLine{
            "ZeroSpeed", {"--speed", "0", "--traffic", "t"}, "--speed: needs a number of seconds above 0, got \"0\""},
        BadCommandLine{
            "PortAbove65535", {"--traffic-port", "70000"}, "--traffic-port: needs a port 1..65535, got \"70000\""},
        BadCommandLine{"PortZero", {"--tcp-port=0"}, "--tcp-port: needs a port 1..65535, got \"0\""},
        BadCommandLine{
            "HostName", {"--from", "localhost"}, "--from: needs an IPv4 address such as 127.0.0.2, got \"localhost\""},
        BadCommandLine{"QnhWord", {"--qnh", "abc"}, "--qnh: needs a number, got \"abc\""},
        BadCommandLine{"QnhLeadingZero", {"--qnh", "01013"}, "--qnh: needs a number, got \"01013\""},
        BadCommandLine{
            "OversizeBeyondUdp", {"--oversize", "70000"}, "--oversize: needs a datagram size 1..65507, got \"70000\""},
        BadCommandLine{
            "AbortWithoutRecord", {"--traffic", "t", "--abort-after", "1"}, "--abort-after requires --record"},
        BadCommandLine{"QnhEveryWithoutQnh", {"--traffic", "t", "--qnh-every", "1"}, "--qnh-every requires --qnh"},
        BadCommandLine{"UnknownOption", {"--bogus", "1"}, "The following arguments were not expected: 1 --bogus"},
        BadCommandLine{"Positional", {"file.rtf"}, "The following argument was not expected: file.rtf"},
        BadCommandLine{
            "GivenTwice", {"--traffic", "a", "--traffic", "b"}, "--traffic: At Most 1 required but received 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfeedOptions, HelpIsAskedForInEitherSpellingAndListsEveryOption) {
    EXPECT_TRUE(parse({"--help"}).options.help);
    // Help is recognised next to other options too, not just when it stands alone.
    EXPECT_TRUE(parse({"--traffic", "t", "-h"}).options.help);
    EXPECT_EQ(parse({"--help"}).error, "");
    const std::string usage = rtfeed::gf_feedUsage();
    // The list is kept by hand: a new option is checked here only once it is added, together with
    // its value's placeholder.
    for (const char* option :
         {"--traffic FILE", "--weather FILE", "--qnh VALUE", "--qnh-every SECONDS", "--host ADDRESS",
          "--traffic-port N", "--weather-port N", "--from ADDRESS", "--speed N", "--repeat", "--oversize BYTES",
          "--oversize-at SECS", "--record FILE", "--tcp-port N", "--abort-after SECS", "--duration SECS", "Exit code:"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Turns pairs of offset in seconds and text into timed lines; the third field is 0 because no
// check here reads it.
std::vector<rtfeed::TimedLine> timed(std::vector<std::pair<double, std::string>> lines) {
    std::vector<rtfeed::TimedLine> out;
    for (auto& [offset, text] : lines) {
        out.push_back({offset, text, 0});
    }
    return out;
}

TEST(RtfeedSchedule, SpeedDividesOffsetsAndRepeatsFollowAtOnce) {
    rtfeed::ScheduleInput input;
    input.traffic = timed({{0, "a"}, {10, "b"}});
    input.weather = timed({{5, "w"}});
    input.speed = 10;
    input.repeat = true;
    input.oversizeBytes = 5;
    // Given in replay seconds like the lines' offsets, so at speed 10 it falls due after 1 s.
    input.oversizeAt = 10;
    const std::vector<rtfeed::Send> plan = rtfeed::gf_buildSchedule(input);
    std::vector<std::string> order;
    for (const rtfeed::Send& s : plan) {
        // Labels each send with its time in tenths of a second: the weather line at offset 5 is
        // due at 0.5 s and reads "5:w@w".
        order.push_back(std::to_string(static_cast<int>(s.at * 10)) + ":" + s.datagram +
                        (s.target == rtfeed::Target::Weather ? "@w" : ""));
    }
    // Repeating doubles the feed lines but not the oversized datagram, which comes after the lines
    // due at the same moment.
    EXPECT_EQ(order, (std::vector<std::string>{"0:a", "0:a", "5:w@w", "5:w@w", "10:b", "10:b", "10:XXXXX"}));
}

TEST(RtfeedSchedule, QnhRepeatsUntilTheReplayEndsOrTheTimeLimit) {
    rtfeed::ScheduleInput input;
    input.traffic = timed({{0, "a"}, {25, "b"}});
    input.qnhValue = "1013";
    input.qnhEvery = 10;
    std::vector<double> qnhTimes;
    for (const rtfeed::Send& s : rtfeed::gf_buildSchedule(input)) {
        // The input has no weather lines, so whatever goes to the weather target is a pressure
        // message.
        if (s.target == rtfeed::Target::Weather) {
            EXPECT_EQ(s.datagram, "{\"QNH\": 1013}");
            qnhTimes.push_back(s.at);
        }
    }
    // The next one would be due at 30 s, after the last traffic line at 25 s, so it is not
    // planned.
    EXPECT_EQ(qnhTimes, (std::vector<double>{0, 10, 20}));

    input.duration = 3.5;  // wall seconds; at speed 10 that is 35 replay seconds
    input.speed = 10;
    qnhTimes.clear();
    int traffic = 0;
    for (const rtfeed::Send& s : rtfeed::gf_buildSchedule(input)) {
        (s.target == rtfeed::Target::Weather ? qnhTimes.push_back(s.at) : void(++traffic));
    }
    // With a limit set, the messages run on past the last line: replay seconds 0, 10, 20 and 30
    // become 0 to 3, and 4 s would exceed 3.5 s.
    EXPECT_EQ(qnhTimes, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(traffic, 2);

    input.duration = 2.0;  // "b" at 2.5 s is past the limit
    traffic = 0;
    for (const rtfeed::Send& s : rtfeed::gf_buildSchedule(input)) {
        traffic += s.target == rtfeed::Target::Traffic;
    }
    // Only "a" at 0 s is left, so the limit cuts file lines as well as repeated messages.
    EXPECT_EQ(traffic, 1);
}

}  // namespace
