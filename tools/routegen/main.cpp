// tarnwick-routegen: writes the demo's recorded hour of traffic (data/traffic/demo-hour.rtf) from
// the demo airport's parking file and the demo fleets. `--help` lists the options; a bad command
// line exits 2, inputs that cannot be used exit 1.
#include "tools/routegen/demo_hour.h"
#include "tools/routegen/demo_inputs.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

// Turns a parking file and a fleet table into one traffic file. The command line is parsed first,
// then both inputs are read, and the lines and their header are built from the same options. The
// output file is opened only after that, so an input that fails to read leaves an existing file as
// it was.
int main(int argc, char** argv) {
    std::string standsFile, fleetsFile, outFile;
    routegen::DemoHourOptions options;
    CLI::App app{"Writes the demo's recorded hour of RealTraffic traffic around the demo airport.",
                 "tarnwick-routegen"};
    app.add_option("--stands", standsFile, "the demo airport's parking file (parkpos entries)")->required();
    app.add_option("--fleets", fleetsFile, "the data kit's fleet table")->required();
    app.add_option("--out", outFile, "the traffic file to write")->required();
    app.add_option("--user-stand", options.userStand, "a stand left free for the user aircraft");
    // Given in minutes but stored in seconds: the transform rewrites the text before it is checked
    // and converted, so "30" arrives as "1800.000000".
    app.add_option("--minutes", options.seconds, "length in minutes (60)")
        ->transform([](std::string text) { return std::to_string(std::stod(text) * 60.0); })
        ->check(CLI::PositiveNumber);
    app.add_option("--arrivals", options.arrivals, "arrivals (38)")->check(CLI::NonNegativeNumber);
    app.add_option("--departures", options.departures, "departures (36)")->check(CLI::NonNegativeNumber);
    app.add_option("--parked", options.parkedAllHour, "aircraft parked all the time (30)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--overflights", options.overflights, "overflights (30)")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", options.seed, "random seed (2112)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help too; app.exit prints the help or the error and gives 0 only for
        // the former, and any other code becomes 2.
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    try {
        const auto lines = routegen::gf_demoHour(routegen::gf_readDemoStands(standsFile),
                                                 routegen::gf_readDemoFleets(fleetsFile), options);
        const std::string header = routegen::gf_demoHourHeader(options);
        // Binary mode keeps Windows from turning each newline into two bytes.
        std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
        out << routegen::gf_demoTrafficFile(lines, header);
        // A stream reports a failed open or write only through its state, so flushing and testing
        // here catches both before success is printed.
        if (!out.flush()) throw std::runtime_error(outFile + ": cannot be written");
        std::cout << fmt::format("tarnwick-routegen: {} lines written to {}\n", lines.size(), outFile);
    } catch (const std::exception& error) {
        std::cerr << "tarnwick-routegen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
