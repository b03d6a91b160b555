// Reading a park airport's file against the 10 ms traffic tick: a local file of 700 stands merged
// with a learned file of 30,000 entries (no download), and the overlap pass over 1,000 stands.
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase.h"
#include "airportparking/park_file_hooks.h"
#include "airportparking/park_file_reader.h"
#include "airportparking/stand_table.h"
#include "foundation/geo.h"
#include "foundation/log.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds a throwaway program folder and then times two things: gf_readApf on an airport file whose
// learned file has the same stand ids, and gf_findOverlaps on a separate stand list built in
// memory. ParkFileFixture must be alive while a file is read, because the file names are relative
// and it moves the working directory into its folder. TickReporter catches both times on their way
// to the console, and main adds them up and sets the sum against one tick. If either time is
// absent, main prints no ratio and returns 1.
constexpr int standCount = 700;
constexpr int learnedEntries = 30000;
constexpr int registrationCount = 3000;
constexpr int overlapStands = 1000;
constexpr double tickMilliseconds = 10.0;
const std::string fileName = "airports/stock/EHAM.xml";

const char* const meta = R"(<meta><info name="author" value="Tarnwick_P3D"/><info name="version" value="12.2.0"/>)"
                         R"(<info name="copyright" value="bench"/><info name="sim" value="3"/></meta>)";

// Counts in base 26 over three letters, so numbers below 17,576 give distinct registrations. For n
// = 700 the digits are 700 / 676 = 1, 26 % 26 = 0 and 700 % 26 = 24, which makes PH-BAY.
std::string lf_registration(int n) {
    return fmt::format("PH-{}{}{}", static_cast<char>('A' + n / 676 % 26), static_cast<char>('A' + n / 26 % 26),
                       static_cast<char>('A' + n % 26));
}

// Stands on a grid of aprons 60 m apart, as a large airport's are.
LatLon lf_gridPosition(int i, int columns, double spacingMeters) {
    // The integer division i / columns gives the row and the remainder gives the place in it.
    // Metres over 1852 are nautical miles, which are minutes of latitude, and a further 60 makes
    // degrees. With 35 columns and 60 m, i = 36 is row 1, place 1, about 0.00054 degrees north.
    const double north = (i / columns) * spacingMeters / 1852.0 / 60.0;
    // A degree of longitude shrinks with the cosine of the latitude, about 0.61 at 52.29 degrees,
    // so the same distance needs more degrees eastwards.
    const double east = (i % columns) * spacingMeters / 1852.0 / 60.0 / 0.61;
    return {52.29 + north, 4.74 + east};
}

void lf_write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(path, std::ios::binary) << text;
}

