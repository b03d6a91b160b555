// tarnwick-rtfeed: the RealTraffic stand-in.
#include "tools/rtfeed/feed_options.h"
#include "tools/rtfeed/feed_run.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

// Parses the command line, runs one feed and passes on its exit code. Help is tested first,
// because a request for it skips the check for something to do. Reports go to stderr, only the
// usage text to stdout.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const rtfeed::OptionsResult parsed = rtfeed::gf_parseFeedOptions(arguments);
    if (parsed.options.help) {
        std::cout << rtfeed::gf_feedUsage();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "tarnwick-rtfeed: " << parsed.error << "\n(--help lists the options)\n";
        return 2;
    }
    try {
        return rtfeed::gf_runFeed(parsed.options, std::cerr).exitCode;
    } catch (const std::exception& error) {
        std::cerr << "tarnwick-rtfeed: " << error.what() << "\n";
        return 2;
    }
}
