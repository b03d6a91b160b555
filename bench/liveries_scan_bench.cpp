// The liveries scan over a generated tree of 3,000 aircraft.cfg files with 30,000 sections and
// 300,000 texture files, against the floor of walking the same tree and reading the same cfg
// bytes with the same tasks and threads.
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/liveries_scan.h"
#include "aircraftdata/livery_data.h"
#include "aircraftdata/scan_reports.h"
#include "aircraftdata/scan_tasks.h"
#include "bench/bench_folder.h"
#include "bench/manual_time.h"
#include "bench/median_reporter.h"
#include "bench/read_floor.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int aircraftCount = 3000;
constexpr int sectionsPerFile = 10;
constexpr int texturesPerSection = 10;
// Aircraft take their model by remainder, so each of the 40 models gets 75 of the 3,000 folders.
constexpr int modelCount = 40;
constexpr int airlineCount = 120;
// Each repetition runs one iteration, so a median rests on six timed passes.
constexpr int rounds = 6;

// The last two letters count in base 26, so codes stay distinct for n below 676. With 'A', 27
// gives "ABB" and 119, the last airline, gives "AEP".
std::string lf_code(char first, int n) {
    return fmt::format("{}{}{}", first, static_cast<char>('A' + n / 26 % 26), static_cast<char>('A' + n % 26));
}

std::string lf_model(int n) { return fmt::format("M{:03}", n); }

// Without bytes this leaves an empty file; the stream check still catches a failed open then.
void lf_touch(const fs::path& path, const std::string& bytes = {}) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One aircraft folder: its cfg with ten sections, each with a texture folder of ten files.
void lf_writeAircraft(const fs::path& root, int aircraft, std::mt19937& random, Dbase& dbase) {
    const std::string model = lf_model(aircraft % modelCount);
    // Aircraft 31 lands in Pack01/Aircraft_0031 with model M031; each of the 30 packs holds 100
    // aircraft.
    const fs::path folder = root / fmt::format("Pack{:02}", aircraft % 30) / fmt::format("Aircraft_{:04}", aircraft);
    fs::create_directories(folder / "model");
    lf_touch(folder / "model" / "model.mdl");
    lf_touch(folder / (model + ".air"));
    std::string cfg;
    for (int s = 0; s < sectionsPerFile; ++s) {
        const std::string airline = lf_code('A', static_cast<int>(random() % airlineCount));
        // The section number keeps the texture folders apart when two sections of one aircraft
        // draw the same airline.
        const std::string texture = fmt::format("{}{}", airline, s);
        // The letters repeat after 676 aircraft, so aircraft 0 and 676 both use PH-BAA0 and the
        // dbase gets records with equal registrations.
        const std::string registration = fmt::format("PH-{}{}", lf_code('B', aircraft % 676), s);
        // A tenth of the sections name their texture in another case, as many packages do.
        std::string key = texture;
        // Setting bit 0x20 lowers ASCII letters and leaves digits alone, as they already have it:
        // "AEP3" becomes "aep3". Only the cfg value changes; the folder below keeps the upper-case
        // name.
        if (random() % 10 == 0)
            std::transform(key.begin(), key.end(), key.begin(), [](char c) { return static_cast<char>(c | 0x20); });
        cfg += fmt::format(
            "[fltsim.{}]\r\ntitle=Bench {} {} {}-{}\r\nsim={}\r\nmodel=\r\npanel=\r\nsound=\r\ntexture={}\r\n"
            "atc_airline=Airline {}\r\natc_id={}\r\natc_heavy=0\r\natc_parking_types=GATE,RAMP\r\n"
            "atc_parking_codes={}\r\nui_variation=Bench livery {}\r\ndescription=Generated for the benchmark\r\n\r\n",
            s, airline, model, aircraft, s, model, key, airline, registration, airline, s);
        const fs::path textures = folder / ("texture." + texture);
        fs::create_directory(textures);
        for (int t = 0; t < texturesPerSection; ++t) lf_touch(textures / fmt::format("part{}.dds", t));
        // Even sections alone get a dbase record, five per aircraft and 15,000 in all, so half the
        // registrations written per cfg have one.
        if (s % 2 == 0)
            dbase.records.push_back(
                {registration, AircraftIdentity{gf_internAirline(airline), 0, gf_internModel(model), 0, 1}});
    }
    cfg += fmt::format("[General]\r\natc_type=BENCH\r\natc_model={}\r\n", model);
    lf_touch(folder / "aircraft.cfg", cfg);
}

// Builds the tree and the dbase once for both benchmarks. The folder member must stay declared
// before tree, whose initial value is made from it.
struct Fixture {
    bench_folder::BenchFolder folder{"liveries_bench"};
    fs::path tree = folder / "SimObjects" / "Airplanes";

