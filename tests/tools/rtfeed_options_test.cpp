// The stand-in's command line and its replay plan.
#include "support/scoped_env.h"
#include "tools/rtfeed/feed_options.h"
#include "tools/rtfeed/feed_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

rtfeed::OptionsResult parse(std::vector<std::string> arguments) { return rtfeed::gf_parseFeedOptions(arguments); }

TEST(RtfeedOptions, ReadsEveryOptionInBothSpellings) {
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
    ASSERT_EQ(r.error, "");
    const rtfeed::FeedOptions& o = r.options;
    EXPECT_EQ(o.trafficFile, "t.rtf");
    EXPECT_EQ(o.weatherFile, "w.txt");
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
    const testing_support::ScopedEnv traffic("TARNWICK_PORT_TRAFFIC", std::nullopt);
    const testing_support::ScopedEnv weather("TARNWICK_PORT_WEATHER", "50100");
    const rtfeed::OptionsResult r = parse({"--traffic", "t.rtf"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.trafficPort, 49005);
    EXPECT_EQ(r.options.weatherPort, 50100);
    EXPECT_EQ(r.options.tcpPort, 10747);
    EXPECT_EQ(r.options.host, 0x7F000001u);
    EXPECT_EQ(r.options.speed, 1.0);
}

TEST(RtfeedOptions, BadCommandLinesGiveAClearError) {
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{}, "nothing to do: give --traffic, --weather, --qnh, --oversize or --record"},
        {{"--traffic"}, "--traffic needs a value"},
        {{"--speed", "0", "--traffic", "t"}, "--speed needs a number of seconds above 0, got \"0\""},
        {{"--traffic-port", "70000"}, "--traffic-port needs a port 1..65535, got \"70000\""},
        {{"--from", "localhost"}, "--from needs an IPv4 address such as 127.0.0.2, got \"localhost\""},
        {{"--qnh", "abc"}, "--qnh needs a number, got \"abc\""},
        {{"--qnh", "01013"}, "--qnh needs a number, got \"01013\""},
        {{"--oversize", "70000"}, "--oversize needs a datagram size 1..65507, got \"70000\""},
        {{"--traffic", "t", "--abort-after", "1"}, "--abort-after needs --record"},
        {{"--traffic", "t", "--qnh-every", "1"}, "--qnh-every needs --qnh"},
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"file.rtf"}, "unexpected argument \"file.rtf\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.arguments).error, c.error);
    }
    EXPECT_TRUE(parse({"--help"}).options.help);
}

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
    input.oversizeAt = 10;
    const std::vector<rtfeed::Send> plan = rtfeed::gf_buildSchedule(input);
    std::vector<std::string> order;
    for (const rtfeed::Send& s : plan) {
        order.push_back(std::to_string(static_cast<int>(s.at * 10)) + ":" + s.datagram +
                        (s.target == rtfeed::Target::Weather ? "@w" : ""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"0:a", "0:a", "5:w@w", "5:w@w", "10:b", "10:b", "10:XXXXX"}));
}

TEST(RtfeedSchedule, QnhRepeatsUntilTheReplayEndsOrTheTimeLimit) {
    rtfeed::ScheduleInput input;
    input.traffic = timed({{0, "a"}, {25, "b"}});
    input.qnhValue = "1013";
    input.qnhEvery = 10;
    std::vector<double> qnhTimes;
    for (const rtfeed::Send& s : rtfeed::gf_buildSchedule(input)) {
        if (s.target == rtfeed::Target::Weather) {
            EXPECT_EQ(s.datagram, "{\"QNH\": 1013}");
            qnhTimes.push_back(s.at);
        }
    }
    EXPECT_EQ(qnhTimes, (std::vector<double>{0, 10, 20}));

    input.duration = 3.5;  // wall seconds; at speed 10 that is 35 replay seconds
    input.speed = 10;
    qnhTimes.clear();
    int traffic = 0;
    for (const rtfeed::Send& s : rtfeed::gf_buildSchedule(input)) {
        (s.target == rtfeed::Target::Weather ? qnhTimes.push_back(s.at) : void(++traffic));
    }
    EXPECT_EQ(qnhTimes, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(traffic, 2);

    input.duration = 2.0;  // "b" at 2.5 s is past the limit
    traffic = 0;
    for (const rtfeed::Send& s : rtfeed::gf_buildSchedule(input)) {
        traffic += s.target == rtfeed::Target::Traffic;
    }
    EXPECT_EQ(traffic, 1);
}

}  // namespace
