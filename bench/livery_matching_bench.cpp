// One livery match in its worst case against the 10 ms traffic tick it runs in: 5,000 special
// titles, 1,000 titles of the one model the aircraft's similar model leads to, every step tried
// down to the last (a registration prefix that no title shares, nor its similar prefixes, and
// all but one title special).
#include "aircraftdata/aircraft_performance.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/livery_index.h"
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/livery_processing.h"
#include "aircraftdata/regcode_tables.h"
#include "aircraftdata/similar_models.h"
#include "bench/livery_bench_world.h"
#include "bench/median_reporter.h"
#include "foundation/settings_catalogue.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <list>
#include <string>
#include <vector>

namespace {

constexpr int specialCount = 5000;
constexpr int modelTitleCount = 1000;
constexpr int otherTitleCount = 6000;
constexpr double tickNanoseconds = 10e6;

struct MatchWorld {
    livery_bench::BenchWorld world;
    AircraftPerformance aircraft;

    MatchWorld() {
        using livery_bench::gf_airlineCode;
        using livery_bench::gf_modelCode;
        std::list<LiveryData> liveries;
        std::vector<RegcodeRecord> specials;
        const auto add = [&](std::string title, int airline, std::string model, std::string registration) {
            LiveryData livery;
            livery.title = std::move(title);
            livery.registration = std::move(registration);
            livery.ids.airlineId = gf_internAirline(gf_airlineCode(airline));
            livery.ids.modelId = gf_internModel(model);
            liveries.push_back(std::move(livery));
        };
        // The model the aircraft's similar model leads to: all its titles but the last special.
        for (int i = 0; i < modelTitleCount; ++i) {
            add(fmt::format("Light {:04}", i), i % 500, gf_modelCode(201), fmt::format("G-A{:04}", i));
            if (i + 1 < modelTitleCount) specials.push_back({fmt::format("Light {:04}", i), {}, true});
        }
        for (int i = 0; i < otherTitleCount; ++i)
            add(fmt::format("Other {:04}", i), i % 500, gf_modelCode(i % 200), fmt::format("PH-{:04}", i));
        for (int i = 0; static_cast<int>(specials.size()) < specialCount; ++i)
            specials.push_back({fmt::format("Other {:04}", i), {}, true});
        gf_indexLiveries(std::move(liveries));
        gf_applyRegcodeRecords(specials);

        // A Light model without liveries of an airline without any, with a Swiss registration.
        FlightIdentity identity;
        identity.ids.airlineId = gf_internAirline(gf_airlineCode(599));
        identity.ids.modelId = gf_internModel(gf_modelCode(200));
        identity.callsign = "XYZ123";
        identity.registration = "HB-XYZ";
        aircraft = AircraftPerformance(identity);
        settings::MATCHING_DEPTH.value = 4;
        settings::RANDOM.value = true;
    }
};

MatchWorld& lf_world() {
    static MatchWorld world;
    return world;
}

void BM_MatchLiveryWorstCase(benchmark::State& state) {
    const MatchWorld& world = lf_world();
    const auto before = gf_matchStepCounts()[6];
    for (auto _ : state) {
        AircraftPerformance ac = world.aircraft;
        gf_matchLivery(ac);
        benchmark::DoNotOptimize(ac.liveryTitle.data());
    }
    if (gf_matchStepCounts()[6] - before != static_cast<std::int32_t>(state.iterations()))
        state.SkipWithError("not every match reached step 6");
}
BENCHMARK(BM_MatchLiveryWorstCase)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(6);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double match = reporter.median("BM_MatchLiveryWorstCase") * 1e3;  // microseconds
    if (match <= 0) {
        std::fprintf(stderr, "the livery matching benchmark did not run\n");
        return 1;
    }
    std::printf("RATIO match_livery_vs_tick %.4f <= 0.01\n", match / tickNanoseconds);
    return 0;
}
