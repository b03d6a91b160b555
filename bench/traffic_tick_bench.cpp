// The traffic tick with 512 live aircraft in flight: each reports every 5 s (about one record a
// tick), segments start at its points, and once a second the simulator's 512 ground-state
// replies are drained in the same tick. Measures the mean and the worst tick against the 10 ms
// budget, and counts the heap allocations the ticks make once the engine has found its size.
#include "aircraftdata/code_pools.h"
#include "bench/tick_bench_world.h"
#include "foundation/geo.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/user_aircraft.h"
#include "traffic/traffic_lists.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <numbers>
#include <vector>

namespace {

// Heap allocations made while `counting` is set on this thread.
std::atomic<std::int64_t> allocations{0};
// Per thread, so allocations that other threads make during a measured tick are not counted.
// gf_runTicks clears it before the feed and the simulator's part, which leaves their allocations
// out too.
thread_local bool counting = false;

}  // namespace

// The replacements pair malloc with free; GCC cannot see that through the inlined operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, while operator new must return a usable pointer for size zero,
    // hence the one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int aircraftCount = 512;
// Also the period that spreads the fleet: aircraft i reports on ticks equal to i modulo 500. With
// 512 aircraft, 0 to 11 share their ticks with 500 to 511, so those ticks carry two records.
constexpr std::int32_t reportTicks = 500;  // one report every 5 s
// 30 s of flight, which at one point per 500 ticks puts six points in each stream.
constexpr std::int32_t bufferTicks = 3000;
// 90 s, three times the buffer, so the points laid down by lf_fleet are used up before measuring
// starts.
constexpr int warmUpTicks = 9000;
constexpr int measuredTicks = 12000;
constexpr double feetPerNm = 1852.0 / 0.3048;
const LatLon centre{52.3086, 4.7639};

// Negative means that the benchmark has not run, for instance because a filter left it out; main
// then prints no ratios.
double meanSeconds = -1.0;
double worstSeconds = -1.0;
std::int64_t steadyAllocations = -1;

struct Flight {
    std::uint32_t hexid = 0;
    LatLon at;
    double bearing = 0.0;  // radians
    double speed = 0.0;    // knots
    double altitude = 0.0;
    double stamp = 1766318400.0;
};

PositionRecord lf_point(const Flight& f, std::int32_t due) {
    PositionRecord p;
    p.lat = f.at.lat;
    p.lon = f.at.lon;
    p.altitude = f.altitude;
    p.groundSpeed = f.speed;
    p.trueAirspeed = f.speed;
    p.track = f.bearing * 180.0 / std::numbers::pi;
    p.dueTick = due;
    p.airborne = true;
    return p;
}

void lf_advance(Flight& f) {
    // The 5.0 seconds must agree with reportTicks. At 240 knots a step is 240 / 3600 * 5 = 0.333
    // NM, about 2,025 ft.
    f.at = gf_destinationPoint(f.at, f.bearing, f.speed / 3600.0 * 5.0 * feetPerNm);
    f.stamp += 5.0;
}

TrafficRecord lf_record(const Flight& f, std::int32_t tick) {
    TrafficRecord r;
    r.hexid = f.hexid;
    r.recordTime = f.stamp;
    // Must give the same callsign as lf_fleet for the same hexid: 5000511 becomes B511 in both.
    r.identity.callsign = fmt::format("B{}", f.hexid % 100000);
    r.identity.ids.modelId = gf_internModel("B738");
    // Due a full buffer after the tick on which it is fed, so the stream is refilled at its far
    // end.
    r.position = lf_point(f, tick + bufferTicks);
    return r;
}

