// The liveries scan over livery folders: what it finds and writes, prioritisation, stopping,
// its user errors, and its tasks, which never outlive it.
#include "aircraftdata/liveries_scan.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/ivao_file.h"
#include "aircraftdata/livery_file.h"
#include "foundation/user_error.h"
#include "livery_fixture.h"
#include "platform/ui/recording_window.h"
#include "support/gate.h"
#include "support/user_error_text.h"
#include "support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Drives the whole liveries scan on small folder trees: these texts become aircraft files, the
// folder settings point at them, and the scan reads each file in a task. The fixture puts its own
// task body between the scan and the real file readers, to see the notice, ask for a stop, record
// calls or hold a task back. Results are then read from the written files, the log and the shared
// lists and counters, which have to be empty again after a run. Task bodies run on other threads,
// so what they record is guarded by a mutex. In this first text, the DLH section names a texture
// the folder lacks, so two of three sections count.
const char* const aigB738 =
    "[fltsim.0]\ntitle=AIG KLM B738 PH-BXA\nsim=B738\nmodel=AIG\ntexture=KLM\natc_id=PH-BXA\n"
    "atc_parking_codes=KLM\natc_parking_types=GATE\n\n"
    "[fltsim.1]\ntitle=AIG Transavia B738\nsim=B738\nmodel=AIG\ntexture=TRA\natc_parking_codes=TRA\n\n"
    "[fltsim.2]\ntitle=AIG Lufthansa B738\nsim=B738\nmodel=AIG\ntexture=DLH\natc_parking_codes=DLH\n\n"
    "[General]\natc_model=B738\n";
// Uses CRLF line ends. The first section has no parking codes and relies on its registration
// PH-CKA; the second has neither and is rejected, so the file yields one livery.
const char* const aigB744 =
    "[fltsim.0]\r\ntitle=AIG Martinair Cargo B744\r\nsim=B744\r\ntexture=MPH\r\natc_id=PH-CKA\r\n"
    "atc_parking_types=CARGO\r\n[fltsim.1]\r\ntitle=AIG Unknown B744\r\nsim=B744\r\ntexture=MPH\r\n"
    "[General]\r\natc_model=B744\r\n";
// The section header is in capitals and the airline code has four characters, yet the livery still
// counts.
const char* const aigA320 =
    "[FLTSIM.0]\ntitle=AIG Lufthansa A320\nsim=A320\ntexture=DLH\natc_parking_codes=DLHX\n[General]\natc_model=A320\n";
// B73H in [General] needs a model fix, and XYZ is an airline code that is not known. Both sections
// still give a livery.
const char* const defaultB738 =
    "[fltsim.0]\ntitle=Boeing 737-800 KLM\nsim=B738\ntexture=KLM\natc_parking_codes=KLM\n"
    "[fltsim.1]\ntitle=Boeing 737-800 XYZ Air\nsim=B738\ntexture=KLM\natc_parking_codes=XYZ\n"
    "[General]\natc_model=B73H\n";
const char* const ivaoB738 =
    "[fltsim.0]\ntitle=B738 KLM IVAO\nsim=B738\ntexture=KLM\n[fltsim.1]\ntitle=B738 DLH IVAO\nsim=B738\ntexture=KLM\n";

class LiveriesScan : public livery_testing::LiveryTest {
protected:
    // The seam is set after the base SetUp and ends by calling the real reader, so the scan's
    // results are the same as without it.
    void SetUp() override {
        LiveryTest::SetUp();
        // The notice shown while tasks run; a stop requested by the first task of a folder.
        gf_setLiveryScanSeams(LiveryScanSeams{.taskBody = [this](std::uint16_t index, const fs::path& file, bool ivao) {
            {
                std::lock_guard lock(seenMutex);
                noticeSeen = gf_messageLineCopy().notice;
            }
            // Folder indices start at 1, so the default 0 matches no folder. The task goes on to
            // read its file after asking for the stop.
            if (index == stopInFolder) gf_requestStop(exit_reason::userClosedSim, 0);
            return ivao ? gf_searchLiveriesinIVAOFile(index, file) : gf_searchLiveriesinFile(index, file);
        }});
    }

