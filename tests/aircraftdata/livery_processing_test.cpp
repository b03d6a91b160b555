// The start-up processing of the scan result: the livery index and its title lists, the
// similar models, the category summaries with the switches they turn off, and a second start.
#include "aircraftdata/livery_processing.h"

#include "aircraftdata/livery_index.h"
#include "aircraftdata/similar_models.h"
#include "foundation/parameter_file.h"
#include "foundation/user_error.h"
#include "livery_tables_fixture.h"
#include "platform/ui/recording_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace {

using livery_testing::gf_livery;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Checks what the start-up processing makes of a scan result. The tests write a list of liveries
// as the scan file, run the processing and then read the title lists, the similar models, the log,
// the settings and the recorded window controls. The tables belong to the whole process: once
// built, a further run skips its work until they are cleared. A run that cannot read the scan file
// leaves them unbuilt, so the next run tries again. Title lists hold views into text owned by the
// index.
class LiveryProcessing : public livery_testing::LiveryTablesTest {
protected:
    // Ten liveries in an order that is deliberately not sorted. They cover passenger and cargo
    // liveries of one model, an airline flown by another operator, two generic light models and
    // one military type.
    static std::list<LiveryData> liveries() {
        return {
            gf_livery("KLM B738 b", "KLM", "B738", "PH-BXA"),
            gf_livery("KLM B738 a", "KLM", "B738"),
            gf_livery("KLM B738 Cargo", "KLM", "B738", "", true),
            gf_livery("Transavia for KLM", "KLM", "B738", "", false, "TRA"),
            gf_livery("KLM B744 F2", "KLM", "B744", "", true),
            gf_livery("KLM B744 F1", "KLM", "B744", "", true),
            gf_livery("KLM B744", "KLM", "B744"),
            gf_livery("Cessna white", "ZZZ", "C172"),
            gf_livery("Cessna red", "ZZZ", "C182"),
            gf_livery("Falcon", "USAF", "F16"),
        };
    }

    // What the processing logged, from the line of the scan result on.
    std::string processingLog() const {
        const std::string log = folder.logBody();
        // If the line is not in the log, find returns npos and substr throws std::out_of_range,
        // which fails the test.
        return log.substr(log.find("   10 liveries read from"));
    }

    // Copies the views for the matchers, not the text, so the result must be used before the
    // tables are cleared.
    static std::vector<std::string_view> titles(TitleViews list) { return {list.begin(), list.end()}; }
    // The key is an airline code, or airline and operator code joined as in "KLMTRA". A pair
    // without liveries gives an empty list.
    static TitleViews airlineModel(std::size_t table, std::string_view key, std::string_view model) {
        return gf_liveryTables().AirlineModelTitles[table].find(gf_internAirline(key), gf_internModel(model));
    }
};

