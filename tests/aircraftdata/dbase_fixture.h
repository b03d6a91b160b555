// A small dbase document, section by section, that tests vary by replacing or dropping
// sections; and a test base that resets every table the dbase reading fills.
#pragma once

#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/dbase_reader.h"
#include "aircraftdata/wingspan_table.h"
#include "foundation/settings_catalogue.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace dbase_testing {

// Builds the XML text of a dbase document and feeds it to the reader, so that tests can check the
// tables it fills. A test starts from a default DbaseXml, alters sections with the chainable set
// and drop, and hands it to read, which parses the text and passes the document on. The tables are
// global and outlive a test, so the fixture clears them before and after each one; a test that
// reads again calls resetDbaseTables in between.
struct DbaseXml {
    // Ids, counts and log lines expected by the tests follow from these contents, so a changed
    // code here shifts numbers elsewhere. Sections are written to the document in this order.
    std::vector<std::pair<std::string, std::string>> sections{
        {"aircrafts", R"(<aircraft types="B738,A320, A388"/><aircraft types=" C172 ,EC35,,F16,GLF5,B744"/>)"},
        {"cargo_types", R"(<cargo_type types="B744F,B738"/>)"},
        {"heavy", R"(<hvy types="B744,A388,B738"/>)"},
        {"large", R"(<lar types="B738,A320"/>)"},
        {"buzjet", R"(<bzj types="GLF5,EC35"/>)"},
        {"high_performance", R"(<hpf types="F16"/>)"},
        {"rotorcraft", R"(<rot types="EC35"/>)"},
        {"similar_types", R"(<similar types="A321,A320,A319"/><similar types="B738,B737"/>)"},
        {"prefixes", R"(<similar types="PJ,PH"/><similar types="D,DD"/><similar types="PH,PZ"/><similar types="F"/>)"},
        {"ICAO_airlines", R"(<ICAO codes="TRA,KLM"/><ICAO codes="DLH"/>)"},
        {"cargo_operators", R"(<ICAO codes="MPH,KLM"/>)"},
        {"publishers", R"(<pub names="FlyTampa,FT"/><pub names="Aerosoft,AS"/><pub names="FlyTampa,FT"/>)"},
        {"wingspans", R"(<wingspan type="B738" meters="35.8"/><wingspan type="B738" meters="40"/>)"
                      R"(<wingspan type="XXXX" meters="100"/><wingspan type="A320" meters="34"/>)"},
        {"fixes", R"(<fx wro="B73H" cor="B738"/><fx wro="B73H" cor="A320"/><fx wro="A32N" cor="ZZZZ"/>)"
                  R"(<fx wro="C17X" cor=""/>)"},
        {"simaddonsP3D", R"(<simaddonP3D arpts="EHAM,EGLL"/>)"},
        {"thirdpartiesP3D", R"(<thirdpartieP3D pub="FlyTampa" arpts="EHAM12,EGLL"/>)"},
        {"dbase", R"(<d r="PH-BXA" a="KLM" m="B738"/><d r="D-AIPA" a="DLH" m="A320"/>)"
                  R"(<d r="PH-BXA" a="KLM" m="B738"/><d r="N123AB" m="C172"/>)"
                  R"(<d r="G-ABCD" a="TRA" o="KLM" m="B73H" c="true"/><d r="PHBXB" a="KLM" m="B744" c="1"/>)"},
    };

    // A name that is not in the list changes nothing and adds no section, so a misspelt one
    // silently leaves the default content in place.
    DbaseXml& set(const std::string& name, std::string content) {
        for (auto& section : sections)
            if (section.first == name) section.second = std::move(content);
        return *this;
    }
    DbaseXml& drop(const std::string& name) {
        std::erase_if(sections, [&](const auto& section) { return section.first == name; });
        return *this;
    }
    // Contents are pasted in without escaping, so each must already be valid XML inside its
    // section element.
    std::string text() const {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
        for (const auto& [name, content] : sections) xml += "<" + name + ">" + content + "</" + name + ">\n";
        return xml + "</root>\n";
    }
};

inline void resetDbaseTables() {
    gf_resetDbase();
    gf_resetCodePools();
    gf_resetCategorySets();
    gf_resetWingspanTable();
}

// Every test starts from empty tables with the log in its own folder.
class DbaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDbaseTables();
        // With RANDOM off, similar prefixes come back in their stored order, which lets tests
        // compare exact lists.
        settings::RANDOM.value = false;
    }
    void TearDown() override {
        resetDbaseTables();
        settings::RANDOM.value = true;
    }

    static void read(const DbaseXml& xml) {
        pugi::xml_document document;
        // A failed assertion leaves only this function: the calling test goes on with unfilled
        // tables.
        ASSERT_TRUE(document.load_string(xml.text().c_str()));
        gf_readDbaseDocument(document);
    }

    ScratchFolder folder;
};

}  // namespace dbase_testing