    // Two folders as an AIG package and a simulator's own aircraft lay them out.
    void layOutTwoFolders() {
        // The first folder should yield four liveries: two from the B738, one from the B744 and
        // one from the A320. File and texture names differ in case on purpose, as Texture.dlh has
        // to satisfy texture=DLH.
        const fs::path aig = "lib/AIG/SimObjects/Airplanes";
        aircraft(aig / "AIG_B738", {"model.AIG/", "texture.KLM/", "texture.TRA/", "B738.air"});
        write(aig / "AIG_B738" / "aircraft.cfg", aigB738);
        aircraft(aig / "AIG_B744", {"model/", "texture.MPH/", "b744.AIR"});
        write(aig / "AIG_B744" / "Aircraft.Cfg", aigB744);
        aircraft(aig / "AIG_A320", {"model/", "Texture.dlh/", "A320.air"});
        write(aig / "AIG_A320" / "SIM.cfg", aigA320);
        // This file and aircraft2.cfg hold valid sections, so if the scan took either by a loose
        // name match, extra titles would show.
        write(aig / "AIG_A320" / "aircraft.cfg.bak", defaultB738);
        write(aig / "AIG_A320" / "aircraft2.cfg", defaultB738);
        // A complete aircraft that would be found if folders with "airport" in their path were not
        // left out.
        aircraft(aig / "airport_vehicles", {"model/", "texture.KLM/", "B738.air"});
        write(aig / "airport_vehicles" / "aircraft.cfg", defaultB738);

        const fs::path sim = "sim/SimObjects/Airplanes";
        aircraft(sim / "B738_default", {"model/", "texture.KLM/", "B738.air"});
        write(sim / "B738_default" / "aircraft.cfg", defaultB738);
        aircraft(sim / "IVAO_MTL" / "IVAO_B738w", {"model/", "texture.KLM/", "B738.air"});
        write(sim / "IVAO_MTL" / "IVAO_B738w" / "aircraft.cfg", ivaoB738);
        // Has no fltsim section, so it adds no livery and ends up in the report for such files.
        write(sim / "empty" / "aircraft.cfg", "[General]\natc_model=B738\n");

        settings::lfolder[0].value = (folder.path() / aig).string();
        settings::lfolder[1].value = (folder.path() / sim).string();
    }

