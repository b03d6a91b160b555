// The traffic tick with 512 live aircraft on the ground at an airport of 600 stands. Each
// taxies round a small loop of its own (40 m square, curves at its corners) and stops twice a
// lap, where it looks for a stand; one in four stops at its own stand on every lap, parks there
// (the stay is learned) and leaves it again. Each reports every 5 s, about one record a tick, and
// once a second the simulator's 512 ground-state replies are drained in the same tick. Measures
// the worst tick (and the mean) against the 10 ms tick, as the median over five runs.
#include "aircraftdata/code_pools.h"
#include "airportparking/stand_table.h"
#include "bench/tick_bench_world.h"
#include "foundation/geo.h"
#include "foundation/traffic_clock.h"
#include "realtraffic/park_airport_place.h"
#include "simlink/user_aircraft.h"
#include "traffic/traffic_lists.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int aircraftCount = 512;
constexpr int standRows = 20;
constexpr int standsPerRow = 30;  // 600 stands
constexpr double standSpacingMetres = 100.0;
constexpr double rowSpacingMetres = 200.0;
constexpr std::int32_t reportTicks = 500;  // one report every 5 s
constexpr std::int32_t bufferTicks = 3000;
constexpr int warmUpTicks = 9000;
constexpr int measuredTicks = 18000;
constexpr double feetPerMetre = 1.0 / 0.3048;
const LatLon apronCorner{52.3000, 4.7500};

// The whole run is repeated: a single run's worst tick is as likely the machine's other work
// (a descheduled thread) as the tick's own; the median of the runs' worst ticks is the tick's.
constexpr int repetitions = 5;
std::vector<double> means;
std::vector<double> worsts;

LatLon lf_offset(const LatLon& from, double northMetres, double eastMetres) {
    const LatLon north =
        gf_destinationPoint(from, northMetres >= 0.0 ? 0.0 : std::numbers::pi, std::fabs(northMetres) * feetPerMetre);
    return gf_destinationPoint(north, eastMetres >= 0.0 ? std::numbers::pi / 2.0 : 1.5 * std::numbers::pi,
                               std::fabs(eastMetres) * feetPerMetre);
}

LatLon lf_standAt(int row, int column) {
    return lf_offset(apronCorner, row * rowSpacingMetres, column * standSpacingMetres);
}

// One leg of a loop: drive to `to` at `knots`, then stand there `waitSeconds`.
struct Leg {
    LatLon to;
    double knots;
    double waitSeconds;
};

// An aircraft going round its loop, reporting where it is every 5 s.
struct Taxiing {
    std::uint32_t hexid = 0;
    std::vector<Leg> legs;
    std::size_t leg = 0;
    LatLon at;
    double waited = 0.0;
    double track = 90.0;  // degrees
    double speed = 0.0;   // knots
    double stamp = 1766318400.0;
    std::string registration;
};

// Five seconds further round the loop.
void lf_advance(Taxiing& a) {
    double seconds = 5.0;
    while (seconds > 0.0) {
        const Leg& leg = a.legs[a.leg];
        const double metres = gf_distanceNm(a.at, leg.to) * 1852.0;
        if (metres < 0.01) {
            const double wait = std::min(seconds, leg.waitSeconds - a.waited);
            a.speed = 0.0;
            a.waited += wait;
            seconds -= wait;
            if (a.waited >= leg.waitSeconds) {
                a.leg = (a.leg + 1) % a.legs.size();
                a.waited = 0.0;
            }
            continue;
        }
        const double perSecond = leg.knots * 1852.0 / 3600.0;
        const double step = std::min(metres, perSecond * seconds);
        a.track = gf_bearingRad(a.at, leg.to) * 180.0 / std::numbers::pi;
        a.at = step >= metres ? leg.to
                              : gf_destinationPoint(a.at, a.track * std::numbers::pi / 180.0, step * feetPerMetre);
        a.speed = leg.knots;
        seconds -= step / perSecond;
    }
    a.stamp += 5.0;
}

PositionRecord lf_point(const Taxiing& a, std::int32_t due) {
    PositionRecord p;
    p.lat = a.at.lat;
    p.lon = a.at.lon;
    p.groundSpeed = a.speed;
    p.trueAirspeed = a.speed;
    p.track = a.track;
    p.dueTick = due;
    return p;
}

TrafficRecord lf_record(const Taxiing& a, std::int32_t tick) {
    TrafficRecord r;
    r.hexid = a.hexid;
    r.recordTime = a.stamp;
    r.identity.callsign = fmt::format("G{}", a.hexid % 100000);
    r.identity.registration = a.registration;
    r.identity.ids.modelId = gf_internModel("B738");
    r.position = lf_point(a, tick + bufferTicks);
    return r;
}

// The registrations of the aircraft that park, so that their stays are learned.
std::string lf_registrations() {
    std::string records;
    for (int i = 0; i < aircraftCount; i += 4) records += fmt::format(R"(<d r="PH-G{:03}" a="KLM" m="B738"/>)", i);
    return records;
}