    Fixture() {
        fs::create_directories(tree);
        fs::create_directories(folder / "output" / "info");
        // Relative paths used from here on resolve inside the scratch folder, where output/info
        // has just been made.
        fs::current_path(folder.path());

        Dbase dbase;
        for (int m = 0; m < modelCount; ++m) dbase.knownModelCodes.insert(lf_model(m));
        for (int a = 0; a < airlineCount; ++a) dbase.knownAirlineCodes.insert(lf_code('A', a));
        // The codes are interned before lf_writeAircraft asks for the same ones while building its
        // records.
        for (const std::string& code : dbase.knownModelCodes) gf_internModel(code);
        for (const std::string& code : dbase.knownAirlineCodes) gf_internAirline(code);
        // A fixed seed and plain remainders give the same tree on every run. Each section draws
        // twice, first the airline and then the texture case, so an added or moved draw changes
        // all that follow.
        std::mt19937 random(20261221);
        for (int a = 0; a < aircraftCount; ++a) lf_writeAircraft(tree, a, random, dbase);
        // Records were appended aircraft by aircraft, so they are put in registration order before
        // the handover; equal registrations end up in no particular order.
        std::sort(dbase.records.begin(), dbase.records.end(),
                  [](const DbaseRecord& x, const DbaseRecord& y) { return x.registration < y.registration; });
        gf_setDbase(std::move(dbase));
        gf_setMaxScanTasks(static_cast<std::int32_t>(std::thread::hardware_concurrency()));
    }
};

// The first caller pays for building the tree. Both benchmarks call this before their timed part,
// so the cost stays out of the figures.
Fixture& lf_fixture() {
    static Fixture fixture;
    return fixture;
}

bool lf_isCfg(const fs::path& file) {
    const std::string stem = file.stem().string();
    return gf_equalsUpper(file.extension().string(), ".CFG") &&
           (gf_equalsUpper(stem, "AIRCRAFT") || gf_equalsUpper(stem, "SIM"));
}

// The same walk and the same tasks as the scan, each only reading its file's bytes.
std::size_t lf_readFloor(const fs::path& tree) {
    return read_floor::readTakenFiles(tree, fs::directory_options::none, lf_isCfg);
}

void BM_LiveriesScanReadFloor(benchmark::State& state) {
    const Fixture& fixture = lf_fixture();
    std::size_t bytes = 0;
    manual_time::timed(state, [&] { bytes = lf_readFloor(fixture.tree); });
    // A floor that read nothing would make the ratio meaningless, so it is reported as an error.
    if (bytes == 0) state.SkipWithError("no cfg bytes read");
}
BENCHMARK(BM_LiveriesScanReadFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(rounds);

void BM_LiveriesScan(benchmark::State& state) {
    const Fixture& fixture = lf_fixture();
    FolderScanResult result = FolderScanResult::nothingFound;
    manual_time::timed(state, [&] { result = gf_scanLiveryFolders({fixture.tree}); });
    if (result != FolderScanResult::written) state.SkipWithError("the scan wrote nothing");
    // The report is read back after the timing ends, so checking it adds nothing to the measured
    // scan.
    const std::string written = [] {
        std::ifstream in(gf_liveryReportPaths().liveriesScanned, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    std::size_t liveries = 0;
    // The space in the pattern keeps out longer tag names that begin with l, and the step past
    // each match stops find from returning it again.
    for (std::size_t at = 0; (at = written.find("<l ", at)) != std::string::npos; ++at) ++liveries;
    // Every generated section must appear, so at least 3,000 * 10 = 30,000 entries are needed.
    if (liveries < aircraftCount * sectionsPerFile) state.SkipWithError("liveries lost");
}
BENCHMARK(BM_LiveriesScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(rounds);

}  // namespace

int main(int argc, char** argv) {
    MedianReporter reporter;
    if (!gf_runInterleaved(argc, argv, reporter)) return 1;
    const double floor = reporter.median("BM_LiveriesScanReadFloor");
    const double scan = reporter.median("BM_LiveriesScan");
    // A median that is not positive counts as a benchmark that did not run, which also keeps zero
    // out of the division.
    if (floor <= 0 || scan <= 0) {
        std::fprintf(stderr, "the liveries scan benchmarks did not both run\n");
        return 1;
    }
    // A floor of 200 ms and a scan of 300 ms print 1.50. The limit is only text here: a higher
    // ratio still returns 0.
    std::printf("RATIO liveries_scan_vs_read_floor %.2f <= 2\n", scan / floor);
    return 0;
}