    // Pulls the t attributes out of the written XML. The blank before t keeps longer attribute
    // names ending in t from matching. The text and the regex are named variables because the
    // iterator refers to both while it runs. A set drops the order of the liveries, so the tests
    // don't depend on it.
    std::set<std::string> writtenTitles() const {
        std::set<std::string> titles;
        const std::string xml = testing_support::readFile(gf_liveryReportPaths().liveriesScanned);
        const std::regex title(" t=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), title); it != std::sregex_iterator(); ++it)
            titles.insert((*it)[1]);
        return titles;
    }

    std::uint16_t stopInFolder = 0;  // the folder index whose tasks ask the run to stop; none for 0
    std::mutex seenMutex;
    std::string noticeSeen;
};

// Covers a full successful run with prioritising on, including what the user sees: the check box,
// the notice and the repainted areas.
TEST_F(LiveriesScan, TwoFoldersGiveTheGoldenFileAndReports) {
    layOutTwoFolders();
    ui::RecordingWindow window;
    window.install();
    settings::SCAN_LIVERIES.window = window.addControl(settings::SCAN_LIVERIES.controlId, ui::ControlKind::checkBox);
    ui::gf_setCheck(settings::SCAN_LIVERIES.window, true);
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    // The tick goes away with the setting, so the window shows that the request has been carried
    // out.
    EXPECT_FALSE(window.state(settings::SCAN_LIVERIES.controlId)->checked);
    // The setting is global and the window is local to this test, so the link has to be cut before
    // the window goes.
    settings::SCAN_LIVERIES.window = nullptr;
    EXPECT_EQ(window.invalidations(),
              (std::vector<ui::Invalidation>{{controlsBand, false}, {statusRepaintArea, false}}));
    const LiveryReportPaths& paths = gf_liveryReportPaths();
    livery_testing::gf_expectGoldenFiles("scan",
                                         {{paths.liveriesScanned, "LiveriesScanned.xml"},
                                          {paths.incompleteSections, "IncompleFltsimSections.txt"},
                                          {paths.invalidAirlineCodes, "InvalidAirlineCodes.txt"},
                                          {paths.modelFixes, "Fixes.txt"},
                                          {paths.noFltsimFiles, "AircraftCfgWithNoFltsimSection.txt"}},
                                         folder.path(), "<root>");
    // A report without lines gives no file at all, not an empty one.
    EXPECT_FALSE(fs::exists(paths.invalidModelCodes));
    EXPECT_FALSE(fs::exists(paths.invalidCfgFiles));

    const std::string log = rooted(folder.logBody());
    EXPECT_THAT(log, HasSubstr("\n++++++++++++++++++++++++ liveries scan manual starts "
                               "++++++++++++++++++++++++++++++++\n"));
    EXPECT_THAT(log, HasSubstr("\n4 liveries found in <root>/lib/AIG/SimObjects/Airplanes\n"
                               "4 liveries found in <root>/sim/SimObjects/Airplanes\n8 in total\n"));
    // Eight were found, but KLM on the B738 is already in folder 1, so the two KLM liveries of
    // folder 2 fall away and six remain.
    EXPECT_THAT(log, HasSubstr("6 liveries in output/LiveriesScanned.xml\n"));
    EXPECT_THAT(log, HasSubstr("\n++++++++++++++++++++++++ liveries scan ends ++++++++++++++++++++++++++++++++\n\n"));
    EXPECT_EQ(noticeSeen, "Scanning prioritized for liveries ...");
    EXPECT_EQ(gf_messageLineCopy().notice, "");
    EXPECT_FALSE(settings::SCAN_LIVERIES.value);
    // The cleared setting must also reach the parameters file, or the next start would ask for the
    // scan again.
    EXPECT_THAT(testing_support::readFile(gf_parametersPath()), HasSubstr("\"SCAN_LIVERIES\" value=\"false\""));
    // The scan's lists are global, so titles left here would make the next scan take its liveries
    // for duplicates.
    EXPECT_TRUE(ScannedLiveries.empty());
    EXPECT_TRUE(ScannedTitles.titles.empty());
    EXPECT_EQ(RunningScanTasks.load(), 0);
}

// With prioritising off, all eight liveries are written, including the two KLM ones that folder 1
// would otherwise displace.
TEST_F(LiveriesScan, WithoutPrioritisingEveryFolderKeepsItsLiveries) {
    layOutTwoFolders();
    settings::LIG_PRIORITIZE.value = false;
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    EXPECT_EQ(writtenTitles(),
              (std::set<std::string>{"AIG KLM B738 PH-BXA", "AIG Transavia B738", "AIG Martinair Cargo B744",
                                     "AIG Lufthansa A320", "Boeing 737-800 KLM", "Boeing 737-800 XYZ Air",
                                     "B738 KLM IVAO", "B738 DLH IVAO"}));
    EXPECT_EQ(noticeSeen, "Scanning for liveries ...");
}

// Cargo is part of the combination. For the plain one, "a" in folder 2 beats "d" in folder 5. For
// cargo, "c" in folder 2 beats "b" in folder 3 although "b" stands earlier in the list. "e"
// differs in the second identity field, so it is a combination of its own and stays despite its
// high folder index. The survivors keep their order.
TEST_F(LiveriesScan, PrioritisingKeepsEachCombinationOfTheLowestFolderOnly) {
    const auto klm = [](std::uint16_t index, std::uint8_t cargo, const char* title) {
        return LiveryData{title, "", AircraftIdentity{1, 0, 1, cargo, 0}, index};
    };
    std::list<LiveryData> liveries{klm(2, 0, "a"), klm(3, 1, "b"), klm(2, 1, "c"), klm(5, 0, "d"),
                                   LiveryData{"e", "", AircraftIdentity{1, 2, 1, 0, 0}, 5}};
    gf_prioritizeLiveries(liveries);
    EXPECT_EQ(liveries, (std::list<LiveryData>{klm(2, 0, "a"), klm(2, 1, "c"),
                                               LiveryData{"e", "", AircraftIdentity{1, 2, 1, 0, 0}, 5}}));
}

TEST_F(LiveriesScan, AStopBetweenFoldersWritesNothingAndLeavesNoTask) {
    layOutTwoFolders();
    // An old result is put in place to show that a stopped scan has already removed it and does
    // not bring it back.
    write(gf_liveryReportPaths().liveriesScanned, "old");
    stopInFolder = 1;  // the first folder runs to its end, the second is not started
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::stopped);
    EXPECT_FALSE(fs::exists(gf_liveryReportPaths().liveriesScanned));
    EXPECT_FALSE(fs::exists(gf_liveryReportPaths().incompleteSections));
    EXPECT_TRUE(ScannedLiveries.empty());
    EXPECT_TRUE(ScannedTitles.titles.empty());
    EXPECT_TRUE(gf_reportLines(livery_reports::IncompleteSections).empty());
    EXPECT_EQ(RunningScanTasks.load(), 0);
    // A stop counts as an answer to the request, unlike a failed save or a scan without liveries,
    // which leave the setting on.
    EXPECT_FALSE(settings::SCAN_LIVERIES.value);
    const std::string log = rooted(folder.logBody());
    EXPECT_THAT(log, HasSubstr("4 liveries found in <root>/lib/AIG/SimObjects/Airplanes\n"));
    EXPECT_THAT(log, Not(HasSubstr("found in <root>/sim")));
}

