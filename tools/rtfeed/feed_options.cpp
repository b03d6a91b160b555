// Parsing the stand-in's command line.
#include "tools/rtfeed/feed_options.h"

#include "platform/net/endpoint.h"
#include "platform/net/port_override.h"
#include "tools/rtfeed/feed_file.h"

#include <charconv>
#include <string_view>

namespace rtfeed {

namespace {

// The largest payload of one IPv4 UDP datagram.
constexpr std::size_t maxDatagram = 65507;

// A JSON number: -?digits[.digits][e[+-]digits], no leading zeros before more digits.
bool lf_isJsonNumber(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    const std::size_t first = i;
    const std::size_t whole = digits();
    if (whole == 0 || (whole > 1 && text[first] == '0')) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// Reads one option's value into the options; returns the error text or empty.
std::string lf_takeValue(FeedOptions& o, std::string_view name, const std::string& value) {
    auto bad = [&](std::string_view wanted) {
        return "--" + std::string(name) + " needs " + std::string(wanted) + ", got \"" + value + "\"";
    };
    auto port = [&](std::uint16_t& target) -> std::string {
        const auto parsed = net::gf_parsePort(value);
        if (!parsed || *parsed == 0) {
            return bad("a port 1..65535");
        }
        target = *parsed;
        return {};
    };
    auto seconds = [&](double& target, bool positive) -> std::string {
        if (!gf_parseSeconds(value, target) || (positive && target <= 0.0)) {
            return bad(positive ? "a number of seconds above 0" : "a number of seconds");
        }
        return {};
    };
    if (name == "traffic") {
        o.trafficFile = value;
    } else if (name == "weather") {
        o.weatherFile = value;
    } else if (name == "qnh") {
        if (!lf_isJsonNumber(value)) {
            return bad("a number");
        }
        o.qnhValue = value;
    } else if (name == "qnh-every") {
        return seconds(o.qnhEvery, true);
    } else if (name == "host" || name == "from") {
        const auto address = net::gf_parseIPv4(value);
        if (!address) {
            return bad("an IPv4 address such as 127.0.0.2");
        }
        if (name == "host") {
            o.host = *address;
        } else {
            o.fromAddress = *address;
        }
    } else if (name == "traffic-port") {
        return port(o.trafficPort);
    } else if (name == "weather-port") {
        return port(o.weatherPort);
    } else if (name == "tcp-port") {
        return port(o.tcpPort);
    } else if (name == "speed") {
        return seconds(o.speed, true);
    } else if (name == "oversize") {
        std::size_t bytes = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bytes);
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || bytes == 0 ||
            bytes > maxDatagram) {
            return bad("a datagram size 1.." + std::to_string(maxDatagram));
        }
        o.oversizeBytes = bytes;
    } else if (name == "oversize-at") {
        return seconds(o.oversizeAt, false);
    } else if (name == "record") {
        o.recordFile = value;
    } else if (name == "abort-after") {
        double after = 0.0;
        std::string error = seconds(after, false);
        o.abortAfter = after;
        return error;
    } else if (name == "duration") {
        double limit = 0.0;
        std::string error = seconds(limit, true);
        o.duration = limit;
        return error;
    } else {
        return "unknown option --" + std::string(name);
    }
    return {};
}

}  // namespace

OptionsResult gf_parseFeedOptions(const std::vector<std::string>& arguments) {
    OptionsResult result;
    FeedOptions& o = result.options;
    o.trafficPort = net::gf_portWithOverride(net::trafficPortEnvVariable, net::defaultTrafficPort).port;
    o.weatherPort = net::gf_portWithOverride(net::weatherPortEnvVariable, net::defaultWeatherPort).port;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (argument.substr(0, 2) != "--") {
            result.error = "unexpected argument \"" + arguments[i] + "\"";
            return result;
        }
        argument.remove_prefix(2);
        if (argument == "help") {
            o.help = true;
            continue;
        }
        if (argument == "repeat") {
            o.repeat = true;
            continue;
        }
        std::string_view name = argument;
        std::string value;
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = std::string(argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            result.error = "--" + std::string(name) + " needs a value";
            return result;
        }
        result.error = lf_takeValue(o, name, value);
        if (!result.error.empty()) {
            return result;
        }
    }
    if (o.abortAfter && o.recordFile.empty()) {
        result.error = "--abort-after needs --record";
    } else if (o.qnhEvery > 0.0 && o.qnhValue.empty()) {
        result.error = "--qnh-every needs --qnh";
    } else if (!o.help && o.trafficFile.empty() && o.weatherFile.empty() && o.qnhValue.empty() &&
               o.oversizeBytes == 0 && o.recordFile.empty()) {
        result.error = "nothing to do: give --traffic, --weather, --qnh, --oversize or --record";
    }
    return result;
}

std::string gf_feedUsage() {
    return R"(usage: tarnwick-rtfeed [options]
Plays RealTraffic: replays traffic and weather datagrams over UDP and records the lines of
the program's TCP server.
  --traffic FILE       traffic file: "<offset seconds> <traffic line>" per line, # comments
  --weather FILE       weather file: "<offset seconds> <JSON datagram>" per line
  --qnh VALUE          send {"QNH": VALUE} to the weather port at the start
  --qnh-every SECONDS  ... and again every SECONDS until the replay ends
  --host ADDRESS       where the datagrams and the TCP connection go (127.0.0.1)
  --traffic-port N     traffic port (49005, or $TARNWICK_PORT_TRAFFIC)
  --weather-port N     weather port (49004, or $TARNWICK_PORT_WEATHER)
  --from ADDRESS       bind the sending socket to this address first (e.g. 127.0.0.2)
  --speed N            replay N times faster than real time (1)
  --repeat             send every datagram twice in a row
  --oversize BYTES     send one datagram of BYTES bytes to the traffic port ...
  --oversize-at SECS   ... at this replay offset (0)
  --record FILE        connect to the TCP server and write every line it sends to FILE;
                       the replay starts once connected
  --tcp-port N         the program's TCP server port (10747)
  --abort-after SECS   reset the TCP connection SECS after connecting, then connect again
  --duration SECS      end the whole run after SECS (wall time)
Offsets and --qnh-every are replay seconds (divided by --speed); --abort-after and
--duration are wall seconds. Without --duration the run ends when everything is sent and,
with --record, the server has closed the connection.
Exit code: 0 done, 1 bad lines in a file or failed sends, 2 bad options or no socket.
)";
}

}  // namespace rtfeed