// The program folder of the benchmark: the airport file, its learned file, the log; the dbase
// holds the registrations the entries name.
class ParkFileFixture {
public:
    ParkFileFixture() {
        folder_ = fs::temp_directory_path() / fmt::format("tarnwick_read_apf_bench_{}", std::random_device()());
        fs::create_directories(folder_);
        // The old working directory must be remembered before the change, since the destructor
        // goes back to it.
        previous_ = fs::current_path();
        fs::current_path(folder_);
        gf_openLogIn(folder_);

        Dbase dbase;
        for (int n = 0; n < registrationCount; ++n) {
            AircraftIdentity ids;
            // n % 3 is zero for every third number, so 1,000 of the 3,000 records are TRA and the
            // others KLM.
            ids.airlineId = gf_internAirline(n % 3 ? "KLM" : "TRA");
            ids.modelId = gf_internModel(n % 2 ? "B738" : "E190");
            ids.fromDbase = 1;
            dbase.records.push_back({lf_registration(n), ids});
        }
        gf_setDbase(std::move(dbase));

        std::string stands;
        for (int s = 0; s < standCount; ++s) {
            const LatLon at = lf_gridPosition(s, 35, 60.0);
            stands += fmt::format(R"(<parkpos id="S{}" latitude="{:.6f}" longitude="{:.6f}" heading="90" radius="{}")"
                                  R"( type="9"/>)",
                                  s, at.lat, at.lon, 22 + s % 12);
        }
        lf_write(fileName, fmt::format(R"(<?xml version="1.0"?><root>{}<parameters>)"
                                       R"(<parameter name="altitude" value="-11"/>)"
                                       R"(<parameter name="airport_name" value="Bench"/></parameters>)"
                                       R"(<parkpositions>{}</parkpositions></root>)",
                                       meta, stands));

        std::vector<std::string> learned(standCount);
        for (int k = 0; k < learnedEntries; ++k) {
            // Deals the entries out to the stands in turn: k = 1500 goes to stand 100 as its entry
            // 2. As 30,000 is 42 times 700 plus 600, stands 0 to 599 get 43 entries and the last
            // hundred get 42.
            const int s = k % standCount;
            const int nth = k / standCount;
            // The start is at most 39 and the end at most six later, so no entry goes beyond 45.
            const int start = (nth * 5 + s) % 40;
            // A stand has at most 43 entries, so s * 43 + nth differs for each entry until the
            // modulo wraps it. Registrations therefore recur on different stands: stand 70's entry
            // 0 gives 3010 % 3000 = 10, the same as stand 0's entry 10.
            learned[s] += fmt::format(R"(<opt reg="{}" day="{}" hh="{}:{}" cs="KLM{}:KLM{}" cpl="true"/>)",
                                      lf_registration((s * 43 + nth) % registrationCount), nth % 7 + 1, start,
                                      start + 1 + k % 6, 1000 + k % 8000, 1001 + k % 8000);
        }
        std::string learnedStands;
        // The ids repeat those of the airport file, so that the entries belong to its stands;
        // positions stand in the airport file only.
        for (int s = 0; s < standCount; ++s)
            learnedStands += fmt::format(R"(<parkpos id="S{}">{}</parkpos>)", s, learned[s]);
        lf_write("airports/learned/stock/EHAM.xml",
                 fmt::format(R"(<?xml version="1.0"?><root>{}<parameters>)"
                             R"(<parameter name="airport_name" value="Bench"/></parameters>)"
                             R"(<parkpositions>{}</parkpositions></root>)",
                             meta, learnedStands));

        ParkFileHooks hooks;
        hooks.parkAirportIcao = [] { return FixedCode<4>("EHAM"); };
        gf_setParkFileHooks(std::move(hooks));
    }
    ~ParkFileFixture() {
        // The log was opened in the folder, so it is closed before the folder is deleted. The
        // working directory is also moved out first, because some platforms refuse to remove the
        // current one.
        gf_closeLog();
        gf_clearStands();
        gf_resetParkFileHooks();
        fs::current_path(previous_);
        std::error_code ignored;
        // The error_code overload keeps a failed deletion from throwing out of the destructor.
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_;
    fs::path previous_;
};

void BM_ReadApfWithLearnedMerge(benchmark::State& state) {
    const ParkFileFixture fixture;
    for (auto _ : state) {
        // Emptying the table lies inside the timed loop, so its cost counts towards the read.
        gf_clearStands();
        const std::string error = gf_readApf(fileName, parkFileHeader);
        // A read that reports an error or yields other than 700 stands is flagged, and
        // TickReporter stores no time for a flagged run.
        if (!error.empty() || standTable.stands.size() != standCount) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(standTable.stands.data());
    }
}
BENCHMARK(BM_ReadApfWithLearnedMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OverlapPass1000(benchmark::State& state) {
    StandList stands;
    for (int s = 0; s < overlapStands; ++s) {
        const LatLon at = lf_gridPosition(s, 40, 45.0);
        // The sizes repeat every 25 stands while a row holds 40, so a stand and the one a row
        // further on differ in size.
        stands.emplace_back("S" + std::to_string(s), std::vector<ParkDataEntry>{}, StandPosition{at.lat, at.lon, 0.0},
                            18.0 + s % 25, 9, false, false, false);
    }
    gf_numberStands(stands);
    std::size_t overlapping = 0;
    for (auto _ : state) {
        gf_findOverlaps(stands);
        // Starting again from zero makes the counter show a single pass, not the sum over the
        // iterations.
        overlapping = 0;
        for (const Stand& stand : stands) overlapping += stand.overlaps.size();
        benchmark::DoNotOptimize(overlapping);
    }
    state.counters["overlaps"] = static_cast<double>(overlapping);
}
BENCHMARK(BM_OverlapPass1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the median time of each benchmark's runs, in milliseconds.
class TickReporter : public benchmark::ConsoleReporter {
public:
    TickReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates and failed runs are left out. The key is the bare function name, without the
        // suffix that UseRealTime adds to the printed name, so main can look it up. A later run
        // with the same name replaces the earlier value.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TickReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto read = reporter.milliseconds.find("BM_ReadApfWithLearnedMerge");
    const auto overlaps = reporter.milliseconds.find("BM_OverlapPass1000");
    // A command-line filter that drops one of the two also ends here, since the ratio needs both.
    if (read == reporter.milliseconds.end() || overlaps == reporter.milliseconds.end()) {
        std::fprintf(stderr, "the park airport file benchmarks did not both run\n");
        return 1;
    }
    // Both benchmarks report in milliseconds, so the times can be added: 40 ms and 5 ms print
    // 4.50. The limit is only text in the line; the exit code does not depend on it.
    std::printf("RATIO read_apf_vs_tick %.2f <= 10\n", (read->second + overlaps->second) / tickMilliseconds);
    return 0;
}