// Here every folder has been read when the stop is noticed, so the scan has to check for it once
// more before writing.
TEST_F(LiveriesScan, AStopAfterTheLastFolderWritesNothingEither) {
    layOutTwoFolders();
    stopInFolder = 2;
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::stopped);
    EXPECT_FALSE(fs::exists(gf_liveryReportPaths().liveriesScanned));
    EXPECT_TRUE(ScannedLiveries.empty());
    EXPECT_EQ(RunningScanTasks.load(), 0);
}

TEST_F(LiveriesScan, NoFolderSetShowsWhereToSetThem) {
    EXPECT_EQ(
        testing_support::userErrorText([] { gf_scanLiveries(); }),
        "48: Exit Tarnwick_P3D first!   Then set one or more lfolder parameters to your liveries, see Manual 5.3");
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// All folder settings are checked before old output is deleted, so a mistyped path does not cost
// the user the previous result.
TEST_F(LiveriesScan, AMissingFolderStopsBeforeAnythingIsRemoved) {
    write(gf_liveryReportPaths().liveriesScanned, "old");
    settings::lfolder[0].value = (folder.path() / "missing").string();
    EXPECT_EQ(testing_support::userErrorText([] { gf_scanLiveries(); }),
              "243: the path pointed to by parameter 'lfolder0' does not exist, see Log.txt!");
    EXPECT_TRUE(fs::exists(gf_liveryReportPaths().liveriesScanned));
    EXPECT_THAT(rooted(folder.logBody()), HasSubstr("==> lfolder0: '<root>/missing' does not exist\n"));
}

TEST_F(LiveriesScan, FoldersWithoutLiveriesEndInError53) {
    write("one/aircraft.cfg", "[General]\natc_model=B738\n");
    settings::lfolder[2].value = (folder.path() / "one").string();
    // Starts from a count other than zero, so that the check below proves the scan resets it.
    mainWindow.liveryCount.store(5);
    EXPECT_EQ(testing_support::userErrorText([] { gf_scanLiveries(); }), "53: no liveries found");
    EXPECT_EQ(mainWindow.liveryCount.load(), 0);
    // The request stays on after this error, so the scan is still due once the folders have been
    // corrected.
    EXPECT_TRUE(settings::SCAN_LIVERIES.value);
    EXPECT_THAT(rooted(folder.logBody()), HasSubstr("No liveries found in <root>/one\n"));
    EXPECT_TRUE(ScannedTitles.titles.empty());
}

// Records which body read which file with which folder index, then reads it for real.
class RecordingScan : public LiveriesScan {
protected:
    // Replaces the seam set by the base fixture, so the notice and stopInFolder have no effect in
    // tests of this class.
    void SetUp() override {
        LiveriesScan::SetUp();
        gf_setLiveryScanSeams(LiveryScanSeams{.taskBody = [this](std::uint16_t index, const fs::path& file, bool ivao) {
            {
                std::lock_guard lock(mutex);
                // The key is the path with the temporary root replaced, which lets the tests
                // compare fixed text. Tasks may run side by side, hence the lock.
                seen[rooted(file.string())] = {index, ivao};
            }
            return ivao ? gf_searchLiveriesinIVAOFile(index, file) : gf_searchLiveriesinFile(index, file);
        }});
    }
    std::mutex mutex;
    std::map<std::string, std::pair<std::uint16_t, bool>> seen;
};

// Routing to the IVAO reader depends on the exact folder name IVAO_MTL. The lower-case ivao_mtl
// folder goes to the ordinary reader, although the function that takes the model from the path
// accepts either case.
TEST_F(RecordingScan, TakesOnlyAircraftAndSimCfgFilesAndRoutesIvaoSetsByTheirExactName) {
    layOutTwoFolders();
    aircraft("sim/SimObjects/Airplanes/ivao_mtl/IVAO_A320", {"model/", "texture.DLH/", "A320.air"});
    write("sim/SimObjects/Airplanes/ivao_mtl/IVAO_A320/aircraft.cfg", aigA320);
    // The folders move to slots 3 and 7, yet the tasks get indices 1 and 2: the index counts the
    // folders in use and is not the slot number.
    settings::lfolder[0].value = std::string();
    settings::lfolder[3].value = (folder.path() / "lib/AIG/SimObjects/Airplanes").string();
    settings::lfolder[1].value = std::string();
    settings::lfolder[7].value = (folder.path() / "sim/SimObjects/Airplanes").string();
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    using Seen = std::pair<std::uint16_t, bool>;
    EXPECT_THAT(seen, UnorderedElementsAre(
                          std::pair{"<root>/lib/AIG/SimObjects/Airplanes/AIG_B738/aircraft.cfg", Seen{1, false}},
                          std::pair{"<root>/lib/AIG/SimObjects/Airplanes/AIG_B744/Aircraft.Cfg", Seen{1, false}},
                          std::pair{"<root>/lib/AIG/SimObjects/Airplanes/AIG_A320/SIM.cfg", Seen{1, false}},
                          std::pair{"<root>/sim/SimObjects/Airplanes/B738_default/aircraft.cfg", Seen{2, false}},
                          std::pair{"<root>/sim/SimObjects/Airplanes/IVAO_MTL/IVAO_B738w/aircraft.cfg", Seen{2, true}},
                          std::pair{"<root>/sim/SimObjects/Airplanes/ivao_mtl/IVAO_A320/aircraft.cfg", Seen{2, false}},
                          std::pair{"<root>/sim/SimObjects/Airplanes/empty/aircraft.cfg", Seen{2, false}}));
}

// The word "airport" in the folder's own path applies to every subfolder, so top/aircraft.cfg is
// skipped although its sections are valid. The file at the top is still read, but it has no
// livery, and the scan ends in error 53.
TEST_F(RecordingScan, AFolderWhosePathSaysAirportIsScannedAtItsTopOnly) {
    aircraft("my_airports/top", {"model/", "texture.KLM/", "B738.air"});
    write("my_airports/aircraft.cfg", "[General]\natc_model=B738\n");
    write("my_airports/top/aircraft.cfg", defaultB738);
    settings::lfolder[0].value = (folder.path() / "my_airports").string();
    EXPECT_EQ(testing_support::userErrorText([] { gf_scanLiveries(); }), "53: no liveries found");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.contains("<root>/my_airports/aircraft.cfg"));
}

