// The registration tables from the liveries' own registrations, the AIG file and the user's
// files, in that order of precedence, and their two reports.
#include "aircraftdata/regcode_tables.h"

#include "aircraftdata/livery_index.h"
#include "aircraftdata/livery_matching.h"
#include "foundation/shell_state/message_line.h"
#include "livery_tables_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using livery_testing::gf_livery;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Writes a scan, an encrypted AIG file and user files into a temporary folder, has
// gf_processScannedLiveries build the global registration tables, and compares tables, reports and
// log with the expected text. The in-line registrations go in first, then the AIG file, then the
// user's files, and a later source replaces an earlier entry for the same registration. Sources
// have to be on disk before that call. A second run within one test first empties the tables with
// gf_clearLiveryTables.
class RegcodeTableBuilding : public livery_testing::LiveryTablesTest {
protected:
    // The list holds two kinds of clash on purpose: PH-BXA is claimed by two titles, and "Shared
    // title" comes with two registrations. In both the first entry wins in-line, so the order of
    // the list decides what the reports say. The last livery has no registration and must add
    // nothing to the table.
    static std::list<LiveryData> liveries() {
        return {
            gf_livery("KLM B738 PH-BXA", "KLM", "B738", "PH-BXA"),
            gf_livery("KLM B738 Skyteam", "KLM", "B738", "PH-BXA"),
            gf_livery("KLM B77W", "KLM", "B77W", "PH-BVA"),
            gf_livery("Shared title", "DLH", "A320", "D-AIPA"),
            gf_livery("Shared title", "TRA", "B737", "PH-XRA"),
            gf_livery("No registration", "TRA", "B738"),
        };
    }

    // Puts all three sources in place. The AIG file is written with five records, one of them for
    // a title that is not installed, so the log counts five liveries read although four can be
    // applied.
    void writeAllSources() const {
        writeScan(liveries());
        // PH-BXA moves to the second livery here, which counts as a replacement, while PH-BVA
        // repeats what the scan already gave and counts as nothing. PH-BXB, PH-BXC, D-AIPB and
        // D-AIPC are the four new ones. The special mark is accepted as "true" and as "1".
        writeAig(R"(<l t="KLM B738 Skyteam" r="PH-BXA,PH-BXB"/><l t="KLM B77W" r="PH-BVA"/>)"
                 R"(<l t="KLM B738 PH-BXA" r="PH-BXC" s="true"/><l t="Not installed" r="PH-XXX"/>)"
                 R"(<l t="Shared title" r="D-AIPB,D-AIPC" s="1"/>)");
        // Takes PH-BXB away from the title the AIG file gave it to, so the last source is seen to
        // win.
        writeUserRegcodes("mine.txt", "KLM B77W;PH-BXB\n");
    }

    // Copies the table into an ordered map of plain strings, so that a test can compare the whole
    // content at once, whatever the order and key type of the table itself.
    static std::map<std::string, std::string> regcodeTitles() {
        std::map<std::string, std::string> titles;
        for (const auto& [registration, title] : gf_regcodeTables().RegcodeTitles)
            titles[std::string(registration)] = title;
        return titles;
    }
};

