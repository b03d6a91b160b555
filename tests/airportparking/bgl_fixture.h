// Shared ground of the BGL and add-on airport scan tests: the parking tests' program folder with
// an airports database and a dbase that knows scenery publishers and the download site's add-on
// airports, BGL files written into it, and reading back what the scan wrote.
#pragma once

#include "aircraftdata/dbase.h"
#include "airportparking/addon_airport_scan.h"
#include "airportparking/airport_scan_log.h"
#include "airportparking/parkpos_reader.h"
#include "airportparking/scan_written_files.h"
#include "airportparking/stock_airports.h"
#include "parking_fixture.h"
#include "support/bgl_writer.h"

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace bgl_testing {

namespace fs = std::filesystem;

// A parking spot of the test airports, `metres` east of a point near Rotterdam.
inline Spot spotAt(std::uint32_t nameCode, std::uint32_t number, double metresEast, std::uint32_t type = 8) {
    Spot s;
    s.nameCode = nameCode;
    s.number = number;
    s.type = type;
    s.lat = 51.9569;
    s.lon = 4.4372 + metresEast / 68800.0;
    return s;
}

// An airport with a name, two helipads and three gates.
inline AirportRecord smallAirport(std::string icao) {
    AirportRecord a;
    a.icao = std::move(icao);
    a.altitudeMm = -4572;  // -15 ft
    a.names = {"Rotterdam The Hague"};
    a.helipads = {{51.9500, 4.4300, 30.0f, 90.0f}, {51.9510, 4.4310, 20.0f, 0.0f}};
    a.spots = {spotAt(10, 1, 0), spotAt(10, 2, 60), spotAt(12, 3, 120)};
    return a;
}

class BglTest : public parking_testing::ParkingTest {
protected:
    BglTest() {
        installAirports(R"(<ap c="EHRD" i="RTM" la="51.9569" lo="4.4372" a="-15" s="30"/>)"
                        R"(<ap c="EHAM" i="AMS" la="52.3086" lo="4.7639" a="-11" s="220"/>)"
                        R"(<ap c="EGLL" i="LHR" la="51.4700" lo="-0.4543" a="83" s="200"/>)"
                        R"(<ap c="EGKK" i="LGW" la="51.1481" lo="-0.1903" a="202" s="120"/>)"
                        R"(<ap c="EDDL" i="DUS" la="51.2895" lo="6.7668" a="147" s="100"/>)");
        Dbase dbase;
        dbase.publisherGroups = {{"Taxi2Gate", "T2G"}, {"FlyTampa"}, {"Just Flight", "JustFlight"}};
        dbase.simaddonAirports = {"EHAM"};
        dbase.thirdPartyAirports = {{"FlyTampa", {"EHAM12", "EGLL"}}, {"Just Flight", {"EGKK30"}}};
        gf_setDbase(std::move(dbase));
    }
    ~BglTest() override {
        gf_resetAirportScanLog();
        gf_resetScanWrittenFiles();
        gf_resetAirportScanSeams();
        gf_setStockAirportsPath({});
        ZippedCount.store(0);
        ThirdPartyFileCount.store(0);
    }

    // Writes a BGL file below the program folder and gives its path.
    fs::path writeBgl(const fs::path& relative, const std::string& bytes) const {
        write(relative, bytes);
        return relative;
    }

    // The stands of an airport file as the parking reader reads them.
    static StandList standsOf(const fs::path& file) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(file.c_str())) << file;
        StandList stands;
        gf_readParkpositions(document, stands);
        return stands;
    }

    // A parameter's value in an airport file; "(none)" when it is not there.
    static std::string parameter(const fs::path& file, const std::string& name) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        for (const pugi::xml_node p : gf_apfRoot(document).child("parameters").children("parameter"))
            if (name == p.attribute("name").value()) return p.attribute("value").value();
        return "(none)";
    }

    static std::string scanLogText() {
        std::string text;
        for (const std::string& line : gf_scanLogLines()) text += line + "\n";
        return text;
    }
};

}  // namespace bgl_testing