// Titles are unique over the whole run, not per folder. The second pass reads the same files,
// finds all four titles taken and adds nothing, so the total stays at four.
TEST_F(LiveriesScan, TheSameFolderTwiceFindsEveryTitleTaken) {
    layOutTwoFolders();
    settings::lfolder[1].value = settings::lfolder[0].value.load();
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    const std::string log = rooted(folder.logBody());
    EXPECT_THAT(log, HasSubstr("4 liveries found in <root>/lib/AIG/SimObjects/Airplanes\n"
                               "No liveries found in <root>/lib/AIG/SimObjects/Airplanes\n4 in total\n"));
    EXPECT_THAT(testing_support::readFile(gf_liveryReportPaths().incompleteSections),
                HasSubstr("[FLTSIM.0] title 'AIG Lufthansa A320' already exists\n"));
}

// A setting that names an existing file is logged and skipped, and the scan goes on, whereas a
// path that does not exist ends it with an error. The new livery has a title of its own, so it is
// not refused as a duplicate.
TEST_F(LiveriesScan, AFolderWithOneLiveryHasNoPluralAndAFileIsNoFolder) {
    layOutTwoFolders();
    aircraft("one/a", {"model/", "Texture.dlh/", "A320.air"});
    write("one/a/sim.cfg",
          "[fltsim.0]\ntitle=One DLH\nsim=A320\ntexture=DLH\natc_parking_codes=DLH\n"
          "[General]\natc_model=A320\n");
    write("plain.txt", "x");
    settings::lfolder[1].value = (folder.path() / "one").string();
    settings::lfolder[2].value = (folder.path() / "plain.txt").string();
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    const std::string log = rooted(folder.logBody());
    EXPECT_THAT(log, HasSubstr("1 liverie found in <root>/one\n<root>/plain.txt is not a folder name, skipped!\n"));
}

