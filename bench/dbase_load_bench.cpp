// Loading a full-size dbase (65,536 registrations, 2,700 models) against the floor of
// decrypting the same file and parsing it with pugixml alone. Both sides run in one process
// whose allocator keeps freed memory, so neither pays page faults the other does not, and
// their repetitions are interleaved, so that other work on the machine falls on both alike.
#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/dbase_reader.h"
#include "aircraftdata/wingspan_table.h"
#include "bench/bench_folder.h"
#include "bench/median_reporter.h"
#include "foundation/log.h"
#include "tools/datakit/secret_stream.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds one encrypted dbase file from a fixed seed and measures two ways of reading it. The floor
// decrypts and parses the file; the load calls gf_readDbaseFrom, which fills global tables that
// lf_resetTables must empty before each load. Both write the decrypted text to the same path in
// the shared Fixture, so they cannot run at the same time. main divides the two medians.
constexpr int modelCount = 2700;
constexpr int airlineCount = 900;
constexpr int recordCount = 65536;

// Writes n in base 26 with the lowest digit first: "M", 27 and 3 letters give MBBA. Codes stay
// distinct while n is below 26 to the power of letters; beyond that they repeat.
std::string lf_code(std::string_view first, int n, int letters) {
    std::string code(first);
    for (int i = 0; i < letters; ++i) {
        code += static_cast<char>('A' + n % 26);
        n /= 26;
    }
    return code;
}

// Takes up to count codes and stops at the end of the vector, so a last group may be shorter and a
// start past the end gives an empty list.
std::string lf_list(const std::vector<std::string>& codes, std::size_t from, std::size_t count) {
    std::string list;
    for (std::size_t i = from; i < from + count && i < codes.size(); ++i) list += (list.empty() ? "" : ",") + codes[i];
    return list;
}

// A dbase of the real file's shape; registrations come in shuffled order so the sort is paid.
std::string lf_generateDbase() {
    // With a fixed seed, each run of the same build loads the same file, so medians can be
    // compared between runs.
    std::mt19937 random(20261221);
    std::vector<std::string> models, airlines;
    for (int i = 0; i < modelCount; ++i) models.push_back(lf_code("M", i, 3));
    // Starting at 676 makes the third letter B or C: the first code is AAB. ZZZ, added to the
    // cargo operators below, is therefore an airline outside this list.
    for (int i = 0; i < airlineCount; ++i) airlines.push_back(lf_code("", i + 26 * 26, 3));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<aircrafts>\n";
    for (std::size_t i = 0; i < models.size(); i += 10) xml += "<aircraft types=\"" + lf_list(models, i, 10) + "\"/>\n";
    xml +=
        "</aircrafts>\n<cargo_types><cargo_type types=\"" + lf_list(models, 0, 60) + ",ZZ1F,ZZ2F\"/></cargo_types>\n";
    const char* categories[][2] = {
        {"heavy", "hvy"}, {"large", "lar"}, {"buzjet", "bzj"}, {"high_performance", "hpf"}, {"rotorcraft", "rot"}};
    // The ranges do not overlap: models 0 to 299 are heavy, 300 to 599 large, and so on to 1499.
    // The other 1,200 models belong to none of the five.
    for (std::size_t c = 0; c < 5; ++c)
        xml += fmt::format("<{0}><{1} types=\"{2}\"/></{0}>\n", categories[c][0], categories[c][1],
                           lf_list(models, c * 300, 300));
    xml += "<similar_types>\n";
    for (std::size_t i = 0; i < 600; i += 4) xml += "<similar types=\"" + lf_list(models, i, 4) + "\"/>\n";
    xml += "</similar_types>\n<prefixes><similar types=\"PH,PJ,PZ\"/><similar types=\"D,DD\"/></prefixes>\n";
    xml += "<ICAO_airlines>\n";
    for (std::size_t i = 0; i < airlines.size(); i += 20) xml += "<ICAO codes=\"" + lf_list(airlines, i, 20) + "\"/>\n";
    xml +=
        "</ICAO_airlines>\n<cargo_operators><ICAO codes=\"" + lf_list(airlines, 0, 80) + ",ZZZ\"/></cargo_operators>\n";
    xml += "<publishers><pub names=\"Aerosoft,AS\"/><pub names=\"FlyTampa,FT\"/></publishers>\n<wingspans>\n";
    for (int i = 0; i < modelCount; ++i)
        xml += fmt::format("<wingspan type=\"{}\" meters=\"{:.1f}\"/>\n", models[i], 10.0 + i % 60);
    xml += "</wingspans>\n<fixes>\n";
    // Maps 200 wrong codes to the first 200 models. They start with W and the models with M, so a
    // wrong code is never a model as well.
    for (int i = 0; i < 200; ++i) xml += fmt::format("<fx wro=\"{}\" cor=\"{}\"/>\n", lf_code("W", i, 3), models[i]);
    xml += "</fixes>\n<simaddonsP3D><simaddonP3D arpts=\"EHAM,EGLL,KJFK\"/></simaddonsP3D>\n";
    xml += "<thirdpartiesP3D><thirdpartieP3D pub=\"FlyTampa\" arpts=\"EHAM120,EGLL80\"/></thirdpartiesP3D>\n";

    std::vector<std::string> records;
    records.reserve(recordCount);
    const char* countries[] = {"PH-", "D-", "G-", "EI-", "F-", "OO-", "N", "C-", "VH-", "JA"};
    for (int i = 0; i < recordCount; ++i) {
        // The country follows i % 10 and the letters i / 10, so no two registrations are equal: i
        // = 270 gives PH-BBAA.
        const std::string registration = lf_code(countries[i % 10], i / 10, 4);
        const bool withOperator = i % 7 == 0;
        records.push_back(fmt::format(
            "<d r=\"{}\" a=\"{}\" o=\"{}\" m=\"{}\" c=\"{}\"/>\n", registration, airlines[random() % airlineCount],
            withOperator ? airlines[random() % airlineCount] : "",
            i % 50 == 0 ? lf_code("W", i % 200, 3) : models[random() % modelCount], i % 9 == 0 ? "true" : "false"));
    }
    std::shuffle(records.begin(), records.end(), random);
    xml += "<dbase>\n";
    for (const std::string& record : records) xml += record;
    return xml + "</dbase>\n</root>\n";
}

