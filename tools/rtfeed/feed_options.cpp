// Parsing the stand-in's command line.
#include "tools/rtfeed/feed_options.h"

#include "platform/net/endpoint.h"
#include "platform/net/port_override.h"
#include "tools/rtfeed/feed_file.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>
#include <string_view>

namespace rtfeed {

namespace {

// The largest payload of one IPv4 UDP datagram.
constexpr std::size_t maxDatagram = 65507;

// A JSON number: -?digits[.digits][e[+-]digits], no leading zeros before more digits.
bool lf_isJsonNumber(std::string_view text) {
    // One pass from left to right: i is the read position, and digits() moves it over a run of
    // digits and returns how many there were.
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
    // "0" and "0.5" pass, "013" does not: a leading zero must be the only digit of the whole part.
    if (whole == 0 || (whole > 1 && text[first] == '0')) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        // A point needs at least one digit after it, so "1013." is refused; the exponent below has
        // the same rule.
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
    // Anything left over, as in "1013hPa", makes the text bad. This matters because gf_qnhDatagram
    // puts the text unquoted into a JSON object.
    return i == text.size();
}

// Each check gives the empty text for a good value, else what the option needs; CLI11 puts
// the option's name in front.
std::string lf_needs(std::string_view wanted, const std::string& value) {
    return "needs " + std::string(wanted) + ", got \"" + value + "\"";
}

std::string lf_checkPort(const std::string& value) {
    const auto port = net::gf_parsePort(value);
    // Port 0 is refused even when it parses, since no datagram or connection can be addressed to
    // it.
    return port && *port != 0 ? std::string() : lf_needs("a port 1..65535", value);
}

std::string lf_checkAddress(const std::string& value) {
    return net::gf_parseIPv4(value) ? std::string() : lf_needs("an IPv4 address such as 127.0.0.2", value);
}

std::string lf_checkQnh(const std::string& value) {
    // Only the form is checked and the text is kept as typed, so "1013.20" goes out with its last
    // zero.
    return lf_isJsonNumber(value) ? std::string() : lf_needs("a number", value);
}

std::string lf_checkSeconds(const std::string& value) {
    double seconds = 0.0;
    // The parsed number is dropped here; lf_convert parses the text again once the whole command
    // line is good. Zero is allowed, as it is a valid offset.
    return gf_parseSeconds(value, seconds) ? std::string() : lf_needs("a number of seconds", value);
}

std::string lf_checkPositiveSeconds(const std::string& value) {
    double seconds = 0.0;
    // Zero has to be refused for --speed, because gf_buildSchedule divides every offset by it, and
    // for --qnh-every, where 0 stands for sending once.
    return gf_parseSeconds(value, seconds) && seconds > 0.0 ? std::string()
                                                            : lf_needs("a number of seconds above 0", value);
}

std::optional<std::size_t> lf_datagramSize(const std::string& value) {
    std::size_t bytes = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), bytes);
    // from_chars takes no sign for an unsigned type and reports overflow through ec. The test of
    // end refuses "12kB", and the range lets 65507 through but neither 0 nor 65508.
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || bytes == 0 || bytes > maxDatagram)
        return std::nullopt;
    return bytes;
}

std::string lf_checkDatagramSize(const std::string& value) {
    return lf_datagramSize(value) ? std::string()
                                  : lf_needs("a datagram size 1.." + std::to_string(maxDatagram), value);
}

double lf_seconds(const std::string& value) {
    double seconds = 0.0;
    // The result can be ignored because the option's check has already run the same parser on this
    // text; a text that did not parse would give 0.
    gf_parseSeconds(value, seconds);
    return seconds;
}

// The texts of the options that are checked before they are converted.
struct OptionTexts {
    // These start empty, and lf_convert reads an empty text as an option that was not given, which
    // leaves the default in FeedOptions standing.
    std::string qnhEvery, host, from, trafficPort, weatherPort, tcpPort, speed, oversize, oversizeAt, abortAfter,
        duration;
};

using Check = std::string (*)(const std::string&);

// CLI11 keeps a reference to text and fills it during the parse, so the string must live at least
// as long as the app is used. The check sees the raw text, and a non-empty answer from it becomes
// a parse error.
CLI::Option* lf_checked(CLI::App& app, const char* name, std::string& text, const char* type, Check check,
                        const char* help) {
    return app.add_option(name, text, help)->type_name(type)->check(check);
}