// The scan gives up on a result after 50 ms here but must not return while the task still runs,
// since the task uses shared lists and, in this test, the local gate.
TEST_F(LiveriesScan, ATaskThatComesTooLateLosesItsLiveriesButTheScanWaitsForIt) {
    layOutTwoFolders();
    settings::lfolder[1].value = std::string();
    testing_support::Gate gate;
    gf_setLiveryScanSeams(LiveryScanSeams{.resultWait = std::chrono::milliseconds(50),
                                          .taskBody = [&gate](std::uint16_t index, const fs::path& file, bool) {
                                              // Only the A320 file is held back, so exactly one
                                              // task is late and the others deliver normally.
                                              if (file.filename() != "SIM.cfg")
                                                  return gf_searchLiveriesinFile(index, file);
                                              gate.wait();
                                              // Written after the scan stopped waiting for the
                                              // result; it still reaches the report because
                                              // reports are saved once the last task has ended.
                                              gf_addIncompleteSection("late line");
                                              return gf_searchLiveriesinFile(index, file);
                                          }});
    std::atomic<bool> done{false};
    // The scan blocks until the gate opens, so it needs its own thread while the test watches the
    // log.
    std::thread scan([&] {
        EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
        done = true;
    });
    const fs::path log = folder.path() / "log" / "Log.txt";
    // EXPECT and not ASSERT: an early return would skip the gate and the join, and destroying a
    // thread that is still joinable ends the program.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            return testing_support::readFile(log).find("Waiting for 1 scan task that did not finish in time") !=
                   std::string::npos;
        },
        std::chrono::seconds(20)));
    EXPECT_FALSE(done.load());
    gate.open();
    scan.join();
    EXPECT_EQ(RunningScanTasks.load(), 0);
    EXPECT_THAT(testing_support::readFile(gf_liveryReportPaths().incompleteSections), HasSubstr("late line\n"));
    EXPECT_THAT(writtenTitles(), Not(testing::Contains("AIG Lufthansa A320")));
    EXPECT_THAT(folder.logBody(),
                HasSubstr("==> liveries search aborted, futs outer, Future wait timed out after 10 seconds"));
}

// The first start throws as if the system had no threads left. The running count must come back to
// zero for that task too, or the scan would wait for something that never began.
TEST_F(LiveriesScan, ATaskThatCannotStartIsLoggedAndTheScanGoesOn) {
    layOutTwoFolders();
    std::atomic<int> starts{0};
    gf_setScanThreadStarter([&starts](std::function<void()> run) {
        if (starts++ == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        std::thread(std::move(run)).detach();
    });
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    EXPECT_EQ(RunningScanTasks.load(), 0);
    EXPECT_THAT(folder.logBody(), HasSubstr("aborted, cause: "));
}

// A folder with a file in it stands where the XML should go, so it can be neither overwritten nor
// removed like a plain file. The setting stays on because the request has not been fulfilled.
TEST_F(LiveriesScan, AResultThatCannotBeSavedKeepsTheScanAsked) {
    layOutTwoFolders();
    write(gf_liveryReportPaths().liveriesScanned / "blocking", "x");  // a folder in the file's place
    EXPECT_EQ(gf_scanLiveries(), LiveryScanOutcome::saveFailed);
    EXPECT_TRUE(settings::SCAN_LIVERIES.value);
    EXPECT_THAT(folder.logBody(), HasSubstr("==> Failed to write file output/LiveriesScanned.xml\n"));
}

}  // namespace
