// The per-frame flush at the engine's full load, 768 objects of which 512 are live and moved
// every frame and 256 are static (they get no positions): through the in-process transport
// against one 30-per-second frame, and over TCP to tarnwick-simhost for 10 s, counting the
// frames in which the stand-in received every live object's move.
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "platform/process/child_process.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/tcp_transport.h"
#include "platform/simconnect/transport.h"
#include "simlink/command_queues.h"
#include "simlink/connection_thread.h"
#include "simlink/link_state.h"
#include "simlink/sim_definitions.h"
#include "simlink/user_aircraft.h"
#include "tools/simhost/inprocess_sim.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Measures the flush of position commands in two ways and leaves the results in globals that main
// prints as ratios. The first benchmark fills the command queue and calls gf_flushSimCommands
// itself, through a simulator in the same process. The second starts tarnwick-simhost as a child
// process, runs the real client thread against it and plays the traffic side from its own loop,
// then works out the frame rate from the trace the child wrote. Both share the link's global state
// and connector, so each resets them at its end.
constexpr int liveCount = 512;
constexpr int staticCount = 256;
constexpr int objectCount = liveCount + staticCount;
constexpr double frameSeconds = 1.0 / 30.0;

// Negative means not measured: main leaves out the ratio of a benchmark that was filtered out or
// gave up early.
double flushSeconds = -1.0;
double framesRatio = -1.0;
std::string simhostPath;

// The live objects' moves; the stand-in numbers its objects from 2 in creation order, the live
// ones first.
std::vector<PositionCommand> lf_commands(std::uint32_t firstId, int step) {
    std::vector<PositionCommand> commands(liveCount);
    for (int i = 0; i < liveCount; ++i) {
        commands[i].objectId = firstId + static_cast<std::uint32_t>(i);
        // Objects lie 0.0002 degrees apart and each step shifts all of them by 0.00001, so no two
        // steps send the same positions.
        commands[i].position.latitude = 47.40 + i * 0.0002 + step * 0.00001;
        commands[i].position.longitude = 8.55;
        commands[i].position.altitude = 3000.0;
    }
    return commands;
}

// The creation block of object i: live ones in the air, static ones parked on the ground.
AddRequest lf_creation(int i) {
    AddRequest request;
    const bool live = i < liveCount;
    // Live and static ids come from separate ranges: object 511 gets 0x4001FF, and object 512, the
    // first static one, gets 1 and the callsign ST1*.
    request.id = live ? 0x400000 + static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(i - liveCount + 1);
    request.callsign = live ? fmt::format("BN{}", i) : fmt::format("ST{}*", i - liveCount + 1);
    request.liveryTitle = "Bench Livery";
    request.initialPosition = {47.40 + i * 0.0002, 8.55, live ? 3000.0 : 0.0, 0.0, 0.0, 0.0, live ? 0u : 1u,
                               live ? 250u : 0u};
    return request;
}

