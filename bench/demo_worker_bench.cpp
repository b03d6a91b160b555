// The whole program replaying the demo's recorded hour faster than real time against the
// stand-ins, with 230 more aircraft circling the airport so that at least 200 live aircraft are in
// range: the worker's processor time per simulated second, as a fraction of one core, while the
// simulator holds 200 active live aircraft or more; each pass of the main loop is one 10 ms tick
// of simulated time.
#include "app/detached_threads.h"
#include "app/main_loop.h"
#include "app/run_control.h"
#include "app/run_threads.h"
#include "app/startup_worker.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/wait_clock.h"
#include "platform/process/thread_cpu_time.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/link_state.h"
#include "traffic/traffic_lists.h"
#include "whole_run_fixture.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench_run::Clock;

constexpr double speed = 4.0;          // simulated seconds per wall second
constexpr double endAt = 360.0;        // simulated seconds of the stand-in's clock
constexpr double passSeconds = 0.010;  // simulated time of one pass of the main loop
constexpr std::size_t liveFloor = 200;
constexpr int circling = 230;
const LatLon userStand{52.316767, 4.770258};  // the demo scenario's stand

std::string toolsFolder;
double cpuPerSimulatedSecond = -1.0;

struct Pass {
    double wall = 0.0;  // seconds since the run began
    double cpu = 0.0;   // the worker's processor seconds
    std::size_t live = 0;
};

// The recorded hour's first `seconds` and the circling aircraft (not one of the hour's
// registrations twice), in the order they are sent.
std::string lf_feed(double seconds) {
    std::multimap<double, std::string> lines;
    std::set<std::string> registrations;
    std::ifstream hour(fs::path(TARNWICK_DEMO_DATA_DIR) / "traffic" / "demo-hour.rtf");
    for (std::string line; std::getline(hour, line);) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 12 && std::getline(fields, field, ','); ++i) {}
        registrations.insert(field);
        const double offset = std::stod(line.substr(0, line.find(' ')));
        if (offset < seconds) lines.emplace(offset, line);
    }
    std::istringstream extra(
        bench_run::circlingFeed(userStand, bench_run::demoFleetIdentities(circling, registrations), seconds));
    for (std::string line; std::getline(extra, line);) lines.emplace(std::stod(line.substr(0, line.find(' '))), line);
    std::string feed;
    for (const auto& [offset, line] : lines) feed += line + "\n";
    return feed;
}

void BM_DemoWorkerFasterThanRealTime(benchmark::State& state) {
    for (auto _ : state) {
        const bench_run::Folder folder("demo_worker_bench");
        const bench_run::ReaderPorts ports;
        std::ofstream(folder.path() / "traffic.rtf") << lf_feed(endAt);
        const fs::path previous = bench_run::enterProgramFolder(folder, ports);
        auto simhost = bench_run::startSimhost(
            toolsFolder, folder,
            {"--scenario", (fs::path(TARNWICK_DEMO_DATA_DIR) / "demo" / "scenario.json").string(), "--speed",
             fmt::format("{}", speed), "--duration", fmt::format("{}", endAt + 60.0)});
        const auto runStart = Clock::now();

        std::mutex passesMutex;
        std::vector<Pass> passes;
        passes.reserve(200000);
        const PassProbe probe = [&](Clock::time_point, Clock::time_point) {
            Pass pass;
            pass.wall = std::chrono::duration<double>(Clock::now() - runStart).count();
            pass.cpu = std::chrono::duration<double>(platform::gf_threadCpuTime()).count();
            // Active in the simulator; the worker's list, read on the worker.
            pass.live = static_cast<std::size_t>(
                std::count_if(liveAircraftList.begin(), liveAircraftList.end(),
                              [](const LiveAircraft& ac) { return ac.simState == SimState::active; }));
            std::lock_guard lock(passesMutex);
            passes.push_back(pass);
        };
        gf_startDetachedThread([&probe] { gf_startUpTRWK(gf_scaledWaitClock(speed), probe); });
        while (trafficReader.boundPort.load() == 0 && Clock::now() - runStart < 120s) std::this_thread::sleep_for(20ms);
        const auto feedStart = Clock::now();
        auto feed = platform::gf_startProcess(
            toolsFolder + "/rtfeed/tarnwick-rtfeed",
            {"--traffic", (folder.path() / "traffic.rtf").string(), "--speed", fmt::format("{}", speed),
             "--traffic-port", std::to_string(ports.traffic), "--weather-port", std::to_string(ports.weather), "--qnh",
             "1013", "--qnh-every", "60"},
            (folder.path() / "rtfeed.out").string());
        while (Clock::now() - feedStart < std::chrono::duration<double>(endAt / speed))
            std::this_thread::sleep_for(100ms);

        gf_requestClose();
        gf_waitForDetachedThreads(30s);
        gf_endRunThreadsAtExit(10s);
        if (feed) platform::gf_stopProcess(*feed, 2000);
        if (simhost) platform::gf_stopProcess(*simhost, 2000);
        fs::current_path(previous);
        gf_closeLog();

        std::lock_guard lock(passesMutex);
        const Pass* first = nullptr;
        const Pass* last = nullptr;
        std::size_t mostLive = 0;
        for (const Pass& pass : passes) {
            mostLive = std::max(mostLive, pass.live);
            if (pass.live < liveFloor) continue;
            if (first == nullptr) first = &pass;
            last = &pass;
        }
        state.counters["most_active"] = static_cast<double>(mostLive);
        state.counters["passes"] = static_cast<double>(passes.size());
        if (first == nullptr || last == first) {
            const std::string error = fmt::format("the run never had 200 active live aircraft, at most {}", mostLive);
            state.SkipWithError(error.c_str());
            continue;
        }
        state.counters["wall_s_with_200"] = last->wall - first->wall;
        // Each pass is one 10 ms tick of simulated time, however late the loaded machine ran it.
        const double simulated = static_cast<double>(last - first) * passSeconds;
        cpuPerSimulatedSecond = (last->cpu - first->cpu) / simulated;
        state.counters["simulated_s_with_200"] = simulated;
        state.counters["cpu_ms_per_simulated_s"] = cpuPerSimulatedSecond * 1000.0;
    }
}
BENCHMARK(BM_DemoWorkerFasterThanRealTime)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    toolsFolder = bench_run::toolsFolderBeside(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cpuPerSimulatedSecond >= 0.0)
        fmt::print("RATIO demo_worker_cpu_vs_core {:.4f} <= 0.25\n", cpuPerSimulatedSecond);
    return 0;
}