// Follows the complete chain once: each source changes something the one before it set, and the
// tables, both reports, the log and the matching are checked against that one outcome.
TEST_F(RegcodeTableBuilding, LaterSourcesWinAndEachLeavesItsReport) {
    writeAllSources();
    gf_processScannedLiveries();
    EXPECT_EQ(regcodeTitles(), (std::map<std::string, std::string>{{"D-AIPA", "Shared title"},
                                                                   {"D-AIPB", "Shared title"},
                                                                   {"D-AIPC", "Shared title"},
                                                                   {"PH-BVA", "KLM B77W"},
                                                                   {"PH-BXA", "KLM B738 Skyteam"},
                                                                   {"PH-BXB", "KLM B77W"},
                                                                   {"PH-BXC", "KLM B738 PH-BXA"},
                                                                   {"PH-XRA", "Shared title"}}));
    const ::RegcodeTables& tables = gf_regcodeTables();
    // The reverse lookup gives one registration per title. "Shared title" owns five entries' worth
    // of input but answers with D-AIPA, its first in-line registration; a title without one gives
    // an empty string.
    EXPECT_EQ(gf_titleRegcode("KLM B738 Skyteam"), "PH-BXA");
    EXPECT_EQ(gf_titleRegcode("Shared title"), "D-AIPA");
    EXPECT_EQ(gf_titleRegcode("No registration"), "");
    EXPECT_THAT(tables.SpecialRegcodes, ElementsAre("D-AIPB", "D-AIPC", "PH-BXB", "PH-BXC"));
    // A special registration is also unique when its record names just one: PH-BXC and PH-BXB
    // qualify, the pair D-AIPB and D-AIPC does not.
    EXPECT_THAT(tables.UniqueRegcodes, ElementsAre("PH-BXB", "PH-BXC"));
    // Titles stand in the order in which they were marked, the two of the AIG file before the one
    // of the user's file.
    EXPECT_THAT(tables.SpecialLiveries, ElementsAre("KLM B738 PH-BXA", "Shared title", "KLM B77W"));
    EXPECT_TRUE(gf_isSpecialLivery("Shared title"));
    EXPECT_FALSE(gf_isSpecialLivery("KLM B738 Skyteam"));

    const LiveryReportPaths& paths = gf_liveryReportPaths();
    // PH-XRA is reported because its title already has D-AIPA, yet the registration itself still
    // got its entry in the table above.
    EXPECT_EQ(fileText(paths.inlineRegcodes),
              "PH-BXA 'KLM B738 Skyteam' => already in use by 'KLM B738 PH-BXA'\n"
              "Shared title 'PH-XRA' => already in use by 'D-AIPA'\n");
    // The special count goes by record, not by registration: two AIG records with three
    // registrations between them give "2 regcodes defined as special".
    EXPECT_EQ(fileText(paths.offlineRegcodes),
              "Processing file input/AIG-regcodes.xml\n"
              "   regcode PH-BXA for 'KLM B738 Skyteam', instead of the same for 'KLM B738 PH-BXA'\n"
              "4 new regcodes added, 1 regcode replaced, 2 regcodes defined as special\n"
              "Processing files in input/my_regcodes\n"
              "   regcode PH-BXB for 'KLM B77W', instead of the same for 'KLM B738 Skyteam'\n"
              "0 new regcodes added, 1 regcode replaced, 1 regcode defined as special\n");
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("    2 in-line regcode clashes, see 'output/errors/InlineRegcodes.txt'\n"
                               "    5 liveries read from AIG-regcodes.xml\n"
                               "    1 livery read from input/my_regcodes/mine.txt\n"
                               "Offline regcode files processed, results can be found in "
                               "'output/info/OfflineRegcodes.txt'\n"
                               "    3 special liveries\n"
                               "    2 unique liveries\n"
                               "    8 registration codes\n"));
    // The AIG file is stored encrypted; its decrypted copy must be gone once the tables are built.
    EXPECT_FALSE(fs::exists(gf_fixedPaths().aigRegcodes));

    // A registration of the user's file is unique, one of two in the AIG file is not.
    settings::MATCHING_DEPTH.value = 1;
    AircraftPerformance unique;
    unique.identity.registration = "PH-BXB";
    gf_matchLivery(unique);
    AircraftPerformance special;
    special.identity.registration = "D-AIPB";
    gf_matchLivery(special);
    // Step 0 counts the match on a unique registration, step 1 the match on a special one, so each
    // aircraft must raise its own counter.
    EXPECT_EQ(gf_matchStepCounts()[0], 1);
    EXPECT_EQ(gf_matchStepCounts()[1], 1);
}

// A record that repeats the in-line registration and one for a title that is not installed change
// nothing. The summary then shrinks to "0 new regcodes added", without parts for replaced or
// special ones.
TEST_F(RegcodeTableBuilding, WithoutTheUsersFilesOnlyTheAigLinesAppear) {
    writeScan(liveries());
    writeAig(R"(<l t="KLM B77W" r="PH-BVA"/><l t="Not installed" r="PH-XXX,PH-XXY" s="true"/>)");
    gf_processScannedLiveries();
    EXPECT_EQ(fileText(gf_liveryReportPaths().offlineRegcodes),
              "Processing file input/AIG-regcodes.xml\n"
              "0 new regcodes added\n");
    EXPECT_THAT(gf_regcodeTables().SpecialRegcodes, IsEmpty());
    EXPECT_THAT(folder.logBody(), Not(HasSubstr("special liveries")));
}

