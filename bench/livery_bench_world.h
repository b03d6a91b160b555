// What the livery benchmarks share: a scratch program folder with the log in it, and a dbase of
// the real file's shape (models of every category, similar-type and prefix groups, airlines).
#pragma once

#include "aircraftdata/dbase_reader.h"
#include "foundation/log.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace livery_bench {

inline constexpr int modelCount = 300;
inline constexpr int airlineCount = 600;

inline std::string gf_modelCode(int n) { return fmt::format("M{:03}", n); }
inline std::string gf_airlineCode(int n) {
    return fmt::format("{}{}{}", static_cast<char>('A' + n / 676 % 26), static_cast<char>('A' + n / 26 % 26),
                       static_cast<char>('A' + n % 26));
}

// Models 0-59 Large, 60-99 Heavy, 100-129 Buzjets, 130-139 HighPerf, 140-159 Rotorcraft, the
// rest Light; similar types in groups of four, prefix groups of three countries.
inline std::string gf_benchDbase() {
    const auto list = [](int from, int to, auto code) {
        std::string text;
        for (int i = from; i < to; ++i) text += (text.empty() ? "" : ",") + code(i);
        return text;
    };
    std::string xml =
        "<root>\n<aircrafts><aircraft types=\"" + list(0, modelCount, gf_modelCode) + "\"/></aircrafts>\n";
    xml += "<cargo_types><cargo_type types=\"" + list(60, 70, gf_modelCode) + "\"/></cargo_types>\n";
    xml += "<heavy><hvy types=\"" + list(60, 100, gf_modelCode) + "\"/></heavy>\n";
    xml += "<large><lar types=\"" + list(0, 60, gf_modelCode) + "\"/></large>\n";
    xml += "<buzjet><bzj types=\"" + list(100, 130, gf_modelCode) + "\"/></buzjet>\n";
    xml += "<high_performance><hpf types=\"" + list(130, 140, gf_modelCode) + "\"/></high_performance>\n";
    xml += "<rotorcraft><rot types=\"" + list(140, 160, gf_modelCode) + "\"/></rotorcraft>\n<similar_types>\n";
    for (int i = 0; i < modelCount; i += 4) xml += "<similar types=\"" + list(i, i + 4, gf_modelCode) + "\"/>\n";
    xml +=
        "</similar_types>\n<prefixes><similar types=\"D-,OE-,HB-\"/><similar types=\"PH-,OO-,LX-\"/>"
        "<similar types=\"G-,EI-,M-\"/></prefixes>\n";
    xml += "<ICAO_airlines><ICAO codes=\"" + list(0, airlineCount, gf_airlineCode) + ",ZZZ,PVT\"/></ICAO_airlines>\n";
    xml += "<cargo_operators><ICAO codes=\"" + list(0, 40, gf_airlineCode) + "\"/></cargo_operators>\n";
    xml += "<simaddonsP3D><simaddonP3D arpts=\"EHAM\"/></simaddonsP3D>\n</root>\n";
    return xml;
}

// A temporary program folder as the current folder, the log in it and the dbase read.
class BenchWorld {
public:
    BenchWorld() {
        folder_ =
            std::filesystem::temp_directory_path() / fmt::format("tarnwick_livery_bench_{}", std::random_device{}());
        std::filesystem::create_directories(folder_ / "output" / "info");
        std::filesystem::create_directories(folder_ / "input");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        gf_openLogIn(folder_);
        pugi::xml_document document;
        if (!document.load_string(gf_benchDbase().c_str())) throw std::runtime_error("bench dbase does not parse");
        gf_readDbaseDocument(document);
    }
    ~BenchWorld() {
        gf_closeLog();
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace livery_bench
