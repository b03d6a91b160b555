// A program folder for the livery tables: a dbase with categories, similar types and prefixes,
// helpers that write the scan result, the AIG file (encrypted) and the user's registration
// files, and every livery table and the run's livery memory empty before and after each test.
#pragma once

#include "aircraftdata/code_pools.h"
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/data_file_key.h"
#include "aircraftdata/liveries_scanned_file.h"
#include "aircraftdata/livery_memory.h"
#include "aircraftdata/livery_processing.h"
#include "livery_fixture.h"
#include "tools/datakit/secret_stream.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <string_view>

namespace livery_testing {

// Large: B737, B738, A320, A321, E190; Heavy: B744 (also cargo), B77W; Buzjets: GLF5, CL60;
// HighPerf: F16; Rotorcraft: EC35, R44; Light: everything else (C152, C172, C182, PA28).
// XXX is an airline without any livery.
inline dbase_testing::DbaseXml gf_matchingDbase() {
    dbase_testing::DbaseXml xml;
    xml.set("aircrafts", R"(<aircraft types="B737,B738,A320,A321,E190,B744,B77W,GLF5,CL60,F16,EC35,R44"/>)"
                         R"(<aircraft types="C152,C172,C182,PA28"/>)")
        .set("cargo_types", R"(<cargo_type types="B744"/>)")
        .set("heavy", R"(<hvy types="B744,B77W"/>)")
        .set("large", R"(<lar types="B737,B738,A320,A321,E190"/>)")
        .set("buzjet", R"(<bzj types="GLF5,CL60"/>)")
        .set("high_performance", R"(<hpf types="F16"/>)")
        .set("rotorcraft", R"(<rot types="EC35,R44"/>)")
        .set("similar_types", R"(<similar types="B737,B738"/><similar types="A320,A321"/>)"
                              R"(<similar types="B744,B77W"/><similar types="C152,C172,C182,PA28"/>)")
        .set("prefixes", R"(<similar types="D-,OE-,HB-"/><similar types="PH-,OO-"/>)")
        .set("ICAO_airlines", R"(<ICAO codes="KLM,TRA,DAL,EDV,DLH,PVT,ZZZ,XXX"/>)")
        .set("cargo_operators", R"(<ICAO codes="MPH"/>)")
        .drop("wingspans")
        .drop("fixes")
        .drop("thirdpartiesP3D")
        .drop("dbase");
    return xml;
}

inline LiveryData gf_livery(std::string title, std::string_view airline, std::string_view model,
                            std::string registration = "", bool cargo = false, std::string_view operatorCode = "") {
    LiveryData livery;
    livery.title = std::move(title);
    livery.registration = std::move(registration);
    livery.ids.airlineId = gf_internAirline(airline);
    livery.ids.operatorId = gf_internAirline(operatorCode);
    livery.ids.modelId = gf_internModel(model);
    livery.ids.cargo = cargo ? 1 : 0;
    return livery;
}

class LiveryTablesTest : public LiveryTest {
protected:
    void SetUp() override {
        LiveryTest::SetUp();
        dbase_testing::resetDbaseTables();
        read(gf_matchingDbase());
        settings::RANDOM.value = false;  // the first candidate, so each case has one answer
        gf_clearLiveryTables();
        gf_resetLiveryMatching();
        std::filesystem::create_directories(gf_fixedPaths().input);
    }
    void TearDown() override {
        gf_clearLiveryTables();
        gf_resetLiveryMatching();
        LiveryTest::TearDown();
    }

    static void writeScan(const std::list<LiveryData>& liveries) {
        ASSERT_TRUE(gf_writeLiveriesScannedTo(liveries, gf_liveryReportPaths().liveriesScanned));
    }

    // The AIG file of these <l> elements, encrypted as the data kit makes it.
    void writeAig(const std::string& elements) const {
        const std::string xml =
            "<?xml version=\"1.0\"?>\n<root>\n<meta><info name=\"author\" value=\"Tarnwick_P3D\"/>"
            "<info name=\"copyright\" value=\"(c) maker\"/><info name=\"sim\" value=\"3\"/></meta>\n<aig>" +
            elements + "</aig>\n</root>\n";
        const std::filesystem::path source = write("aig-source.xml", xml);
        const auto error = gf_encryptFile(source, gf_dataFilePaths().aigRegcodesEnc, defaultDataFileKey);
        ASSERT_FALSE(error.has_value()) << *error;
    }

    void writeUserRegcodes(const std::string& name, const std::string& lines) const {
        write(gf_fixedPaths().myRegcodes / name, lines);
    }

    static std::string fileText(const std::filesystem::path& path) { return testing_support::readFile(path); }
};

}  // namespace livery_testing
