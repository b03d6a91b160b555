// The traffic tick with 512 live aircraft in flight: each reports every 5 s (about one record a
// tick), segments start at its points, and once a second the simulator's 512 ground-state
// replies are drained in the same tick. Measures the mean and the worst tick against the 10 ms
// budget, and counts the heap allocations the ticks make once the engine has found its size.
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_reader.h"
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/livery_processing.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/tick_counter.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "traffic/sim_messages.h"
#include "traffic/traffic_lists.h"
#include "traffic/traffic_tick.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <numbers>
#include <vector>

namespace {

// Heap allocations made while `counting` is set on this thread.
std::atomic<std::int64_t> allocations{0};
thread_local bool counting = false;

}  // namespace

// The replacements pair malloc with free; GCC cannot see that through the inlined operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (counting) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr int aircraftCount = 512;
constexpr std::int32_t reportTicks = 500;  // one report every 5 s
constexpr std::int32_t bufferTicks = 3000;
constexpr int warmUpTicks = 9000;
constexpr int measuredTicks = 12000;
constexpr double tickBudgetSeconds = 0.010;
constexpr double feetPerNm = 1852.0 / 0.3048;
const LatLon centre{52.3086, 4.7639};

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

void lf_loadDbase() {
    const char* xml = R"(<?xml version="1.0"?><root>
<aircrafts><aircraft types="B738,A320,B744"/></aircrafts><cargo_types><cargo_type types="B744F"/></cargo_types>
<heavy><hvy types="B744"/></heavy><large><lar types="B738,A320"/></large><buzjet><bzj types="GLF5"/></buzjet>
<high_performance><hpf types="F16"/></high_performance><rotorcraft><rot types="EC35"/></rotorcraft>
<similar_types><similar types="B738,B737"/></similar_types><prefixes><similar types="PH,PJ"/></prefixes>
<ICAO_airlines><ICAO codes="KLM,DLH"/></ICAO_airlines><cargo_operators><ICAO codes="MPH"/></cargo_operators>
<publishers><pub names="FlyTampa,FT"/></publishers><wingspans><wingspan type="B738" meters="35.8"/></wingspans>
<fixes><fx wro="B73H" cor="B738"/></fixes><simaddonsP3D><simaddonP3D arpts="EHAM"/></simaddonsP3D>
<thirdpartiesP3D><thirdpartieP3D pub="FlyTampa" arpts="EHAM12"/></thirdpartiesP3D>
<dbase><d r="PH-BXA" a="KLM" m="B738"/></dbase></root>)";
    pugi::xml_document document;
    document.load_string(xml);
    gf_readDbaseDocument(document);
}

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
    f.at = gf_destinationPoint(f.at, f.bearing, f.speed / 3600.0 * 5.0 * feetPerNm);
    f.stamp += 5.0;
}

TrafficRecord lf_record(const Flight& f, std::int32_t tick) {
    TrafficRecord r;
    r.hexid = f.hexid;
    r.recordTime = f.stamp;
    r.identity.callsign = fmt::format("B{}", f.hexid % 100000);
    r.identity.ids.modelId = gf_internModel("B738");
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
        f.at = gf_destinationPoint(centre, f.bearing + 1.0, (5.0 + i % 30) * feetPerNm);
        f.speed = 220.0 + (i % 7) * 30.0;
        f.altitude = i % 4 == 0 ? 6000.0 + 100.0 * (i % 20) : 14000.0 + 500.0 * (i % 40);
        FlightIdentity identity;
        identity.callsign = fmt::format("B{}", f.hexid % 100000);
        identity.ids.modelId = gf_internModel("B738");
        AircraftPerformance performance(identity);
        performance.id = static_cast<std::int32_t>(f.hexid);
        performance.maxClimbStep = gf_maxClimbStep(performance.category);
        const std::int32_t phase = i % reportTicks;
        LiveAircraft ac(performance, lf_point(f, phase), f.stamp);
        for (int k = 1; k <= bufferTicks / reportTicks; ++k) {
            lf_advance(f);
            ac.stream.push_back(lf_point(f, phase + k * reportTicks));
        }
        ac.lastRecordTime = f.stamp;
        ac.simState = SimState::active;
        ac.flightState = FlightState::flying;
        ac.objectId = 1000 + static_cast<std::uint32_t>(i);
        ac.heightAboveGround = 2500.0;
        ac.position.latitude = ac.stream.front().lat;
        ac.position.longitude = ac.stream.front().lon;
        ac.position.altitude = f.altitude;
        ac.position.heading = f.bearing;
        liveAircraftList.push_back(std::move(ac));
        fleet.push_back(f);
    }
    return fleet;
}

