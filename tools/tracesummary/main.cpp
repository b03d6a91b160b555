// tarnwick-tracesummary: prints what a run did, from the stand-in's trace and the program's log.
// `--help` lists the options; a bad command line exits 2, files that cannot be read exit 1.
#include "tools/routegen/demo_inputs.h"
#include "tools/tracesummary/run_summary.h"
#include "tools/tracesummary/run_trace.h"

#include <CLI/CLI.hpp>
#include <iostream>

// Parses the command line, reads the trace, then prints either one callsign or the whole summary.
// The parse errors have their own catch block because they end with another exit code than the
// errors thrown while reading and counting.
int main(int argc, char** argv) {
    std::string tracePath, logPath, standsPath, first;
    CLI::App app{"What a run did, from tarnwick-simhost's trace and the program's Log.txt.", "tarnwick-tracesummary"};
    app.add_option("--trace", tracePath, "the stand-in's trace (JSON Lines)")->required();
    app.add_option("--log", logPath, "the program's Log.txt (needed for the summary)");
    app.add_option("--stands", standsPath, "the airport's parking file, for the aircraft parked at its stands");
    app.add_option("--first", first, "print only the callsign of the first aircraft that did this (none: nothing)")
        ->check(CLI::IsMember({"flew", "descended", "landed", "tookOff"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 prints the help or the error text here and returns 0 for a request such as --help;
        // each other code is folded into 2.
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    try {
        const tracesummary::RunTrace trace = tracesummary::gf_readRunTrace(tracePath);
        // This path returns before the log is asked for, so --first works with the trace alone.
        if (!first.empty()) {
            const std::string callsign = tracesummary::gf_firstThat(trace, first);
            if (!callsign.empty()) std::cout << callsign << "\n";
            return 0;
        }
        // Caught below like an unreadable file, so it exits 1.
        if (logPath.empty()) throw std::runtime_error("--log is needed for the summary");
        // With no parking file the list is empty and no aircraft can count as parked.
        const std::vector<routegen::DemoStand> stands =
            standsPath.empty() ? std::vector<routegen::DemoStand>{} : routegen::gf_readDemoStands(standsPath);
        std::cout << tracesummary::gf_summaryText(
            tracesummary::gf_summarise(trace, tracesummary::gf_readLogCounts(logPath), stands));
    } catch (const std::exception& error) {
        std::cerr << "tarnwick-tracesummary: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