// The repeated AIG title is refused, so PH-BVB counts as the one new registration and PH-BVC does
// not. In the user's line "PH" is rejected while PH-BXD beside it is still added.
TEST_F(RegcodeTableBuilding, ErrorsInTheSourcesAreReportedAndTheRestApplied) {
    writeScan(liveries());
    // The duplicate comes after a record that replaces an entry: the error line still heads the file's lines.
    writeAig(R"(<l t="KLM B738 Skyteam" r="PH-BXA"/><l t="KLM B77W" r="PH-BVB"/><l t="KLM B77W" r="PH-BVC"/>)");
    writeUserRegcodes("mine.txt", "KLM B738 Skyteam;PH,PH-BXD\n");
    gf_processScannedLiveries();
    EXPECT_EQ(fileText(gf_liveryReportPaths().offlineRegcodes),
              "Processing file input/AIG-regcodes.xml\n"
              "There were errors processing the AIG-regcode file 'input/AIG-regcodes.xml', see Log.txt\n"
              "   regcode PH-BXA for 'KLM B738 Skyteam', instead of the same for 'KLM B738 PH-BXA'\n"
              "1 new regcode added, 1 regcode replaced\n"
              "Processing files in input/my_regcodes\n"
              "1 new regcode added\n");
    EXPECT_EQ(gf_regcodeTitle("PH-BXD"), "KLM B738 Skyteam");
    // Both sources had errors, and the notice left on the message line is the one for the user's
    // folder, which is processed last.
    EXPECT_EQ(gf_messageLineCopy().notice,
              "There were errors processing the regcode files in folder 'input/my_regcodes', see Log.txt");
}

// Reports of an earlier start must not survive a start that has nothing to put in them, or they
// would describe tables that no longer exist.
TEST_F(RegcodeTableBuilding, StaleReportsGoWhenThereIsNothingToReport) {
    writeAllSources();
    gf_processScannedLiveries();
    const LiveryReportPaths& paths = gf_liveryReportPaths();
    ASSERT_TRUE(fs::exists(paths.inlineRegcodes));
    ASSERT_TRUE(fs::exists(paths.offlineRegcodes));

    // The next start: no clashes, and an AIG file that cannot be decrypted.
    gf_clearLiveryTables();
    writeScan({gf_livery("KLM B738 PH-BXA", "KLM", "B738", "PH-BXA")});
    // Plain text in place of the encrypted file makes the decryption fail, while the user's file
    // from the first run is still in its folder.
    write(gf_dataFilePaths().aigRegcodesEnc, "not encrypted");
    gf_processScannedLiveries();
    EXPECT_FALSE(fs::exists(paths.inlineRegcodes));
    EXPECT_FALSE(fs::exists(paths.offlineRegcodes));
    // Without the AIG file the user's files are not applied either.
    EXPECT_EQ(regcodeTitles(), (std::map<std::string, std::string>{{"PH-BXA", "KLM B738 PH-BXA"}}));
    EXPECT_THAT(gf_regcodeTables().SpecialLiveries, IsEmpty());
}

// A combined key that equals an airline code: the operator's group comes second and is not
// filed, so its livery is not installed for the registration tables either.
TEST_F(RegcodeTableBuilding, ALiveryTheIndexDidNotFileIsReported) {
    // The pair KLM and TRA joins to "KLMTRA", the same key as the first livery's airline code, so
    // the second livery is left out of the index.
    writeScan({gf_livery("Six-letter airline", "KLMTRA", "B738", "PH-AAA"),
               gf_livery("Transavia for KLM", "KLM", "B738", "PH-BBB", false, "TRA")});
    gf_processScannedLiveries();
    EXPECT_TRUE(gf_findIndexedTitle("Transavia for KLM").empty());
    EXPECT_EQ(regcodeTitles(), (std::map<std::string, std::string>{{"PH-AAA", "Six-letter airline"}}));
    EXPECT_EQ(fileText(gf_liveryReportPaths().inlineRegcodes),
              "==> [KLM,TRA B738    ] PH-BBB 'Transavia for KLM' not available, system error, should not happen?\n");
}

}  // namespace