// What the simulator link does between ticks: it takes the commands and, once a second, answers
// the range request with every aircraft's ground state.
void lf_betweenTicks(std::int32_t tick) {
    gf_flushSimCommands();
    if (tick % 100 != 0) return;
    for (int i = 0; i < aircraftCount; ++i)
        gf_postSimMessage({1000 + static_cast<std::uint32_t>(i), 0, 0, SimMessageType::groundState, 0.0, 9000.0});
}

void lf_feed(std::vector<Flight>& fleet, std::int32_t tick) {
    std::lock_guard lock(trafficRecordMutex);
    for (int i = tick % reportTicks; i < aircraftCount; i += reportTicks) {
        lf_advance(fleet[static_cast<std::size_t>(i)]);
        incomingRecordQueue.push_back(lf_record(fleet[static_cast<std::size_t>(i)], tick));
    }
}

void BM_TrafficTick512(benchmark::State& state) {
    const std::filesystem::path logFolder =
        std::filesystem::temp_directory_path() /
        fmt::format("tarnwick_tick_bench_{}", Clock::now().time_since_epoch().count());
    std::filesystem::create_directories(logFolder);
    gf_openLogIn(logFolder);
    gf_seedRandom(3);
    lf_loadDbase();
    LiveryData livery;
    livery.title = "Boeing 737-800 Bench";
    livery.ids.airlineId = gf_internAirline("ZZZ");
    livery.ids.modelId = gf_internModel("B738");
    gf_indexLiveries({livery});
    gf_reserveTrafficCapacity();
    gf_resetTraffic();
    simLinkFailed.store(true);  // nothing is asked of a simulator; the flush only empties the queues
    realTrafficOnThisPc.store(false);
    settings::RANGE.value = 100;
    userState.latitude = centre.lat;
    userState.longitude = centre.lon;
    {
        std::lock_guard lock(trafficRecordMutex);
        trafficIntakeEnabled = true;
    }
    std::vector<Flight> fleet = lf_fleet();
    std::vector<double> ticks;
    ticks.reserve(measuredTicks);
    for (auto _ : state) {
        for (int i = 0; i < warmUpTicks + measuredTicks; ++i) {
            const std::int32_t tick = gf_trafficTickNow();
            lf_feed(fleet, tick);
            const bool measured = i >= warmUpTicks;
            counting = measured;
            const auto start = Clock::now();
            gf_runTrafficTick();
            const auto end = Clock::now();
            counting = false;
            if (measured) ticks.push_back(std::chrono::duration<double>(end - start).count());
            lf_betweenTicks(tick + 1);
        }
    }
    double sum = 0.0;
    for (const double t : ticks) sum += t;
    meanSeconds = sum / static_cast<double>(ticks.size());
    worstSeconds = *std::max_element(ticks.begin(), ticks.end());
    steadyAllocations = allocations.load();
    std::size_t stillActive = 0;
    for (const LiveAircraft& ac : liveAircraftList) stillActive += ac.simState == SimState::active ? 1 : 0;
    state.counters["mean_us"] = meanSeconds * 1e6;
    state.counters["worst_us"] = worstSeconds * 1e6;
    state.counters["allocations"] = static_cast<double>(steadyAllocations);
    state.counters["active"] = static_cast<double>(stillActive);
    gf_resetTraffic();
    gf_closeLog();
    std::filesystem::remove_all(logFolder);
}
BENCHMARK(BM_TrafficTick512)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (meanSeconds >= 0.0) {
        fmt::print("steady-state heap allocations in {} ticks: {}\n", measuredTicks, steadyAllocations);
        fmt::print("RATIO tick_512_mean_vs_budget {:.4f} <= 0.03\n", meanSeconds / tickBudgetSeconds);
        fmt::print("RATIO tick_512_worst_vs_budget {:.4f} <= 0.2\n", worstSeconds / tickBudgetSeconds);
    }
    return steadyAllocations == 0 ? 0 : 1;
}