struct Fixture {
    bench_folder::BenchFolder folder{"dbase_bench"};
    fs::path encrypted = folder / "dbase.enc";
    fs::path plain = folder / "dbase.xml";

    Fixture() {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before gf_encryptFile opens it.
        std::ofstream(folder / "source.xml", std::ios::binary) << lf_generateDbase();
        if (const auto error = gf_encryptFile(folder / "source.xml", encrypted, defaultDataFileKey))
            throw std::runtime_error(*error);
    }
};

Fixture& lf_fixture() {
    static Fixture fixture;
    return fixture;
}

// The load fills these tables for the whole process, so a new one has to be reset here too, or a
// later load would start with the contents of the one before.
void lf_resetTables() {
    gf_resetDbase();
    gf_resetCodePools();
    gf_resetCategorySets();
    gf_resetWingspanTable();
}

void BM_DbaseParseFloor(benchmark::State& state) {
    const Fixture& fixture = lf_fixture();
    for (auto _ : state) {
        if (!gf_streamDecrypt(fixture.encrypted, fixture.plain)) state.SkipWithError("decrypt failed");
        // Declared inside the loop, so that freeing the parsed tree is part of the floor's time,
        // as is removing the decrypted file below.
        pugi::xml_document document;
        if (!document.load_file(fixture.plain.c_str())) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.first_child());
        gf_removeIfExists(fixture.plain);
    }
}
BENCHMARK(BM_DbaseParseFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(6);

void BM_DbaseLoad(benchmark::State& state) {
    const Fixture& fixture = lf_fixture();
    for (auto _ : state) {
        // Emptying the tables of the previous load is kept off the clock; each timed load starts
        // from empty tables.
        state.PauseTiming();
        lf_resetTables();
        state.ResumeTiming();
        if (!gf_readDbaseFrom(fixture.encrypted, fixture.plain)) state.SkipWithError("read failed");
        // Guards against a load that is fast because it drops entries: all 65,536 registrations
        // differ, so each must be present.
        if (gf_dbase().records.size() != recordCount) state.SkipWithError("records lost");
    }
    // The last load is released after timing has ended, so the floor's next turn does not run with
    // full tables in memory.
    lf_resetTables();
}
// The minimum time and the repetitions are those of the floor; keep them equal so that both
// medians rest on the same number of repetitions.
BENCHMARK(BM_DbaseLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(6);

}  // namespace

int main(int argc, char** argv) {
    MedianReporter reporter;
    if (!gf_runInterleaved(argc, argv, reporter)) return 1;
    // Looked up by function name, so renaming a benchmark means changing it here too.
    const double floor = reporter.median("BM_DbaseParseFloor");
    const double load = reporter.median("BM_DbaseLoad");
    if (floor <= 0 || load <= 0) {
        std::fprintf(stderr, "the dbase benchmarks did not both run\n");
        return 1;
    }
    // A floor of 100 ms and a load of 120 ms print 1.20. A ratio above the limit still ends with
    // exit code 0.
    std::printf("RATIO dbase_load_vs_parse_floor %.2f <= 1.5\n", load / floor);
    return 0;
}
