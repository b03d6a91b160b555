// The stand-in's command line: what to replay, where to, how fast, and what to record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rtfeed {

struct FeedOptions {
    std::string trafficFile;
    std::string weatherFile;
    std::string qnhValue;   // a number; sent as {"QNH": <value>}
    double qnhEvery = 0.0;  // replay seconds between QNH datagrams; 0: once at the start
    std::uint32_t host = 0x7F000001;
    std::uint16_t trafficPort = 0;
    std::uint16_t weatherPort = 0;
    std::optional<std::uint32_t> fromAddress;  // the sending socket is bound to it
    double speed = 1.0;
    bool repeat = false;            // every datagram twice in a row
    std::size_t oversizeBytes = 0;  // 0: none
    double oversizeAt = 0.0;
    std::string recordFile;  // non-empty: connect to the TCP server and record its lines
    std::uint16_t tcpPort = 10747;
    std::optional<double> abortAfter;  // wall seconds after connecting: reset the connection
    std::optional<double> duration;    // wall seconds: the whole run ends then
    bool help = false;
};

struct OptionsResult {
    FeedOptions options;
    std::string error;  // empty when the command line is good
};

// The ports default to 49005 and 49004, or to TARNWICK_PORT_TRAFFIC and
// TARNWICK_PORT_WEATHER when set.
OptionsResult gf_parseFeedOptions(const std::vector<std::string>& arguments);
std::string gf_feedUsage();

}  // namespace rtfeed
