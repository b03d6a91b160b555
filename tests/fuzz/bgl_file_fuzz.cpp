// libFuzzer target: any bytes as a BGL file, through the scan's cheap test for an airport section
// and the whole reading of its airports, which writes link files and generated airport files into
// a program folder of its own. Only the range failure of a field outside the file may come out;
// anything else (another exception, a sanitizer report) is a finding.
#include "aircraftdata/airport_table.h"
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/dbase.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/bgl_file.h"
#include "airportparking/bgl_words.h"
#include "airportparking/scan_written_files.h"
#include "tools/datakit/secret_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The airports the seeds hold, and publishers that link some of them and not others.
void lf_installReferenceData() {
    std::ofstream("airports.xml") << "<?xml version=\"1.0\"?>\n<root><airports>\n"
                                     R"(<ap c="EHRD" i="RTM" la="51.9569" lo="4.4372" a="-15" s="30"/>)"
                                     R"(<ap c="EHAM" i="AMS" la="52.3086" lo="4.7639" a="-11" s="220"/>)"
                                     R"(<ap c="EDDL" i="DUS" la="51.2895" lo="6.7668" a="147" s="100"/>)"
                                     "</airports></root>\n";
    if (gf_encryptFile("airports.xml", "airports.enc", defaultDataFileKey) ||
        !gf_readAirportsFrom("airports.enc", "airports.plain.xml"))
        std::abort();
    Dbase dbase;
    dbase.publisherGroups = {{"Taxi2Gate"}};
    dbase.simaddonAirports = {"EHAM"};
    dbase.thirdPartyAirports = {{"Taxi2Gate", {"EDDL12"}}};
    gf_setDbase(std::move(dbase));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every generated file is synced to disk; a memory file system keeps the runs quick.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    static const fs::path folder = base / ("tarnwick_bgl_fuzz_" + std::to_string(std::random_device()()));
    fs::create_directories(folder);
    fs::current_path(folder);
    std::atexit([] {
        std::error_code ignored;
        fs::current_path(folder.parent_path(), ignored);
        fs::remove_all(folder, ignored);
    });
    lf_installReferenceData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    gf_hasAirportSection(in, size);
    try {
        gf_processBglWords(gf_bglWordsOf(bytes), "addons/Taxi2Gate/scenery/airport.bgl");
    } catch (const std::out_of_range&) {}
    gf_resetAirportScanLog();
    gf_resetScanWrittenFiles();
    return 0;
}
