// tarnwick-simhost: the simulator stand-in as a process on loopback TCP. `--help` lists the
// options; a bad command line exits 2, a scenario or trace that cannot be used exits 1.
#include "platform/simconnect/tcp_transport.h"
#include "tools/simhost/scenario.h"
#include "tools/simhost/sim_world.h"
#include "tools/simhost/tcp_host.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Turns the command line into host options and a scenario, then runs the world over TCP until the
// host returns. Settings are applied in layers: the scenario file replaces the defaults, and the
// version option replaces what the file says. Signals only set a shared flag, which the host is
// given to watch, so the world is finished and the summary printed on the normal way out.
std::atomic<bool> stopRequested{false};

void lf_onSignal(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
    simhost::HostOptions options;
    int port = simconnect::gf_simhostPort();
    std::string scenarioPath, tracePath, version;
    CLI::App app{"The simulator stand-in for Tarnwick_P3D on loopback TCP.", "tarnwick-simhost"};
    app.add_option("--port", port, "port to listen on (default $TARNWICK_SIMHOST_PORT, else 50581; 0: any free)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--port-file", options.portFile, "write the bound port there once listening");
    app.add_option("--scenario", scenarioPath, "scenario JSON (default: parked at a stand, running, Prepar3D v5)");
    app.add_option("--trace", tracePath, "JSON Lines trace");
    app.add_option("--duration", options.durationSeconds,
                   "stop after this many simulator seconds (default: until the scenario quits or a signal)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--speed", options.speed,
                   "simulator seconds per wall second (default 1; frames come that much faster)")
        ->check(CLI::Range(0.1, 100.0));
    app.add_option("--version", version, "what the simulator says it is (overrides the scenario)")
        ->check(CLI::IsMember({"v5", "v6", "wrong", "msfs", "mismatch"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);  // the usage for --help, else the problem
        // CLI11 reports a request for help as a parse error with exit code 0, so that case ends as
        // a success and the others become 2.
        return code == 0 ? 0 : 2;
    }
    // The range check on the option keeps a given port within 0 to 65535, so it fits the 16 bits.
    options.port = static_cast<std::uint16_t>(port);
    options.log = [](std::string_view line) { std::cerr << "tarnwick-simhost: " << line << std::endl; };

    simhost::Scenario scenario;
    try {
        if (!scenarioPath.empty()) scenario = simhost::gf_loadScenario(scenarioPath);
    } catch (const std::exception& error) {
        std::cerr << "tarnwick-simhost: " << error.what() << "\n";
        return 1;
    }
    // The dereference relies on the option's list of allowed words: each of them must be one that
    // gf_parseSimVersion knows. A word added there has to be added to the parser too.
    if (!version.empty()) scenario.version = *simhost::gf_parseSimVersion(version);
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath, std::ios::binary | std::ios::trunc);
        // Checked before the world is built, so an unwritable trace ends the program before it
        // listens.
        if (!trace) {
            std::cerr << "tarnwick-simhost: cannot write the trace " << tracePath << "\n";
            return 1;
        }
    }
    std::signal(SIGINT, lf_onSignal);
    std::signal(SIGTERM, lf_onSignal);

    simhost::SimWorld world;
    // The scenario is moved away here, so changes to it must come earlier. The world gets a
    // pointer to the trace stream, which is declared first and therefore outlives it.
    simhost::gf_initWorld(world, std::move(scenario), tracePath.empty() ? nullptr : &trace);
    std::string error;
    const bool ran = simhost::gf_runTcpHost(world, options, stopRequested, error);
    // Runs after a failed host run too, so the world is finished on both ways out.
    simhost::gf_finishWorld(world);
    if (!ran) {
        std::cerr << "tarnwick-simhost: " << error << "\n";
        return 1;
    }
    std::cout << simhost::gf_summaryText(world.summary) << std::flush;
    return 0;
}