// 600 stands facing north in 20 rows 200 m apart, 100 m apart within a row.
void lf_installApron() {
    StandList stands;
    for (int row = 0; row < standRows; ++row)
        for (int column = 0; column < standsPerRow; ++column) {
            const LatLon at = lf_standAt(row, column);
            stands.emplace_back(fmt::format("{}{:02}", static_cast<char>('A' + row), column + 1),
                                std::vector<ParkDataEntry>{}, StandPosition{at.lat, at.lon, 0.0}, 25.0, 0, false, false,
                                false);
        }
    gf_numberStands(stands);
    gf_findOverlaps(stands);
    gf_installStands(stands);
}

// Aircraft i taxies round a loop south of stand i (60 m clear of its neighbours' loops), stopping at its north-west and
// south-east corners. The north-west stop lies 30 m south of the stand, too far to park; for one aircraft in four it
// lies 8 m south of it, and the aircraft parks there.
std::vector<Taxiing> lf_fleet() {
    std::vector<Taxiing> fleet;
    for (int i = 0; i < aircraftCount; ++i) {
        const LatLon stand = lf_standAt(i / standsPerRow, i % standsPerRow);
        const bool parks = i % 4 == 0;
        const LatLon northWest = lf_offset(stand, parks ? -8.0 : -30.0, -10.0);
        const LatLon northEast = lf_offset(northWest, 0.0, 40.0);
        const LatLon southEast = lf_offset(northEast, -40.0, 0.0);
        const LatLon southWest = lf_offset(southEast, 0.0, -40.0);
        Taxiing a;
        a.hexid = 6000000 + static_cast<std::uint32_t>(i);
        a.registration = parks ? fmt::format("PH-G{:03}", i) : fmt::format("PH-X{:03}", i);
        a.legs = {{northEast, 10.0, 0.0}, {southEast, 10.0, 20.0}, {southWest, 10.0, 0.0}, {northWest, 4.0, 60.0}};
        a.at = southWest;
        a.leg = 3;
        // Staggered round the loop, so that segments start on different ticks.
        for (int k = 0; k < i % 17; ++k) lf_advance(a);
        fleet.push_back(a);
    }
    return fleet;
}

void lf_addToSimulator(std::vector<Taxiing>& fleet) {
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        Taxiing& a = fleet[i];
        FlightIdentity identity;
        identity.callsign = fmt::format("G{}", a.hexid % 100000);
        identity.registration = a.registration;
        identity.ids.modelId = gf_internModel("B738");
        AircraftPerformance performance(identity);
        performance.id = static_cast<std::int32_t>(a.hexid);
        performance.standTaxiSpeed = gf_standTaxiSpeed(performance.category);
        LiveAircraft ac =
            tick_bench::gf_activeAircraft(performance, a, i, reportTicks, bufferTicks, lf_advance, lf_point);
        ac.flightState = FlightState::taxi;
        ac.previousFlightState = FlightState::flying;
        ac.onGround = true;
        ac.heightAboveGround = 0.0;
        ac.position.heading = ac.stream.front().track * std::numbers::pi / 180.0;
        liveAircraftList.push_back(std::move(ac));
    }
}

void BM_GroundTick512(benchmark::State& state) {
    const tick_bench::BenchLog log("ground_bench");
    static const bool loaded = (tick_bench::gf_loadDbase(lf_registrations()), true);
    (void)loaded;
    tick_bench::gf_prepareEngine("KLM");
    userState.latitude = apronCorner.lat - 0.05;
    userState.longitude = apronCorner.lon;
    userOnGround.store(true);
    gf_publishParkAirportPlace(ParkAirportPlace{apronCorner, 0.0});
    currentWeekSlot.store(gf_weekSlotBits({3, 20}));
    lf_installApron();
    std::vector<Taxiing> fleet = lf_fleet();
    lf_addToSimulator(fleet);
    tick_bench::TickTimes times;
    for (auto _ : state)
        times = tick_bench::gf_runTicks(
            warmUpTicks, measuredTicks,
            [&fleet](std::int32_t tick) {
                tick_bench::gf_feedReports(fleet, tick, reportTicks, lf_advance, lf_record);
            },
            [](std::int32_t tick) { tick_bench::gf_betweenTicks(tick, aircraftCount, true, 0.0); });
    means.push_back(times.mean);
    worsts.push_back(times.worst);
    std::size_t onGround = 0;
    for (const LiveAircraft& ac : liveAircraftList) onGround += ac.simState == SimState::active && ac.onGround ? 1 : 0;
    std::size_t learned = 0;
    for (const Stand& stand : standTable.stands) learned += stand.options.empty() ? 0 : 1;
    state.counters["mean_us"] = times.mean * 1e6;
    state.counters["worst_us"] = times.worst * 1e6;
    state.counters["active_on_ground"] = static_cast<double>(onGround);
    state.counters["stands_learned"] = static_cast<double>(learned);
    gf_resetTraffic();
}
BENCHMARK(BM_GroundTick512)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(repetitions);

double lf_median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (worsts.size() != repetitions) return 1;
    fmt::print("mean tick {:.1f} us, worst ticks of the runs:", lf_median(means) * 1e6);
    for (const double w : worsts) fmt::print(" {:.0f}", w * 1e6);
    fmt::print(" us\n");
    fmt::print("RATIO ground_tick_512_vs_tick {:.4f} <= 0.2\n", lf_median(worsts) / tick_bench::tickBudgetSeconds);
    return 0;
}
