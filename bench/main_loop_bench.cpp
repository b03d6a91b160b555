// The main loop of a whole run against the stand-ins: tarnwick-simhost as the simulator and
// tarnwick-rtfeed replaying 300 aircraft around the user. The run's worker reports every pass
// (its due point, its start and the worker's processor time); from them come the 99th percentile
// of the lateness of a pass, idle and with 300 live aircraft, against the 10 ms period, and the
// worker's processor time while no flight runs (the simulator paused) as a fraction of one core.
#include "aircraftdata/airport_table.h"
#include "aircraftdata/dbase.h"
#include "app/detached_threads.h"
#include "app/main_loop.h"
#include "app/run_control.h"
#include "app/run_threads.h"
#include "app/startup_worker.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/shell_state/stop_request.h"
#include "platform/process/child_process.h"
#include "platform/process/thread_cpu_time.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/link_state.h"
#include "traffic/traffic_lists.h"
#include "whole_run_fixture.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int liveTarget = 300;
constexpr double period = 0.010;  // seconds
// The loop runs idle for 15 s, then with the aircraft; at 110 s of the stand-in's clock the
// simulation pauses, and 20 s later the run ends.
constexpr std::size_t idlePasses = 1500;
constexpr double pauseAt = 110.0;
constexpr double endAt = 130.0;
const LatLon userStand{52.3080, 4.7620};

std::string toolsFolder;
double idleP99 = -1.0;
double loadedP99 = -1.0;
double idleCpuFraction = -1.0;

struct Pass {
    double lateness = 0.0;  // seconds
    double wall = 0.0;      // seconds since the run began
    double cpu = 0.0;       // the worker's processor seconds
    bool flying = false;
    std::size_t live = 0;
};

double lf_p99(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

void BM_MainLoopAgainstTheStandIns(benchmark::State& state) {
    for (auto _ : state) {
        const bench_run::Folder folder("main_loop_bench");
        const bench_run::ReaderPorts ports;
        std::ofstream(folder.path() / "traffic.rtf")
            << bench_run::circlingFeed(userStand, bench_run::demoFleetIdentities(liveTarget), pauseAt);
        std::ofstream(folder.path() / "scenario.json")
            << fmt::format(R"({{"parked": {{"lat": {}, "lon": {}, "headingDeg": 90}},
"events": [{{"at": {}, "kind": "pause"}}]}})",
                           userStand.lat, userStand.lon, pauseAt);
        const fs::path previous = bench_run::enterProgramFolder(folder, ports);
        const auto simhostStart = Clock::now();
        auto simhost = bench_run::startSimhost(toolsFolder, folder,
                                               {"--scenario", (folder.path() / "scenario.json").string(), "--duration",
                                                std::to_string(static_cast<int>(endAt) + 30)});

        std::mutex passesMutex;
        std::vector<Pass> passes;
        std::atomic<std::size_t> passCount{0};
        passes.reserve(20000);
        const auto runStart = Clock::now();
        const PassProbe probe = [&](Clock::time_point due, Clock::time_point start) {
            Pass pass;
            pass.lateness = std::chrono::duration<double>(start - due).count();
            pass.wall = std::chrono::duration<double>(start - runStart).count();
            pass.cpu = std::chrono::duration<double>(platform::gf_threadCpuTime()).count();
            pass.flying = simRunning.load() && !simLinkFailed.load();
            pass.live = liveAircraftList.size();  // the worker's list, read on the worker
            std::lock_guard lock(passesMutex);
            passes.push_back(pass);
            passCount.store(passes.size());
        };
        gf_startDetachedThread([&probe] { gf_startUpTRWK(gf_steadyWaitClock(), probe); });

        // The feed starts once the loop has run idle for a while.
        const auto sinceSimhost = [&] { return std::chrono::duration<double>(Clock::now() - simhostStart).count(); };
        while (passCount.load() < idlePasses && sinceSimhost() < pauseAt) std::this_thread::sleep_for(50ms);
        auto feed = platform::gf_startProcess(
            toolsFolder + "/rtfeed/tarnwick-rtfeed",
            {"--traffic", (folder.path() / "traffic.rtf").string(), "--traffic-port", std::to_string(ports.traffic),
             "--weather-port", std::to_string(ports.weather), "--qnh", "1013"},
            (folder.path() / "rtfeed.out").string());
        while (sinceSimhost() < endAt) std::this_thread::sleep_for(100ms);

        gf_requestClose();
        gf_waitForDetachedThreads(30s);
        gf_endRunThreadsAtExit(10s);
        if (feed) platform::gf_stopProcess(*feed, 2000);
        if (simhost) platform::gf_stopProcess(*simhost, 2000);
        fs::current_path(previous);
        gf_closeLog();

        std::vector<double> idle, loaded;
        const Pass* idleFirst = nullptr;
        const Pass* idleLast = nullptr;
        std::size_t mostLive = 0;
        {
            std::lock_guard lock(passesMutex);
            for (const Pass& pass : passes) {
                mostLive = std::max(mostLive, pass.live);
                if (pass.flying && pass.live == 0) idle.push_back(pass.lateness);
                if (pass.flying && pass.live >= liveTarget) loaded.push_back(pass.lateness);
                if (!pass.flying && pass.wall > 1.0) {
                    if (idleFirst == nullptr) idleFirst = &pass;
                    idleLast = &pass;
                }
            }
            idleP99 = lf_p99(idle) / period;
            loadedP99 = lf_p99(loaded) / period;
            if (idleFirst != nullptr && idleLast != idleFirst)
                idleCpuFraction = (idleLast->cpu - idleFirst->cpu) / (idleLast->wall - idleFirst->wall);
            state.counters["passes_idle"] = static_cast<double>(idle.size());
            state.counters["passes_300"] = static_cast<double>(loaded.size());
            state.counters["most_live"] = static_cast<double>(mostLive);
            state.counters["p99_idle_ms"] = lf_p99(idle) * 1000.0;
            state.counters["p99_300_ms"] = lf_p99(loaded) * 1000.0;
            state.counters["no_flight_s"] = idleFirst ? idleLast->wall - idleFirst->wall : 0.0;
        }
        if (loaded.empty()) state.SkipWithError("the run never had 300 live aircraft");
    }
}
BENCHMARK(BM_MainLoopAgainstTheStandIns)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    toolsFolder = bench_run::toolsFolderBeside(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The worse of the two loads is the loop's figure.
    const double p99 = std::max(idleP99, loadedP99);
    if (idleP99 >= 0.0 && loadedP99 >= 0.0) fmt::print("RATIO main_loop_p99_lateness_vs_period {:.3f} <= 0.2\n", p99);
    if (idleCpuFraction >= 0.0) fmt::print("RATIO worker_idle_cpu_fraction {:.4f} <= 0.02\n", idleCpuFraction);
    return 0;
}