void BM_Flush768InProcess(benchmark::State& state) {
    simhost::InProcessSim sim;
    simconnect::gf_setConnector(sim.connector());
    simconnect::Handle handle;
    if (simconnect::Open(handle, "Tarnwick_P3D") < 0) {
        state.SkipWithError("no in-process simulator");
        return;
    }
    gf_defineSimData(handle);
    // The live objects come first in this order, which is what makes ids 2 to 513 theirs and lets
    // lf_commands count on from 2.
    for (int i = 0; i < objectCount; ++i) {
        const AddRequest request = lf_creation(i);
        const InitialPosition& at = request.initialPosition;
        simconnect::AICreateNonATCAircraft(
            handle, request.liveryTitle, request.callsign,
            {at.latitude, at.longitude, at.altitude, at.pitch, at.bank, at.heading, at.onGround, at.airspeed}, 104);
    }
    {
        // The handle is shared state under simCommandMutex; the braces release the lock before the
        // flush is called.
        std::lock_guard lock(simCommandMutex);
        simHandle = handle;
    }
    // No request for the user aircraft is made in this benchmark, so its id is set by hand; the
    // created objects follow from 2.
    userObjectId.store(1);
    const auto first = lf_commands(2, 0);
    double total = 0.0;
    std::int64_t flushes = 0;
    for (auto _ : state) {
        // Refilling the queue stays out of the library's time. Every iteration gets all 512
        // commands again, whatever the flush before it left there.
        state.PauseTiming();
        {
            std::lock_guard lock(simCommandMutex);
            *simCommandQueues.simSide = first;
        }
        state.ResumeTiming();
        // The ratio uses this clock around the flush alone; the library's own figure goes only to
        // the console.
        const auto start = Clock::now();
        gf_flushSimCommands();
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++flushes;
    }
    // The library may call this function several times with growing iteration counts until the
    // minimum time is reached; the last call's mean remains.
    flushSeconds = total / static_cast<double>(flushes);
    state.counters["flush_us"] = flushSeconds * 1e6;
    gf_resetSimLink();
    simconnect::Close(handle);
    // The connector came from the local sim, so it is withdrawn before sim goes out of scope.
    simconnect::gf_resetConnector();
}
BENCHMARK(BM_Flush768InProcess)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Frames per second the stand-in saw every live object's position set in, from its once-a-second
// trace lines.
double worstSecond = 0.0;

// The mean; the worst second goes to worstSecond (a growing backlog shows as falling seconds).
double lf_framesFromTrace(const fs::path& trace, double from, double to) {
    std::ifstream in(trace);
    std::vector<double> perSecond;
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a line that does not parse, such as one cut short, comes back as
        // discarded and is skipped.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded() || json.value("type", "") != "setData") continue;
        const double t = json.at("t");
        // The window excludes its start and includes its end. The count covers all objects set in
        // that second, so 15,360 over 512 live objects is 30 frames.
        if (t > from && t <= to) perSecond.push_back(json.at("count").get<double>() / liveCount);
    }
    // Without a line in the window the mean is 0 and worstSecond keeps its earlier value; the
    // return also avoids a division by zero.
    if (perSecond.empty()) return 0.0;
    double sum = 0.0;
    worstSecond = perSecond.front();
    for (double f : perSecond) {
        sum += f;
        worstSecond = std::min(worstSecond, f);
    }
    return sum / static_cast<double>(perSecond.size());
}

