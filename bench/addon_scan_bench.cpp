// The add-on airport scan over a generated scenery tree of 50,000 BGL files, 500 of them with an
// airport, against the floor of walking the same tree and reading the same bytes (every file's
// section table, the airport files whole) with the same tasks and threads.
#include "aircraftdata/airport_table.h"
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/scan_tasks.h"
#include "airportparking/addon_airport_scan.h"
#include "airportparking/apf_finder.h"
#include "bench/bench_folder.h"
#include "bench/manual_time.h"
#include "bench/median_reporter.h"
#include "bench/read_floor.h"
#include "foundation/folders.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/text_helpers.h"
#include "tests/support/bgl_writer.h"
#include "tests/support/scoped_env.h"
#include "tools/datakit/secret_stream.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace bgl_testing;

namespace {

// Generates a scenery tree with the databases that belong to it, times two ways through that tree
// and prints the ratio of their medians. The Fixture is built once, at the first call of
// lf_fixture, and both benchmarks share its tree, current folder and settings. The floor picks its
// files with lf_readSectionTable, while the scan goes through gf_scanAddonAirports and has its
// results counted after the clock has stopped. main then looks up each median by the benchmark's
// name.
constexpr int packageCount = 250;
constexpr int filesPerPackage = 200;   // 50,000 files
// The totals that BM_AddonScan expects (100, 400 and 300) follow from these counts and from the
// bounds in lf_publisherFolder, so they must change together: 50 ORBX packages with two airports
// each make the 100.
constexpr int airportsPerPackage = 2;  // 500 airports
constexpr int spotsPerAirport = 200;
constexpr int otherSubrecordsPerAirport = 300;
constexpr int rounds = 5;

// Who publishes package p: the simulator's add-ons, a publisher the site keeps files of, one it
// keeps none of, and unknown vendors.
std::string lf_publisherFolder(int package) {
    if (package < 50) return "ORBX";
    if (package < 100) return "FlyTampa";
    if (package < 150) return "Taxi2Gate";
    return fmt::format("Vendor{:03}", package);
}

// Counts in base 26 after the leading B, the last letter fastest: airport 27 has 27 / 26 = 1 and
// 27 % 26 = 1, which gives BABB. Codes would repeat only from airport 17,576 on.
std::string lf_icao(int airport) {
    return fmt::format("B{}{}{}", static_cast<char>('A' + airport / 676 % 26),
                       static_cast<char>('A' + airport / 26 % 26), static_cast<char>('A' + airport % 26));
}

void lf_write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The generator is taken by reference and moves on with each file, so an airport's contents depend
// on how many were made before it. The fixed seed in Fixture keeps the tree the same from run to
// run.
std::string lf_airportFile(int airport, std::mt19937& random) {
    AirportRecord a;
    a.icao = lf_icao(airport);
    a.newer = airport % 2 == 1;
    a.altitudeMm = static_cast<std::int32_t>(random() % 600000);
    a.names = {fmt::format("Bench airport {}", airport)};
    // The same formula places the airport in the XML that Fixture writes; change both or the file
    // and the database disagree. Airport 499 lies at 49.98, 4.97.
    const double lat = 40.0 + airport * 0.02;
    const double lon = -10.0 + airport * 0.03;
    for (int h = 0; h < 4; ++h) a.helipads.push_back({lat + h * 0.001, lon, 25.0f, 90.0f * h});
    for (int s = 0; s < spotsPerAirport; ++s) {
        Spot spot;
        spot.nameCode = 10 + s % 3;
        spot.number = static_cast<std::uint32_t>(s + 1);
        spot.type = 1 + s % 11;
        spot.radius = 15.0f + static_cast<float>(random() % 30);
        spot.heading = static_cast<float>(random() % 360);
        spot.lat = lat + 0.002 + s * 0.0002;
        spot.lon = lon + 0.001 * (s % 7);
        // One spot in four, 50 of the 200, names airlines, so both kinds occur in each airport.
        if (s % 4 == 0) spot.airlines = {"KLM", "DLH"};
        a.spots.push_back(spot);
    }
    // Runways, aprons and taxiways that the scan walks past.
    for (int o = 0; o < otherSubrecordsPerAirport; ++o) a.extraSubrecords += record(0x04, std::string(34, 'r'));
    // The object section is listed ahead of the airport section, so an airport file also carries
    // data that has nothing to do with airports.
    Section objects{0x25, 0, std::string(2048, 'o')};
    Section airports;
    airports.records = airportRecord(a);
    return bglFile({objects, airports});
}

// Called with n from 2 to 199, which makes 702 to 899 bytes of object data. Neither section has
// type 3, so the floor reads no more of such a file than its header and table.
std::string lf_otherFile(int n) {
    return bglFile({Section{0x25, 0, std::string(700 + n % 600, 'o')}, Section{0x65, 0, std::string(64, 't')}});
}

struct Fixture {
    // Must stay the first member: the tree and the data folder are paths inside it, and members
    // are initialised in order of declaration.
    bench_folder::BenchFolder folder{"addon_scan_bench"};
    fs::path tree = folder / "addons";
    // "parameters.xml", where the scan switches SCAN_AIRPORTS off, in the bench's own folder.
    testing_support::ScopedEnv appData{"TARNWICK_APPDATA", (folder / "roaming").string()};

