// The search of learned stand uses for the static parking plan at a large airport: 600 stands
// with 100 learned uses each, 256 static aircraft parked, MAX_FIT 47 and every pass (WEEK and
// PARK_SOFT on), measured against the 10 ms traffic tick it must not hold up for long.
#include "aircraftdata/code_pools.h"
#include "airportparking/stand.h"
#include "airportparking/stand_table.h"
#include "bench/tick_bench_world.h"
#include "foundation/geo.h"
#include "foundation/settings_catalogue.h"
#include "foundation/traffic_clock.h"
#include "traffic/static_parking_plan.h"
#include "traffic/traffic_lists.h"
#include "traffic/traffic_tick.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

// Installs a made-up airport with its parked aircraft once, then times gf_searchCandidates on it a
// fixed number of times. Between searches lf_freshSearch clears the candidates and the flags on
// the stands and their uses, outside the timed span, so that the searches start alike. Each time
// goes both to the library and into a vector of its own, from which main takes the median and
// compares it with the tick budget.
constexpr int standCount = 600;
constexpr int usesPerStand = 100;
constexpr int staticCount = 256;
constexpr double spacingFeet = 45.0 / 0.3048;  // metres apart: neighbours overlap
constexpr int repetitions = 7;
const LatLon corner{52.30, 4.75};
const WeekSlot now{3, 20};

std::vector<double> seconds;

void lf_installAirport() {
    // The fixed seed makes the airport the same in every run. mt19937's sequence is laid down by
    // the standard, and plain remainders are used instead of the library's distributions, whose
    // results may differ between implementations.
    std::mt19937 random(16);
    const std::uint16_t airlines[] = {gf_internAirline("KLM"), gf_internAirline("DLH"), gf_internAirline("TRA")};
    const std::uint16_t models[] = {gf_internModel("B738"), gf_internModel("A320"), gf_internModel("B744")};
    StandList stands;
    stands.reserve(standCount);
    for (int i = 0; i < standCount; ++i) {
        // Thirty stands to a row, 20 rows: stand 31 is one step north and one step east of the
        // corner.
        const LatLon row = gf_destinationPoint(corner, 0.0, (i / 30) * spacingFeet);
        const LatLon at = gf_destinationPoint(row, std::numbers::pi / 2, (i % 30) * spacingFeet);
        std::vector<ParkDataEntry> uses;
        uses.reserve(usesPerStand);
        for (int u = 0; u < usesPerStand; ++u) {
            ParkDataEntry e;
            e.identity.airlineId = airlines[random() % 3];
            e.identity.modelId = models[random() % 3];
            // Registrations repeat after 9,000 uses, so stand 90 begins again with those of stand
            // 0, while the callsigns below are all different.
            e.reg = fmt::format("PH-{:04}", (i * usesPerStand + u) % 9000);
            e.callsign1 = fmt::format("CS{}", i * usesPerStand + u);
            e.day = static_cast<std::int32_t>(1 + random() % 7);
            const int first = static_cast<int>(random() % 48);
            const int length = 1 + static_cast<int>(random() % 6);
            // A use that would run past the last of the 48 slots is cut off there, not wrapped
            // round: first 46 with length 5 sets only 46 and 47. At least one slot is set in each
            // use.
            for (int s = first; s < std::min(48, first + length); ++s) e.hh.set(static_cast<std::size_t>(s));
            // About one use in five gets 0.
            e.real = random() % 5 == 0 ? 0 : 1;
            e.order = u + 1;
            uses.push_back(std::move(e));
        }
        stands.emplace_back(fmt::format("G{}", i), std::move(uses), StandPosition{at.lat, at.lon, 0.0}, 25.0, 14, false,
                            false, false);
    }
    // The stands are numbered and their overlaps found before the list is installed; the loop
    // below already reads the numbers from standTable.
    gf_numberStands(stands);
    gf_findOverlaps(stands);
    gf_installStands(stands);
    // Static aircraft parked on every other stand of the first rows, standing for one of its uses.
    for (int i = 0; i < staticCount; ++i) {
        // Takes stands 0, 2, 4 up to 510, which stays within the 600. More than 300 static
        // aircraft would run past the end.
        const Stand& stand = standTable.stands[static_cast<std::size_t>(i * 2)];
        AircraftPerformance p;
        p.id = i + 1;
        p.identity.ids = stand.options.front().identity;
        p.identity.callsign1 = stand.options.front().callsign1;
        // The asterisk is only on callsign; callsign1 stays equal to the learned use's, as do the
        // registration and identity.
        p.identity.callsign = p.identity.callsign1 + "*";
        p.identity.registration = stand.options.front().reg;
        p.halfSpan = 0.0097;
        AiAircraft ac(p, stand.number, {stand.lat, stand.lon, 0.0}, false);
        ac.simState = SimState::active;
        staticAircraftList.push_back(std::move(ac));
    }
}

void lf_freshSearch() {
    parkCandidates.clear();
    for (Stand& stand : standTable.stands) {
        stand.selected = false;
        stand.blocked = false;
        stand.reserved = false;
        for (ParkDataEntry& e : stand.options) e.skipped = false;
    }
}

void BM_StaticPlanSearch(benchmark::State& state) {
    const tick_bench::BenchLog log("static_plan_bench");
    tick_bench::gf_prepareEngine("KLM");
    // The shared slot is set to the same value that is passed to the search below.
    currentWeekSlot.store(gf_weekSlotBits(now));
    settings::MAX_FIT.value = 47;
    settings::WEEK.value = true;
    settings::PARK_SOFT.value = true;
    lf_installAirport();
    std::size_t found = 0;
    for (auto _ : state) {
        lf_freshSearch();
        // The clock starts only after the clean-up, which walks all 60,000 uses and would
        // otherwise be part of the result.
        const auto start = std::chrono::steady_clock::now();
        gf_searchCandidates(now, standCount, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds.push_back(took.count());
        found = parkCandidates.size();
    }
    // Both counters describe the last search only.
    state.counters["candidates"] = static_cast<double>(found);
    state.counters["soft_pass_reached"] = lastPassSoft ? 1.0 : 0.0;
    gf_resetTraffic();
}
// The fixed count makes the library call the function once with seven iterations, with no trial
// runs that would add to seconds.
BENCHMARK(BM_StaticPlanSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(repetitions);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter that leaves the benchmark out, or repetitions asked for on the command line, gives
    // another number of times and ends here without a ratio.
    if (seconds.size() != repetitions) return 1;
    std::sort(seconds.begin(), seconds.end());
    // Of seven sorted times, index 3 is the middle one; an even count would need the mean of two.
    const double median = seconds[seconds.size() / 2];
    fmt::print("search of 600 stands x 100 uses: median {:.2f} ms, slowest {:.2f} ms\n", median * 1e3,
               seconds.back() * 1e3);
    // Both values are in seconds. The limit of 2 is only printed and does not change the exit
    // code.
    fmt::print("RATIO static_plan_vs_tick {:.4f} <= 2\n", median / tick_bench::tickBudgetSeconds);
    return 0;
}