void BM_SimhostFrames768OverTcp(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / fmt::format("tarnwick_bench_{}", Clock::now().time_since_epoch().count());
    fs::create_directories(dir);
    const fs::path portFile = dir / "port", trace = dir / "trace.jsonl";
    auto child = platform::gf_startProcess(
        simhostPath, {"--port", "0", "--port-file", portFile.string(), "--trace", trace.string(), "--duration", "60"},
        (dir / "out.txt").string());
    if (!child) {
        state.SkipWithError("cannot start tarnwick-simhost");
        return;
    }
    // Polls every 5 ms for up to ten seconds. The condition is evaluated once more for the result,
    // so it must stand being called again after it has come true.
    const auto waitFor = [](const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!condition() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    // The file can exist before the port is written into it, hence the check of its size as well.
    if (!waitFor([&] { return fs::exists(portFile) && fs::file_size(portFile) > 0; })) {
        state.SkipWithError("stand-in not listening");
        platform::gf_stopProcess(*child, 2000);
        return;
    }
    std::uint16_t port = 0;
    std::ifstream(portFile) >> port;
    simconnect::gf_setConnector([port](std::string_view name, const simconnect::OpenCancelled& cancelled) {
        return simconnect::gf_openTcpTransport(port, name, cancelled);
    });
    // The in-process benchmark uses the same globals, so the link is reset before it is set up and
    // the client thread started.
    gf_resetRunControl();
    gf_resetSimLink();
    gf_initSimLink(5);
    gf_startSimClient();
    UserAircraftState user;
    // As the run does: no request before the simulation runs.
    waitFor([] { return mainWindow.simConnected.load() && simRunning.load(); });
    // Each poll sends another request until an id arrives. A timeout is only printed, and the run
    // goes on.
    if (!waitFor([&] {
            gf_requestUserPosition(user);
            return userObjectId.load() != 0;
        })) {
        std::lock_guard lock(messageLine.mutex);
        fmt::print("no user aircraft from the stand-in on port {}: {}\n", port, messageLine.line.error);
    }
    // This only queues the creations; the pause after it gives the client time to send them before
    // the moves begin.
    for (int i = 0; i < objectCount; ++i) gf_queueAiCreation(lf_creation(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The stand-in numbers its objects from 2 in creation order.
    double measureFrom = 0.0, measureTo = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        int step = 0;
        auto next = start;
        // Ten seconds at 10 ms are about 1,000 steps, roughly three for each frame at 30 per
        // second.
        while (Clock::now() - start < std::chrono::seconds(10)) {
            // The traffic tick's side: new positions every 10 ms, swapped under a try-lock.
            auto commands = lf_commands(2, step++);
            {
                std::unique_lock lock(simCommandMutex, std::try_to_lock);
                // When the lock is taken, this step's positions are dropped and not retried; step
                // has already advanced, so the next round brings newer ones.
                if (lock.owns_lock()) {
                    *simCommandQueues.trafficSide = std::move(commands);
                    gf_swapPositionSides(simCommandQueues);
                }
            }
            // Adding to the planned time, not to the present, keeps the average rate: after a late
            // round the next sleeps are shorter or return at once.
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }
    // The client ends first, then the child, and only then is the trace read, so that nothing is
    // still being written to it.
    gf_requestSimClientStop();
    gf_waitForSimClientEnd(std::chrono::seconds(5));
    platform::gf_stopProcess(*child, 5000);
    // The stand-in's own clock: the ten seconds after the objects were made, less the first.
    std::ifstream in(trace);
    // Stays -1 when no position was ever set; lf_framesFromTrace then finds no line either, and
    // the ratio becomes 0.
    double firstSet = -1.0;
    for (std::string line; std::getline(in, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_discarded() && json.value("type", "") == "setData") {
            firstSet = json.at("t");
            break;
        }
    }
    // With the first line at 3.0 the window takes lines after 4.0 up to 13.0, about nine of them.
    // The first second is left out because the moves may have begun partway through it.
    measureFrom = firstSet + 1.0;
    measureTo = firstSet + 10.0;
    framesRatio = lf_framesFromTrace(trace, measureFrom, measureTo) / 30.0;
    state.counters["frames_per_s"] = framesRatio * 30.0;
    state.counters["worst_second_frames"] = worstSecond;
    // Setting the variable to any value keeps the folder with the trace for a closer look.
    if (std::getenv("TARNWICK_BENCH_KEEP") == nullptr) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    } else {
        fmt::print("trace kept in {}\n", trace.string());
    }
    simconnect::gf_resetConnector();
    gf_resetSimLink();
    gf_resetRunControl();
}
// One iteration already lasts ten seconds, so the library must not choose the count itself.
BENCHMARK(BM_SimhostFrames768OverTcp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The path must be set before the benchmarks run. Without the variable, the program is looked
    // for relative to this executable's folder, not to the working directory.
    const char* fromEnvironment = std::getenv("TARNWICK_SIMHOST_BIN");
    simhostPath =
        fromEnvironment
            ? fromEnvironment
            : (fs::absolute(fs::path(argv[0])).parent_path() / ".." / "tools" / "simhost" / "tarnwick-simhost")
                  .string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A flush of 0.5 ms against the 33.3 ms frame prints 0.0150, and the limit of 0.03 is 1 ms.
    // The limits are only text; the exit code stays 0.
    if (flushSeconds >= 0.0) fmt::print("RATIO flush_768_vs_frame {:.4f} <= 0.03\n", flushSeconds / frameSeconds);
    if (framesRatio >= 0.0) fmt::print("RATIO simhost_frames_768_vs_30fps {:.3f} >= 0.966\n", framesRatio);
    return 0;
}