TEST_F(LiveryProcessing, FilesTitlesByKeyModelAndCargoFlag) {
    writeScan(liveries());
    gf_processScannedLiveries();
    EXPECT_TRUE(gf_hasLiveryFor(gf_internAirline("KLMTRA"), gf_internModel("B738")));
    EXPECT_THAT(titles(airlineModel(passengerTable, "KLMTRA", "B738")), ElementsAre("Transavia for KLM"));
    // The list is sorted, although the scan has "b" before "a". The operator's livery is not in
    // it, because it is filed under "KLMTRA" alone.
    EXPECT_THAT(titles(airlineModel(passengerTable, "KLM", "B738")), ElementsAre("KLM B738 a", "KLM B738 b"));
    EXPECT_THAT(titles(airlineModel(cargoTable, "KLM", "B738")), ElementsAre("KLM B738 Cargo"));
    EXPECT_THAT(titles(airlineModel(cargoTable, "KLM", "B744")), ElementsAre("KLM B744 F1", "KLM B744 F2"));
    EXPECT_TRUE(airlineModel(cargoTable, "ZZZ", "C172").empty());
    // The operator's own code is no key for a livery that it flies for another airline.
    EXPECT_FALSE(gf_hasLiveryFor(gf_internAirline("TRA"), gf_internModel("B738")));

    const LiveryTables& tables = gf_liveryTables();
    // The list by model joins the titles of all airlines, including those under a combined key,
    // but keeps passenger and cargo apart.
    EXPECT_THAT(titles(tables.ModelTitles[passengerTable].find(gf_internModel("B738"))),
                ElementsAre("KLM B738 a", "KLM B738 b", "Transavia for KLM"));
    EXPECT_THAT(titles(tables.ModelTitles[cargoTable].find(gf_internModel("B744"))),
                ElementsAre("KLM B744 F1", "KLM B744 F2"));
    EXPECT_THAT(tables.LightModels, ElementsAre(gf_internModel("C172"), gf_internModel("C182")));
    EXPECT_THAT(tables.RotorcraftModels, IsEmpty());

    // The index's own text, found by content.
    const std::string asked = "KLM B744 F1";
    const std::string_view found = gf_findIndexedTitle(asked);
    EXPECT_EQ(found, asked);
    EXPECT_NE(found.data(), asked.data());
    EXPECT_EQ(found.data(), titles(airlineModel(cargoTable, "KLM", "B744")).front().data());
    // An unknown title gives an empty view.
    EXPECT_TRUE(gf_findIndexedTitle("KLM B744 F3").empty());
    // The processing empties the list it read from the scan file.
    EXPECT_TRUE(ScannedLiveries.empty());
    EXPECT_TRUE(gf_liveryTablesBuilt());
}

// Titles of one model under several airlines, interleaved, alike in their first sixteen bytes
// or shorter, with bytes above 127: the model's list is in byte order all the same.
TEST_F(LiveryProcessing, TitlesByModelAreInByteOrder) {
    // "Boeing 737-800 K" is sixteen bytes long, so the four KLM titles differ only after that
    // point. "B" and "Boeing" are shorter, and one is the start of the other. The titles with the
    // byte 0xc3 must come after "Zeta", which goes wrong if bytes are compared as signed.
    const std::vector<std::string> written{"Boeing 737-800 KLM Royal Dutch",
                                           "Boeing 737-800 KLM",
                                           "Boeing 737-800 Transavia",
                                           "Boeing 737-800",
                                           "Boeing 737-800 KLM Royal Dutch Airlines",
                                           "Boeing 737-800 \xc3\x89tihad",
                                           "Boeing 737-800 Zeta",
                                           "B",
                                           "Boeing",
                                           "Boeing 737-800 KLM Royal",
                                           "Airbus",
                                           "\xc3\x81rbol"};
    const char* airlines[] = {"KLM", "TRA", "ZZZ"};
    std::list<LiveryData> liveries;
    // Takes the three airlines in turn, so no airline's titles stand together in the scan.
    for (std::size_t i = 0; i < written.size(); ++i) liveries.push_back(gf_livery(written[i], airlines[i % 3], "B738"));
    writeScan(liveries);
    gf_processScannedLiveries();
    std::vector<std::string_view> expected(written.begin(), written.end());
    // Comparing string views orders char values as unsigned bytes, which is the order the index
    // has to match.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(titles(gf_liveryTables().ModelTitles[passengerTable].find(gf_internModel("B738"))), expected);
}

