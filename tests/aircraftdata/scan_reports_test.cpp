// The scan reports: removing the previous ones, writing the lists with their summaries, and the
// don't-use titles with the decrypted AIG file that must not stay behind.
#include "aircraftdata/scan_reports.h"

#include "aircraftdata/data_file_decrypt.h"
#include "livery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Fills the global scan lists through the gf_add functions, has gf_writeScanReports turn them into
// files under output/errors and output/info, and checks the files together with the summary in the
// log. Removal of earlier reports and clearing of the lists are tested on their own, since a new
// scan needs both the folders and the lists empty. The derived fixture further down adds the
// encrypted AIG file, from which the don't-use titles are read through a decrypted copy that has
// to disappear afterwards.
class ScanReports : public livery_testing::LiveryTest {
protected:
    const LiveryReportPaths& paths = gf_liveryReportPaths();
};

// Reports from both output folders are laid out. The errors folder goes once it is empty, whereas
// the info folder stays even though its reports are removed.
TEST_F(ScanReports, RemovingThePreviousResultsTakesTheErrorsFolder) {
    write(paths.liveriesScanned, "x");
    write(paths.noFltsimFiles, "x");
    write(paths.invalidAirlineCodes, "x");
    write(paths.incompleteSections, "x");
    gf_removeScanReports();
    EXPECT_FALSE(fs::exists(paths.liveriesScanned));
    EXPECT_FALSE(fs::exists(paths.noFltsimFiles));
    EXPECT_FALSE(fs::exists(gf_fixedPaths().outputErrors));
    EXPECT_TRUE(fs::exists(gf_fixedPaths().outputInfo));
    gf_removeScanReports();  // nothing there is no error
    EXPECT_THAT(folder.logBody(), Not(HasSubstr("problems")));
}

// A file the program does not know keeps the errors folder from being empty, so removing the
// folder fails. That is logged as a problem, and the known report beside it is still deleted.
TEST_F(ScanReports, AnUnknownFileKeepsTheErrorsFolder) {
    write(paths.modelFixes, "x");
    write(gf_fixedPaths().outputErrors / "mine.txt", "keep");
    gf_removeScanReports();
    EXPECT_FALSE(fs::exists(paths.modelFixes));
    EXPECT_TRUE(fs::exists(gf_fixedPaths().outputErrors / "mine.txt"));
    EXPECT_THAT(folder.logBody(), HasSubstr("problems with removing previous files: "));
}

// With empty lists the call succeeds, writes "No errors" to the log and does not even create the
// errors folder.
TEST_F(ScanReports, AScanWithoutProblemsWritesNoErrorFiles) {
    EXPECT_TRUE(gf_writeScanReports());
    EXPECT_FALSE(fs::exists(gf_fixedPaths().outputErrors));
    EXPECT_THAT(folder.logBody(), HasSubstr("\nNo errors\n\nInformation:\n"));
}

// Entries are added out of order, and one of them twice, to show what the writer does to each
// list: sorting, merging of duplicates, and backslashes in the paths.
TEST_F(ScanReports, EachListGoesSortedToItsFileWithItsSummary) {
    gf_addInvalidAirlineCode("XYZ", "b/aircraft.cfg", "[fltsim.1]");
    gf_addInvalidAirlineCode("ABC", "a/aircraft.cfg", "[fltsim.0]");
    gf_addInvalidModelCode("XXXX", "a/aircraft.cfg");
    // Added in reverse alphabetical order, so that sorting this list by mistake would show.
    gf_addModelFix("second");
    gf_addModelFix("first");
    gf_addInvalidCfgFile("a cfg");
    gf_addIncompleteSection("same");
    gf_addIncompleteSection("other");
    gf_addIncompleteSection("same");
    gf_addNoFltsimFile("c/sim.cfg");
    EXPECT_TRUE(gf_writeScanReports());
    EXPECT_EQ(testing_support::readFile(paths.invalidAirlineCodes),
              "ABC          in a\\aircraft.cfg [fltsim.0]\nXYZ          in b\\aircraft.cfg [fltsim.1]\n");
    EXPECT_EQ(testing_support::readFile(paths.invalidModelCodes), "XXXX             in a\\aircraft.cfg\n");
    EXPECT_EQ(testing_support::readFile(paths.modelFixes), "second\nfirst\n");  // in the order found
    EXPECT_EQ(testing_support::readFile(paths.invalidCfgFiles), "a cfg\n");
    // Three entries were added, two of them the same. The file holds each text once, but the
    // summary below still counts 3.
    EXPECT_EQ(testing_support::readFile(paths.incompleteSections), "other\nsame\n");
    EXPECT_EQ(testing_support::readFile(paths.noFltsimFiles), "c\\sim.cfg\n");
    EXPECT_THAT(folder.logBody(),
                HasSubstr("\nErrors:\n"
                          "    2 invalid airline codes, see output/errors/InvalidAirlineCodes.txt\n"
                          "    1 invalid model code, see output/errors/InvalidAircraftCodes.txt\n"
                          "    2 fixes, see output/errors/Fixes.txt\n"
                          "    1 invalid aircraft.cfg files, see output/errors/InvalidAircraftCfgFiles.txt\n"
                          "    3 incomplete [fltsim.x] sections, see output/errors/IncompleFltsimSections.txt\n"
                          "\nInformation:\n"
                          "    1 empty aircraft.cfg files, see output/info/AircraftCfgWithNoFltsimSection.txt\n"));
}

