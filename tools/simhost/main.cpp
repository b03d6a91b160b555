// tarnwick-simhost: the simulator stand-in as a process on loopback TCP.
//   --port N          port to listen on (default $TARNWICK_SIMHOST_PORT, else 50581; 0: any free)
//   --port-file PATH  write the bound port there once listening
//   --scenario PATH   scenario JSON (default: parked at a stand, running, Prepar3D v5)
//   --trace PATH      JSON Lines trace
//   --duration S      stop after S seconds (default: until the scenario quits or a signal)
//   --version V       v5 | v6 | wrong | msfs | mismatch (overrides the scenario)
#include "platform/simconnect/tcp_transport.h"
#include "tools/simhost/scenario.h"
#include "tools/simhost/sim_world.h"
#include "tools/simhost/tcp_host.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::atomic<bool> stopRequested{false};

void lf_onSignal(int) { stopRequested.store(true); }

int lf_usage(const std::string& problem) {
    std::cerr << "tarnwick-simhost: " << problem << "\n"
              << "usage: tarnwick-simhost [--port N] [--port-file PATH] [--scenario PATH] [--trace PATH]"
                 " [--duration SECONDS] [--version v5|v6|wrong|msfs|mismatch]\n";
    return 2;
}

std::optional<double> lf_number(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= 0.0)) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    simhost::HostOptions options;
    options.port = simconnect::gf_simhostPort();
    std::string scenarioPath, tracePath, version;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return lf_usage("missing value after " + std::string(arg));
        const std::string value = argv[++i];
        if (arg == "--port") {
            const auto port = lf_number(value);
            if (!port || *port > 65535 || *port != static_cast<int>(*port)) return lf_usage("bad port " + value);
            options.port = static_cast<std::uint16_t>(*port);
        } else if (arg == "--port-file") {
            options.portFile = value;
        } else if (arg == "--scenario") {
            scenarioPath = value;
        } else if (arg == "--trace") {
            tracePath = value;
        } else if (arg == "--duration") {
            const auto seconds = lf_number(value);
            if (!seconds) return lf_usage("bad duration " + value);
            options.durationSeconds = *seconds;
        } else if (arg == "--version") {
            version = value;
        } else {
            return lf_usage("unknown option " + std::string(arg));
        }
    }
    simhost::Scenario scenario;
    try {
        if (!scenarioPath.empty()) scenario = simhost::gf_loadScenario(scenarioPath);
    } catch (const std::exception& error) {
        std::cerr << "tarnwick-simhost: " << error.what() << "\n";
        return 1;
    }
    if (!version.empty()) {
        const auto parsed = simhost::gf_parseSimVersion(version);
        if (!parsed) return lf_usage("bad version " + version);
        scenario.version = *parsed;
    }
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath, std::ios::binary | std::ios::trunc);
        if (!trace) {
            std::cerr << "tarnwick-simhost: cannot write the trace " << tracePath << "\n";
            return 1;
        }
    }
    std::signal(SIGINT, lf_onSignal);
    std::signal(SIGTERM, lf_onSignal);

    simhost::SimWorld world;
    simhost::gf_initWorld(world, std::move(scenario), tracePath.empty() ? nullptr : &trace);
    std::string error;
    const bool ran = simhost::gf_runTcpHost(world, options, stopRequested, error);
    simhost::gf_finishWorld(world);
    if (!ran) {
        std::cerr << "tarnwick-simhost: " << error << "\n";
        return 1;
    }
    std::cout << simhost::gf_summaryText(world.summary) << std::flush;
    return 0;
}