TEST_F(LiveryProcessing, SimilarModelsOnlyWithLiveries) {
    writeScan({gf_livery("KLM B737", "KLM", "B737"), gf_livery("KLM A321", "KLM", "A321"),
               gf_livery("Generic A320", "ZZZ", "A320"), gf_livery("Cessna", "ZZZ", "C172")});
    gf_processScannedLiveries();
    const SimilarModels& similar = gf_similarModels();
    const auto id = [](std::string_view code) { return gf_internModel(code); };
    // Similar models without any livery are left out, so what remains for the B738 is the B737.
    EXPECT_THAT(similar.byModel.at(id("B738")), ElementsAre(id("B737")));
    EXPECT_THAT(similar.byModel.at(id("A320")), ElementsAre(id("A321")));
    EXPECT_THAT(similar.byModel.at(id("C182")), ElementsAre(id("C172")));
    EXPECT_FALSE(similar.byModel.contains(id("B737")));  // its only partner has no livery
    EXPECT_FALSE(similar.byModel.contains(id("C172")));
    const std::uint16_t klm = gf_internAirline("KLM");
    // Copies the list of similar models KLM can use. An entry needs a KLM livery of the similar
    // model and no KLM livery of the model itself.
    const auto klmList = [&](std::string_view model) {
        const auto list = similar.byAirline.find(klm, id(model));
        return std::vector<std::uint16_t>(list.begin(), list.end());
    };
    EXPECT_THAT(klmList("B738"), ElementsAre(id("B737")));
    // KLM has no A320 of its own, as the one installed is generic, so its A321 stands in.
    EXPECT_THAT(klmList("A320"), ElementsAre(id("A321")));
    EXPECT_FALSE(similar.byAirline.contains(klm, id("C182")));             // KLM has no C172
    EXPECT_FALSE(similar.byAirline.contains(klm, id("A321")));             // KLM has its own
    EXPECT_THAT(similar.byModel.at(id("A321")), ElementsAre(id("A320")));  // a generic livery counts
    EXPECT_EQ(similar.byModel.size(), 6u);                                 // and C152, PA28 -> C172
    EXPECT_THAT(folder.logBody(), HasSubstr("\n    6 similar model definitions\n \n"));
}

TEST_F(LiveryProcessing, SummariesSwitchOffCategoriesWithoutLiveries) {
    ui::RecordingWindow window;
    window.install();
    // Gives the three switches a ticked check box, so that both the setting and its control can be
    // observed.
    for (BoolCheckParameter* setting :
         {&settings::LIGHT_AIRCRAFT, &settings::HELICOPTERS, &settings::HIGH_PERF_AIRCRAFT}) {
        setting->window = window.addControl(setting->controlId, ui::ControlKind::checkBox);
        ui::gf_setCheck(setting->window, true);
    }
    // The parameter file has to exist with the old values first, as the test later looks for the
    // changed value in it.
    ASSERT_TRUE(gf_writeParameters(false));
    writeScan(liveries());
    gf_processScannedLiveries();
    // The four airlines are the keys KLM, KLMTRA, ZZZ and USAF. The five passenger models are
    // B738, B744, C172, C182 and F16, the two cargo models B738 and B744. Category Large counts
    // three passenger liveries because the one flown by Transavia is included. Buzjets and
    // Rotorcraft are both empty, but a switch is turned off just for the helicopters.
    EXPECT_EQ(processingLog(),
              "   10 liveries read from output/LiveriesScanned.xml\n"
              "gf_streamDecrypt exception: Could not open input file: input/AIG-regcodes.enc\n"
              "    1 registration codes\n"
              "    4 airlines, 5 pax aircraft models and 2 cargo aircraft models\n"
              "    6 similar model definitions\n"
              " \n"
              "Category Light: 2 pax liveries\n"
              "  C172,C182\n"
              "Category Buzjets: No livery found\n"
              "Category Large: 3 pax liveries and 1 cargo liverie\n"
              "  B738\n"
              "Category Heavy: 1 pax liverie and 2 cargo liveries\n"
              "  B744\n"
              "Category HighPerf: 1 pax liverie\n"
              "  F16\n"
              "Category Rotorcraft: No livery found\n"
              "HELICOPTERS=false\n"
              "HELICOPTERS temporarily switched off because you do not have Helicopters installed\n"
              "2 models have a generic livery\n"
              "  C172,C182\n");
    EXPECT_FALSE(settings::HELICOPTERS.value.load());
    EXPECT_THAT(testing_support::readFile(gf_parametersPath()), HasSubstr(R"(name="HELICOPTERS" value="false")"));
    // The box is disabled as well as unticked, while the boxes of categories with liveries stay
    // usable.
    EXPECT_EQ(window.state(settings::HELICOPTERS.controlId)->enabled, false);
    EXPECT_EQ(window.state(settings::HELICOPTERS.controlId)->checked, false);
    EXPECT_EQ(window.state(settings::LIGHT_AIRCRAFT.controlId)->enabled, true);
    EXPECT_EQ(window.state(settings::HIGH_PERF_AIRCRAFT.controlId)->enabled, true);
    EXPECT_TRUE(settings::LIGHT_AIRCRAFT.value.load());
    EXPECT_EQ(mainWindow.liveryCount.load(), 10);

    // A later run of this process keeps the tables and shows the count again.
    writeScan({gf_livery("Other", "KLM", "B738")});
    gf_openLogIn(folder.path() / "log");
    // Clears the display, so the count of 10 seen below must have been set by the skipped run.
    gf_resetWindowDisplay();
    gf_processScannedLiveries();
    EXPECT_EQ(folder.logBody(), "Processing scanned liveries skipped; already done in previous start-up\n");
    EXPECT_EQ(mainWindow.liveryCount.load(), 10);
    EXPECT_TRUE(gf_findIndexedTitle("Other").empty());

    // The next start without new liveries: the switch stays off, its box disabled again.
    gf_clearLiveryTables();
    // Enabled by hand, so that finding it disabled again proves the work of this run.
    ui::gf_enableControl(settings::HELICOPTERS.window, true);
    writeScan(liveries());
    gf_openLogIn(folder.path() / "log");
    gf_processScannedLiveries();
    EXPECT_FALSE(settings::HELICOPTERS.value.load());
    EXPECT_EQ(window.state(settings::HELICOPTERS.controlId)->enabled, false);
    // The message belongs to the moment of switching off and is not repeated when the switch was
    // off before.
    EXPECT_THAT(folder.logBody(), Not(HasSubstr("temporarily switched off")));
    // The settings are global but the window is local to this test, so they must not keep handles
    // to its controls.
    for (BoolCheckParameter* setting :
         {&settings::LIGHT_AIRCRAFT, &settings::HELICOPTERS, &settings::HIGH_PERF_AIRCRAFT})
        setting->window = nullptr;
}

