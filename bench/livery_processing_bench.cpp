// The start-up processing of 30,000 scanned liveries and 7,000 AIG registration records (the
// livery index, the registration tables with their reports, the similar models, the category
// summaries) against the floor of decrypting the AIG file and parsing the same two XML files with
// pugixml alone. Both sides
// run in one process whose allocator keeps freed memory, and their repetitions interleave.
#include "aircraftdata/code_pools.h"
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/liveries_scanned_file.h"
#include "aircraftdata/livery_index.h"
#include "aircraftdata/livery_processing.h"
#include "aircraftdata/regcode_tables.h"
#include "aircraftdata/scan_reports.h"
#include "bench/livery_bench_world.h"
#include "bench/median_reporter.h"
#include "foundation/shell_state/run_flags.h"
#include "tools/datakit/secret_stream.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int liveryCount = 30000;
constexpr int aigRecordCount = 7000;

struct ProcessingWorld {
    livery_bench::BenchWorld world;

    ProcessingWorld() {
        using livery_bench::gf_airlineCode;
        using livery_bench::gf_modelCode;
        // An airline flies six models out of two similar-type groups, ten liveries each, one
        // of ten of them for an operator; one livery in fifty is generic.
        std::mt19937 random(20261221);
        std::list<LiveryData> liveries;
        for (int i = 0; i < liveryCount; ++i) {
            LiveryData livery;
            livery.title = fmt::format("Livery {:05} of a somewhat longer title", i);
            const int airline = i / 60;
            const int group = (i / 30) % 2 == 0 ? airline * 7 % 75 : (airline * 11 + 3) % 75;
            int model = group * 4 + static_cast<int>(random() % 3);
            if (i % 50 == 0) {
                livery.ids.airlineId = gf_internAirline("ZZZ");
                model = static_cast<int>(random() % livery_bench::modelCount);
            } else {
                livery.ids.airlineId = gf_internAirline(gf_airlineCode(airline));
                if (i % 10 == 1) livery.ids.operatorId = gf_internAirline(gf_airlineCode((airline + 1) % 500));
            }
            livery.ids.modelId = gf_internModel(gf_modelCode(model));
            livery.ids.cargo = model >= 60 && model < 70 && i % 3 == 0 ? 1 : 0;
            // Most carry their registration; a few share one with another livery.
            if (i % 5 != 0) livery.registration = fmt::format("PH-{:05}", i % 997 == 0 ? i + 1 : i);
            liveries.push_back(std::move(livery));
        }
        // As the scan writes them.
        liveries.sort(gf_liveryLess);
        metaSimNumber.store(3);
        if (!gf_writeLiveriesScannedTo(liveries, gf_liveryReportPaths().liveriesScanned))
            throw std::runtime_error("cannot write the scan result");

        std::string aig =
            "<?xml version=\"1.0\"?>\n<root>\n<meta><info name=\"author\" value=\"Tarnwick_P3D\"/>"
            "<info name=\"copyright\" value=\"(c) maker\"/><info name=\"sim\" value=\"3\"/></meta>\n<aig>\n";
        // A record lists the registration its installed livery carries and up to two more; one
        // in twenty also one of another livery.
        int extra = 0;
        for (int i = 0; i < aigRecordCount; ++i) {
            // Five of seven records name installed liveries.
            const int livery = i % 7 < 5 ? i * 4 + 1 : liveryCount + i;
            std::string registrations = fmt::format("PH-{:05}", livery);
            for (int r = 0; r < i % 3; ++r) registrations += fmt::format(",D-{:05}", extra++);
            if (i % 20 == 0) registrations += fmt::format(",PH-{:05}", i * 4 + 2);
            aig += fmt::format("<l t=\"Livery {:05} of a somewhat longer title\" r=\"{}\"{}/>\n", livery, registrations,
                               i % 14 == 0 ? " s=\"true\"" : "");
        }
        aig += "</aig>\n</root>\n";
        const fs::path source = world.folder() / "aig-source.xml";
        std::ofstream(source, std::ios::binary) << aig;
        if (const auto error = gf_encryptFile(source, gf_dataFilePaths().aigRegcodesEnc, defaultDataFileKey))
            throw std::runtime_error(*error);
    }
};

ProcessingWorld& lf_world() {
    static ProcessingWorld world;
    return world;
}

// The AIG file is decrypted as the processing must, then both files are parsed.
void BM_LiveryFilesParseFloor(benchmark::State& state) {
    lf_world();
    const DataFilePaths& data = gf_dataFilePaths();
    for (auto _ : state) {
        if (!gf_streamDecrypt(data.aigRegcodesEnc, data.aigRegcodesXml)) state.SkipWithError("decrypt failed");
        pugi::xml_document scanned;
        pugi::xml_document aig;
        if (!scanned.load_file(gf_liveryReportPaths().liveriesScanned.c_str()) ||
            !aig.load_file(data.aigRegcodesXml.c_str()))
            state.SkipWithError("parse failed");
        std::size_t bytes = 0;
        for (const pugi::xml_document* doc : {&scanned, &aig})
            for (pugi::xml_node l = doc->child("root").last_child().first_child(); l; l = l.next_sibling())
                for (pugi::xml_attribute a = l.first_attribute(); a; a = a.next_attribute())
                    bytes += a.name()[0] + std::strlen(a.value());
        benchmark::DoNotOptimize(bytes);
        gf_removeIfExists(data.aigRegcodesXml);
    }
}
BENCHMARK(BM_LiveryFilesParseFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(6);

void BM_ProcessScannedLiveries(benchmark::State& state) {
    lf_world();
    for (auto _ : state) {
        state.PauseTiming();
        gf_clearLiveryTables();
        state.ResumeTiming();
        gf_processScannedLiveries();
    }
    if (gf_regcodeTables().RegcodeTitles.size() < liveryCount / 2) state.SkipWithError("registrations lost");
    if (gf_liveryTables().indexedTitles.size() != liveryCount) state.SkipWithError("liveries lost");
}
BENCHMARK(BM_ProcessScannedLiveries)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(6);

}  // namespace

int main(int argc, char** argv) {
    MedianReporter reporter;
    if (!gf_runInterleaved(argc, argv, reporter)) return 1;
    const double floor = reporter.median("BM_LiveryFilesParseFloor");
    const double processing = reporter.median("BM_ProcessScannedLiveries");
    if (floor <= 0 || processing <= 0) {
        std::fprintf(stderr, "the livery processing benchmarks did not both run\n");
        return 1;
    }
    std::printf("RATIO process_liveries_vs_parse_floor %.2f <= 2\n", processing / floor);
    return 0;
}