// 512 aircraft in the simulator, each with its next 30 s of points, their segments starting at
// different ticks.
std::vector<Flight> lf_fleet() {
    std::vector<Flight> fleet;
    for (int i = 0; i < aircraftCount; ++i) {
        Flight f;
        f.hexid = 5000000 + static_cast<std::uint32_t>(i);
        f.bearing = 2.0 * std::numbers::pi * i / aircraftCount;
        // Starts lie 5 to 34 NM out. The offset of one radian keeps the aircraft from flying
        // straight away from the centre.
        f.at = gf_destinationPoint(centre, f.bearing + 1.0, (5.0 + i % 30) * feetPerNm);
        f.speed = 220.0 + (i % 7) * 30.0;
        // Every fourth aircraft flies low, between 6000 and 7600, the others between 14500 and
        // 33500; index 4 gets 6400 and index 5 gets 16500.
        f.altitude = i % 4 == 0 ? 6000.0 + 100.0 * (i % 20) : 14000.0 + 500.0 * (i % 40);
        FlightIdentity identity;
        identity.callsign = fmt::format("B{}", f.hexid % 100000);
        identity.ids.modelId = gf_internModel("B738");
        AircraftPerformance performance(identity);
        performance.id = static_cast<std::int32_t>(f.hexid);
        performance.maxClimbStep = gf_maxClimbStep(performance.category);
        // Takes f by reference and advances it six times, so f ends at the last point of the
        // stream, 30 s ahead of the aircraft's own position.
        LiveAircraft ac = tick_bench::gf_activeAircraft(performance, f, static_cast<std::size_t>(i), reportTicks,
                                                        bufferTicks, lf_advance, lf_point);
        ac.flightState = FlightState::flying;
        ac.heightAboveGround = 2500.0;
        ac.position.altitude = f.altitude;
        ac.position.heading = f.bearing;
        liveAircraftList.push_back(std::move(ac));
        // Copied only after the stream is built, so that the next report carries on from the last
        // buffered point.
        fleet.push_back(f);
    }
    return fleet;
}

void BM_TrafficTick512(benchmark::State& state) {
    // Declared first and so destroyed last: the log stays open until the final reset is done.
    const tick_bench::BenchLog log("tick_bench");
    tick_bench::gf_loadDbase(R"(<d r="PH-BXA" a="KLM" m="B738"/>)");
    tick_bench::gf_prepareEngine("ZZZ");
    userState.latitude = centre.lat;
    userState.longitude = centre.lon;
    // Must follow gf_prepareEngine, whose reset empties the traffic that this call puts in.
    std::vector<Flight> fleet = lf_fleet();
    tick_bench::TickTimes times;
    for (auto _ : state)
        times = tick_bench::gf_runTicks(
            warmUpTicks, measuredTicks,
            [&fleet](std::int32_t tick) {
                tick_bench::gf_feedReports(fleet, tick, reportTicks, lf_advance, lf_record);
            },
            [](std::int32_t tick) { tick_bench::gf_betweenTicks(tick, aircraftCount, false, 9000.0); },
            [](bool measured) { counting = measured; });
    meanSeconds = times.mean;
    worstSeconds = times.worst;
    steadyAllocations = allocations.load();
    std::size_t stillActive = 0;
    // Shows whether the load lasted: a count below 512 means that the later ticks had fewer active
    // aircraft to work on.
    for (const LiveAircraft& ac : liveAircraftList) stillActive += ac.simState == SimState::active ? 1 : 0;
    state.counters["mean_us"] = meanSeconds * 1e6;
    state.counters["worst_us"] = worstSeconds * 1e6;
    state.counters["allocations"] = static_cast<double>(steadyAllocations);
    state.counters["active"] = static_cast<double>(stillActive);
    gf_resetTraffic();
}
// One iteration already runs all 21,000 ticks; a second would add its allocations to the same
// total.
BENCHMARK(BM_TrafficTick512)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (meanSeconds >= 0.0) {
        fmt::print("steady-state heap allocations in {} ticks: {}\n", measuredTicks, steadyAllocations);
        // Against the 10 ms budget the goals come to 0.3 ms for the mean and 2 ms for the worst
        // tick.
        fmt::print("RATIO tick_512_mean_vs_budget {:.4f} <= 0.03\n", meanSeconds / tick_bench::tickBudgetSeconds);
        fmt::print("RATIO tick_512_worst_vs_budget {:.4f} <= 0.2\n", worstSeconds / tick_bench::tickBudgetSeconds);
    }
    // Only the allocation count decides the exit code. The timing goals are just printed, and a
    // run without the benchmark leaves -1 and returns 1.
    return steadyAllocations == 0 ? 0 : 1;
}