TEST_F(LiveryProcessing, CategoryModelsAreLoggedTwentyALine) {
    std::string types;
    for (int i = 0; i < 45; ++i) types += fmt::format("{}L{:03}", i == 0 ? "" : ",", i);
    // The aircraft data is reset and read again with 45 light types, L000 to L044, before the
    // processing sorts the liveries into categories.
    dbase_testing::resetDbaseTables();
    read(livery_testing::gf_matchingDbase().set("aircrafts", R"(<aircraft types=")" + types + R"("/>)"));
    std::list<LiveryData> light;
    for (int i = 0; i < 45; ++i)
        light.push_back(gf_livery(fmt::format("Light {}", i), "ZZZ", fmt::format("L{:03}", i)));
    writeScan(light);
    gf_processScannedLiveries();
    std::string lines[3];
    // Dividing by 20 picks the line: L000 to L019, L020 to L039 and then the remaining five. A
    // line begins with two blanks and has no comma at its end.
    for (int i = 0; i < 45; ++i) lines[i / 20] += fmt::format("{}L{:03}", i % 20 == 0 ? "  " : ",", i);
    EXPECT_THAT(folder.logBody(),
                HasSubstr("Category Light: 45 pax liveries\n" + lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"));
    EXPECT_EQ(gf_liveryTables().LightModels.size(), 45u);
}

TEST_F(LiveryProcessing, AnUnreadableScanResultLeavesTheTablesEmpty) {
    try {
        // No scan file was written, so the processing must end with error 51.
        gf_processScannedLiveries();
        ADD_FAILURE() << "no user error";
    } catch (const vel::UserErrorException& error) {
        EXPECT_THAT(error.what(), HasSubstr("51: File output/LiveriesScanned.xml not found"));
    }
    // The tables must not count as built after the error, or the next run would skip its work and
    // leave them empty.
    EXPECT_FALSE(gf_liveryTablesBuilt());
    EXPECT_TRUE(gf_liveryTables().LiveryIndex.empty());
    writeScan(liveries());
    // The same process can recover as soon as a readable scan result is there, without the tables
    // being cleared first.
    gf_processScannedLiveries();
    EXPECT_TRUE(gf_liveryTablesBuilt());
}

}  // namespace