    Fixture() {
        fs::create_directories(folder / "output" / "info");
        fs::create_directories(folder / "airports");
        // The environment variable is already set by the member above, so the reset comes before
        // the first gf_dataFolder() call here.
        gf_resetDataFolder();
        fs::create_directories(gf_dataFolder());
        // The relative names further down, such as airports.enc, now resolve inside the bench
        // folder. BenchFolder goes back to the previous folder before it deletes this one.
        fs::current_path(folder.path());

        std::mt19937 random(20261226);
        std::string airportsXml = "<?xml version=\"1.0\"?>\n<root><airports>\n";
        Dbase dbase;
        dbase.publisherGroups = {{"Taxi2Gate"}, {"FlyTampa"}};
        ThirdPartyEntry flyTampa{"FlyTampa", {}};
        int airport = 0;
        for (int p = 0; p < packageCount; ++p) {
            const fs::path scenery = tree / lf_publisherFolder(p) / fmt::format("Package{:03}", p) / "scenery";
            fs::create_directories(scenery);
            for (int f = 0; f < filesPerPackage; ++f) {
                if (f < airportsPerPackage) {
                    const std::string icao = lf_icao(airport);
                    airportsXml += fmt::format(R"(<ap c="{}" i="XXX" la="{}" lo="{}" a="100" s="204"/>)", icao,
                                               40.0 + airport * 0.02, -10.0 + airport * 0.03) +
                                   "\n";
                    // Packages 0 to 49 hold airports 0 to 99, and the even ones are listed: these
                    // are the 50 linked simulator add-ons, the odd ones the 50 generated.
                    if (p < 50 && airport % 2 == 0) dbase.simaddonAirports.insert(icao);
                    // All 100 FlyTampa airports are listed, each with the 204 that its XML entry
                    // has as s. Taxi2Gate gets a publisher group but no airports, so its 100 count
                    // as generated.
                    if (lf_publisherFolder(p) == "FlyTampa") flyTampa.airports.push_back(icao + "204");
                    lf_write(scenery / fmt::format("AP_{}.bgl", icao), lf_airportFile(airport, random));
                    ++airport;
                } else {
                    lf_write(scenery / fmt::format("OBJ_{:04}.bgl", f), lf_otherFile(f));
                }
            }
        }
        airportsXml += "</airports></root>\n";
        dbase.thirdPartyAirports = {flyTampa};
        gf_setDbase(std::move(dbase));
        lf_write("airports_source.xml", airportsXml);
        // The two results read in opposite ways: gf_encryptFile returns an error when it fails,
        // gf_readAirportsFrom returns true when it succeeds.
        if (gf_encryptFile("airports_source.xml", "airports.enc", defaultDataFileKey) ||
            !gf_readAirportsFrom("airports.enc", "airports.xml"))
            throw std::runtime_error("the airports database could not be made");
        settings::afolder[0].value = tree.string();
        gf_setMaxScanTasks(static_cast<std::int32_t>(std::thread::hardware_concurrency()));
    }
};

// Both benchmarks call this before their timed part, so making 50,000 files is never measured, and
// later repetitions find the tree ready.
Fixture& lf_fixture() {
    static Fixture fixture;
    return fixture;
}

// Little-endian: the bytes 3, 0, 0, 0 give 3. The top byte is widened to unsigned before its
// shift, because 128 or more shifted by 24 does not fit a signed int.
std::uint32_t lf_word(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The bytes the scan's cheap test reads: the header and the section table.
bool lf_readSectionTable(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 56> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
    // The section count stands at offset 20 and each table entry takes 20 bytes, so two sections
    // mean 40 bytes. The count is widened before the multiplication.
    std::vector<unsigned char> table(std::size_t{lf_word(header.data() + 20)} * 20);
    if (!in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()))) return false;
    // Each entry begins with its section type, and type 3 marks airports. An empty table falls
    // through to false, as a file too short for its header or table does above.
    for (std::size_t at = 0; at < table.size(); at += 20)
        if (lf_word(table.data() + at) == 3) return true;
    return false;
}