// Two reports are made impossible to write in different ways. Both failures must reach the log, so
// the first one does not end the writing, and the result is false.
TEST_F(ScanReports, AReportThatCannotBeWrittenIsAFailureNotASummary) {
    gf_addNoFltsimFile("c/sim.cfg");
    gf_addIncompleteSection("x");
    // Without its folder the info report cannot be opened.
    fs::remove_all(gf_fixedPaths().outputInfo);
    fs::create_directories(paths.incompleteSections);  // a folder in the file's place
    EXPECT_FALSE(gf_writeScanReports());
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> Failed to write file output/errors/IncompleFltsimSections.txt\n"));
    EXPECT_THAT(log, HasSubstr("==> Failed to write file output/info/AircraftCfgWithNoFltsimSection.txt\n"));
    // A summary line that points to a file which was not written would mislead the user, so it has
    // to be absent.
    EXPECT_THAT(log, Not(HasSubstr("incomplete [fltsim.x] sections, see")));
}

// One call must empty the report lists and also the two title collections, which are globals that
// would otherwise carry over into the next scan.
TEST_F(ScanReports, ClearingEmptiesEveryListTheTitlesAndTheDontUseTitles) {
    gf_addIncompleteSection("x");
    gf_addModelFix("y");
    DontUseTitles = {"t"};
    ScannedTitles.titles.insert("KLM 1");
    gf_clearScanLists();
    EXPECT_TRUE(gf_reportLines(livery_reports::IncompleteSections).empty());
    EXPECT_TRUE(gf_reportLines(livery_reports::ModelFixes).empty());
    EXPECT_TRUE(DontUseTitles.empty());
    EXPECT_TRUE(ScannedTitles.titles.empty());
}

class DontUseTitleReading : public ScanReports {
protected:
    void SetUp() override {
        ScanReports::SetUp();
        fs::create_directories(gf_fixedPaths().input);
        // The demo AIG file is copied in encrypted form, so the tests go through real decryption.
        // The input folder has to exist first, because copy_file does not create it.
        fs::copy_file(fs::path(TARNWICK_DEMO_INPUT_DIR) / "AIG-regcodes.enc", gf_dataFilePaths().aigRegcodesEnc);
    }
};

// A line with a registration, such as the one ending in PH-BXA, describes a livery to use and is
// left out. The AIG titles come first, the user's own after them.
TEST_F(DontUseTitleReading, TakesTitlesWithoutRegistrationsAndRemovesThePlainFile) {
    write(gf_fixedPaths().myRegcodes / "mine.txt", "My Own Livery\nKLM Special;PH-BXA\n");
    gf_readDontUseTitles();
    EXPECT_THAT(DontUseTitles,
                ElementsAre("AIG Boeing 737-800 Boeing House Colours", "AIG Airbus A320neo Airbus House Colours",
                            "AIG Embraer 195-E2 Embraer Demonstrator", "My Own Livery"));
    EXPECT_TRUE(gf_isDontUseTitle("My Own Livery"));
    // Titles are compared with regard to case.
    EXPECT_FALSE(gf_isDontUseTitle("my own livery"));
    EXPECT_FALSE(fs::exists(gf_fixedPaths().aigRegcodes));
}

// The first reader throws, which must neither leave the decrypted file behind nor let the
// exception out of the call.
TEST_F(DontUseTitleReading, AFailedReadingStillRemovesThePlainFile) {
    const auto failing = [](std::vector<std::string>&) { throw std::runtime_error("broken file"); };
    // Would add a title if its result were used, so the empty list below shows that nothing of it
    // was kept after the failure.
    const auto unused = [](std::vector<std::string>& titles) { titles.push_back("unused"); };
    gf_readDontUseTitlesFrom(failing, unused);
    EXPECT_FALSE(fs::exists(gf_fixedPaths().aigRegcodes));
    EXPECT_TRUE(DontUseTitles.empty());
    EXPECT_THAT(folder.logBody(), HasSubstr("==> exception: broken file\n"));
}

}  // namespace