// Both the parser and the usage text are built from this one description, so the help cannot drift
// from what is accepted. File names, the flag and the QNH text go straight into o; the other
// values wait in t until lf_convert turns them into numbers and addresses.
void lf_describe(CLI::App& app, FeedOptions& o, OptionTexts& t) {
    app.description(
        "Plays RealTraffic: replays traffic and weather datagrams over UDP and records the lines of\n"
        "the program's TCP server.");
    app.add_option("--traffic", o.trafficFile, "traffic file: \"<offset seconds> <traffic line>\" per line, # comments")
        ->type_name("FILE");
    app.add_option("--weather", o.weatherFile, "weather file: \"<offset seconds> <JSON datagram>\" per line")
        ->type_name("FILE");
    // The returned pointer lets --qnh-every require this option, so giving the interval alone is a
    // parse error. --abort-after is tied to --record below in the same way.
    CLI::Option* qnh = lf_checked(app, "--qnh", o.qnhValue, "VALUE", lf_checkQnh,
                                  "send {\"QNH\": VALUE} to the weather port at the start");
    lf_checked(app, "--qnh-every", t.qnhEvery, "SECONDS", lf_checkPositiveSeconds,
               "... and again every SECONDS until the replay ends")
        ->needs(qnh);
    lf_checked(app, "--host", t.host, "ADDRESS", lf_checkAddress,
               "where the datagrams and the TCP connection go (127.0.0.1)");
    lf_checked(app, "--traffic-port", t.trafficPort, "N", lf_checkPort,
               "traffic port (49005, or $TARNWICK_PORT_TRAFFIC)");
    lf_checked(app, "--weather-port", t.weatherPort, "N", lf_checkPort,
               "weather port (49004, or $TARNWICK_PORT_WEATHER)");
    lf_checked(app, "--from", t.from, "ADDRESS", lf_checkAddress,
               "bind the sending socket to this address first (e.g. 127.0.0.2)");
    lf_checked(app, "--speed", t.speed, "N", lf_checkPositiveSeconds, "replay N times faster than real time (1)");
    app.add_flag("--repeat", o.repeat, "send every datagram twice in a row");
    lf_checked(app, "--oversize", t.oversize, "BYTES", lf_checkDatagramSize,
               "send one datagram of BYTES bytes to the traffic port ...");
    lf_checked(app, "--oversize-at", t.oversizeAt, "SECS", lf_checkSeconds, "... at this replay offset (0)");
    CLI::Option* record =
        app.add_option("--record", o.recordFile,
                       "connect to the TCP server, write each line it sends to FILE; replay once connected")
            ->type_name("FILE");
    lf_checked(app, "--tcp-port", t.tcpPort, "N", lf_checkPort, "the program's TCP server port (10747)");
    lf_checked(app, "--abort-after", t.abortAfter, "SECS", lf_checkSeconds,
               "reset the TCP connection SECS after connecting, then connect again")
        ->needs(record);
    lf_checked(app, "--duration", t.duration, "SECS", lf_checkPositiveSeconds,
               "end the whole run after SECS (wall time)");
    app.footer(
        "Offsets and --qnh-every are replay seconds (divided by --speed); --abort-after and\n"
        "--duration are wall seconds. Without --duration the run ends when everything is sent and,\n"
        "with --record, the server has closed the connection. Traffic lines of fewer than 29 fields\n"
        "are sent with a warning.\n"
        "Exit code: 0 done, 1 bad lines in a file or failed sends, 2 bad options or no socket.");
}

// The checked texts into the options; only the options that were given change.
void lf_convert(const OptionTexts& t, FeedOptions& o) {
    // Call this only after a successful parse: the optionals below are dereferenced without a
    // test, relying on each option's check having run the same parser on the same text.
    if (!t.qnhEvery.empty()) o.qnhEvery = lf_seconds(t.qnhEvery);
    if (!t.host.empty()) o.host = *net::gf_parseIPv4(t.host);
    if (!t.from.empty()) o.fromAddress = *net::gf_parseIPv4(t.from);
    if (!t.trafficPort.empty()) o.trafficPort = *net::gf_parsePort(t.trafficPort);
    if (!t.weatherPort.empty()) o.weatherPort = *net::gf_parsePort(t.weatherPort);
    if (!t.tcpPort.empty()) o.tcpPort = *net::gf_parsePort(t.tcpPort);
    if (!t.speed.empty()) o.speed = lf_seconds(t.speed);
    if (!t.oversize.empty()) o.oversizeBytes = *lf_datagramSize(t.oversize);
    if (!t.oversizeAt.empty()) o.oversizeAt = lf_seconds(t.oversizeAt);
    if (!t.abortAfter.empty()) o.abortAfter = lf_seconds(t.abortAfter);
    if (!t.duration.empty()) o.duration = lf_seconds(t.duration);
}

}  // namespace

OptionsResult gf_parseFeedOptions(const std::vector<std::string>& arguments) {
    OptionsResult result;
    FeedOptions& o = result.options;
    // The ports are set before the parse and lf_convert replaces them only when their options were
    // given. An option therefore wins over the environment variable, and that over the built-in
    // default.
    o.trafficPort = net::gf_portWithOverride(net::trafficPortEnvVariable, net::defaultTrafficPort).port;
    o.weatherPort = net::gf_portWithOverride(net::weatherPortEnvVariable, net::defaultWeatherPort).port;
    CLI::App app{"", "tarnwick-rtfeed"};
    OptionTexts texts;
    // The app now refers to o, which lives inside result, and to texts, so both have to stay in
    // place until the parse is over.
    lf_describe(app, o, texts);
    try {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so it must be caught first or a request for help
        // would be reported as an error.
        o.help = true;
        return result;
    } catch (const CLI::ParseError& error) {
        // Returning here skips lf_convert, which may only see texts that passed their checks.
        result.error = error.what();
        return result;
    }
    lf_convert(texts, o);
    // Options such as --speed or --repeat only shape a run and do not count as work. The size can
    // be tested only after the conversion, since until then it is 0 even when --oversize was
    // given.
    if (o.trafficFile.empty() && o.weatherFile.empty() && o.qnhValue.empty() && o.oversizeBytes == 0 &&
        o.recordFile.empty())
        result.error = "nothing to do: give --traffic, --weather, --qnh, --oversize or --record";
    return result;
}

std::string gf_feedUsage() {
    // Scratch objects for lf_describe to bind to; nothing is parsed, so they keep their defaults.
    FeedOptions options;
    OptionTexts texts;
    CLI::App app{"", "tarnwick-rtfeed"};
    lf_describe(app, options, texts);
    return app.help();
}

}  // namespace rtfeed