// The same walk and the same tasks as the scan: every BGL file's section table on the walker's
// thread, each airport file read whole in a task.
std::size_t lf_readFloor(const fs::path& tree) {
    // The extension is tested first, so a file of another kind is not even opened.
    return read_floor::readTakenFiles(tree, fs::directory_options::skip_permission_denied, [](const fs::path& file) {
        return gf_equalsUpper(file.extension().string(), ".BGL") && lf_readSectionTable(file);
    });
}

void BM_AddonScanReadFloor(benchmark::State& state) {
    const Fixture& fixture = lf_fixture();
    std::size_t bytes = 0;
    manual_time::timed(state, [&] { bytes = lf_readFloor(fixture.tree); });
    if (bytes == 0) state.SkipWithError("no airport bytes read");
}
BENCHMARK(BM_AddonScanReadFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(rounds);

void BM_AddonScan(benchmark::State& state) {
    lf_fixture();
    manual_time::timed(state, [] {
        // Set again for each run because the scan switches it off; without this the later
        // repetitions would have no scan to time.
        settings::SCAN_AIRPORTS.value = true;
        gf_scanAddonAirports();
    });
    const ParkingPaths& paths = gf_parkingPaths();
    // 50 linked and 50 generated simulator add-ons; 100 linked, 300 generated outside ones.
    if (gf_countFiles(paths.myOrbx) != 100 || gf_countFiles(paths.myThirdparty) != 400)
        state.SkipWithError("the scan did not write every airport's file");
    // 300 is the 100 Taxi2Gate airports plus the 200 of the unknown vendors. The totals are the
    // same after each repetition, so a repeated scan must not add files.
    if (ZippedCount.load() != 300) state.SkipWithError("the zip does not hold every unlinked airport");
}
BENCHMARK(BM_AddonScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(rounds);

}  // namespace

int main(int argc, char** argv) {
    MedianReporter reporter;
    if (!gf_runInterleaved(argc, argv, reporter)) return 1;
    // The names must match the functions registered above. A median of zero or less is taken to
    // mean that the benchmark gave no result.
    const double floor = reporter.median("BM_AddonScanReadFloor");
    const double scan = reporter.median("BM_AddonScan");
    if (floor <= 0 || scan <= 0) {
        std::fprintf(stderr, "the add-on scan benchmarks did not both run\n");
        return 1;
    }
    // A floor of 400 ms and a scan of 600 ms print 1.50. The limit is only printed beside it; the
    // exit code does not depend on it.
    std::printf("RATIO addon_scan_vs_read_floor %.2f <= 2\n", scan / floor);
    return 0;
}
