// What the traffic tick benchmarks share: a dbase of a few types, one livery, the engine ready
// for 512 aircraft without a simulator behind it, the log in a folder of its own, the simulator
// link's part between ticks, and the run of warm-up and measured ticks with their times.
#pragma once

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase_reader.h"
#include "aircraftdata/livery_processing.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/tick_counter.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "traffic/live_aircraft.h"
#include "traffic/sim_messages.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tick_bench {

inline constexpr double tickBudgetSeconds = 0.010;

// The types B738, A320 and B744, and the registrations given as <d .../> records.
inline void gf_loadDbase(std::string_view records) {
    const std::string xml = fmt::format(R"(<?xml version="1.0"?><root>
<aircrafts><aircraft types="B738,A320,B744"/></aircrafts><cargo_types><cargo_type types="B744F"/></cargo_types>
<heavy><hvy types="B744"/></heavy><large><lar types="B738,A320"/></large><buzjet><bzj types="GLF5"/></buzjet>
<high_performance><hpf types="F16"/></high_performance><rotorcraft><rot types="EC35"/></rotorcraft>
<similar_types><similar types="B738,B737"/></similar_types><prefixes><similar types="PH,PJ"/></prefixes>
<ICAO_airlines><ICAO codes="KLM,DLH"/></ICAO_airlines><cargo_operators><ICAO codes="MPH"/></cargo_operators>
<publishers><pub names="FlyTampa,FT"/></publishers><wingspans><wingspan type="B738" meters="35.8"/></wingspans>
<fixes><fx wro="B73H" cor="B738"/></fixes><simaddonsP3D><simaddonP3D arpts="EHAM"/></simaddonsP3D>
<thirdpartiesP3D><thirdpartieP3D pub="FlyTampa" arpts="EHAM12"/></thirdpartiesP3D>
<dbase>{}</dbase></root>)",
                                        records);
    pugi::xml_document document;
    document.load_string(xml.c_str());
    gf_readDbaseDocument(document);
}

// The log in a temporary folder of its own for the benchmark's life.
class BenchLog {
public:
    explicit BenchLog(std::string_view name)
        : folder_(std::filesystem::temp_directory_path() /
                  fmt::format("tarnwick_{}_{}", name, std::chrono::steady_clock::now().time_since_epoch().count())) {
        std::filesystem::create_directories(folder_);
        gf_openLogIn(folder_);
    }
    ~BenchLog() {
        gf_closeLog();
        std::filesystem::remove_all(folder_);
    }
    BenchLog(const BenchLog&) = delete;
    BenchLog& operator=(const BenchLog&) = delete;

private:
    std::filesystem::path folder_;
};

// One livery of `airline`'s 737s, the engine emptied and ready, no simulator asked anything (the
// flush only empties the queues), the traffic intake on.
inline void gf_prepareEngine(std::string_view airline) {
    gf_seedRandom(3);
    LiveryData livery;
    livery.title = "Boeing 737-800 Bench";
    livery.ids.airlineId = gf_internAirline(airline);
    livery.ids.modelId = gf_internModel("B738");
    gf_indexLiveries({livery});
    gf_reserveTrafficCapacity();
    gf_resetTraffic();
    simLinkFailed.store(true);
    realTrafficOnThisPc.store(false);
    settings::RANGE.value = 100;
    std::lock_guard lock(trafficRecordMutex);
    trafficIntakeEnabled = true;
}

// What the simulator link does between ticks: it takes the commands and, once a second, answers
// the range request with the ground state of the aircraft with object ids from 1000 on.
inline void gf_betweenTicks(std::int32_t tick, int aircraft, bool onGround, double heightAboveGround) {
    gf_flushSimCommands();
    if (tick % 100 != 0) return;
    for (int i = 0; i < aircraft; ++i)
        gf_postSimMessage({1000 + static_cast<std::uint32_t>(i), onGround ? 1u : 0u, 0, SimMessageType::groundState,
                           0.0, heightAboveGround});
}

// Aircraft `index` of the fleet in the simulator (object 1000 + index), driven, with its reports of
// the next `buffer` ticks in its stream; the first is due `index` modulo `period` ticks from now.
template <typename Aircraft, typename Advance, typename Point>
LiveAircraft gf_activeAircraft(AircraftPerformance performance, Aircraft& a, std::size_t index, std::int32_t period,
                               std::int32_t buffer, Advance advance, Point point) {
    const auto phase = static_cast<std::int32_t>(index % static_cast<std::size_t>(period));
    LiveAircraft ac(std::move(performance), point(a, phase), a.stamp);
    for (std::int32_t k = 1; k <= buffer / period; ++k) {
        advance(a);
        ac.stream.push_back(point(a, phase + k * period));
    }
    ac.lastRecordTime = a.stamp;
    ac.simState = SimState::active;
    ac.objectId = 1000 + static_cast<std::uint32_t>(index);
    ac.position.latitude = ac.stream.front().lat;
    ac.position.longitude = ac.stream.front().lon;
    return ac;
}

// Each aircraft of the fleet reports once every `period` ticks, aircraft i on the ticks that are i
// modulo the period: `advance` moves it on, `record` makes its traffic record.
template <typename Aircraft, typename Advance, typename Record>
void gf_feedReports(std::vector<Aircraft>& fleet, std::int32_t tick, std::int32_t period, Advance advance,
                    Record record) {
    std::lock_guard lock(trafficRecordMutex);
    for (std::size_t i = static_cast<std::size_t>(tick % period); i < fleet.size();
         i += static_cast<std::size_t>(period)) {
        advance(fleet[i]);
        incomingRecordQueue.push_back(record(fleet[i], tick));
    }
}

struct TickTimes {
    double mean = 0.0;   // seconds
    double worst = 0.0;  // seconds
};

// Runs the ticks: before each the feed, around the measured ones `measuring(true/false)`, after
// each the simulator link's part.
inline TickTimes gf_runTicks(
    int warmUp, int measured, const std::function<void(std::int32_t)>& feed,
    const std::function<void(std::int32_t)>& afterTick, const std::function<void(bool)>& measuring = [](bool) {}) {
    std::vector<double> ticks;
    ticks.reserve(static_cast<std::size_t>(measured));
    for (int i = 0; i < warmUp + measured; ++i) {
        const std::int32_t tick = gf_trafficTickNow();
        feed(tick);
        const bool counted = i >= warmUp;
        measuring(counted);
        const auto start = std::chrono::steady_clock::now();
        gf_runTrafficTick();
        const auto end = std::chrono::steady_clock::now();
        measuring(false);
        if (counted) ticks.push_back(std::chrono::duration<double>(end - start).count());
        afterTick(tick + 1);
    }
    TickTimes times;
    for (const double t : ticks) times.mean += t;
    times.mean /= static_cast<double>(ticks.size());
    times.worst = *std::max_element(ticks.begin(), ticks.end());
    return times;
}

}  // namespace tick_bench
