// The add-on airport scan over a temporary add-on scenery tree: what it writes into "my_ORBX" and
// "my_thirdparty", the scan log, "tblo.zip", the users' own files it leaves alone, its user
// errors and its tasks, which never outnumber their limit nor outlive the scan.
#include "airportparking/addon_airport_scan.h"

#include "aircraftdata/scan_tasks.h"
#include "airportparking/apf_finder.h"
#include "airportparking/bgl_file.h"
#include "bgl_fixture.h"
#include "foundation/folders.h"
#include "foundation/settings_buttons.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/user_error.h"
#include "foundation/zip_archive.h"
#include "platform/shell/recording_message_boxes.h"
#include "platform/ui/recording_window.h"
#include "support/gate.h"
#include "support/user_error_text.h"
#include "support/wait_until.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace bgl_testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds small BGL files in a temporary add-on tree, points the afolder settings at it, runs
// gf_scanAddonAirports and compares what is left in my_ORBX, my_thirdparty, tblo, the scan log and
// the window. Recognised publishers' airports become a .txt link to an archive file, the others a
// generated .xml, and the generated third-party ones are zipped. Several tests scan twice, because
// the second run has to tell its own earlier files from the user's. Settings, counters and the
// stop request are global and shared with the scan, so the fixture sets and resets them. The last
// tests check the stock folder comparison by itself.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
    return names;
}

// Opening and listing return a value only on failure, hence the two EXPECT_FALSE checks. Names are
// sorted, so the tests do not depend on the order in which the files were added.
std::vector<std::string> zipEntries(const fs::path& zip) {
    ZipArchive archive;
    EXPECT_FALSE(archive.open(zip, ZipMode::read).has_value());
    std::vector<ZipEntry> entries;
    EXPECT_FALSE(archive.listEntries(entries).has_value());
    std::vector<std::string> names;
    for (const ZipEntry& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Gives the scan a recorded window with its two controls and a limit of two tasks, so that changes
// to the checkbox, the button and the message boxes can be read back.
class AddonScanTest : public BglTest {
protected:
    AddonScanTest() {
        window.install();
        settings::SCAN_AIRPORTS.window =
            window.addControl(settings::SCAN_AIRPORTS.controlId, ui::ControlKind::checkBox);
        // The box starts ticked and the zip button starts disabled, the opposite of what a
        // successful scan leaves, so a test can see that the scan changed them.
        ui::gf_setCheck(settings::SCAN_AIRPORTS.window, true);
        settings::tbloZipButton.window =
            window.addControl(settings::tbloZipButton.controlId, ui::ControlKind::pushButton);
        ui::gf_enableControl(settings::tbloZipButton.window, false);
        gf_setMaxScanTasks(2);
    }
    // The settings outlive the fixture, but the recorded window does not. Their pointers are
    // cleared here, in the destructor's body, while the window member still exists.
    ~AddonScanTest() override {
        settings::SCAN_AIRPORTS.window = nullptr;
        settings::tbloZipButton.window = nullptr;
        gf_resetScanTasks();
        gf_resetRunControl();
    }

    // The afolder parameters and the log use full paths, while most checks use paths relative to
    // the test folder; this joins the two.
    std::string absolute(const fs::path& relative) const { return (folder_.path() / relative).string(); }

    // Simulator add-ons under "addons/ORBX" (afolder0) and outside publishers' under
    // "addons/Third" (afolder1), with files the scan must pass over.
    void layOutAddons() {
        // EHAM is present in both trees, so it must end up in both output folders, each with a
        // link to its own archive.
        writeBgl("addons/ORBX/EHAM/scenery/EHAM.bgl", bglWithAirports({smallAirport("EHAM")}));
        writeBgl("addons/ORBX/EGLL/EGLL.bgl", bglWithAirports({smallAirport("EGLL")}));
        writeBgl("addons/Third/FlyTampa/Amsterdam/AMS.bgl", bglWithAirports({smallAirport("EHAM")}));
        writeBgl("addons/Third/T2G/EHRD/scenery/EHRD.bgl", bglWithAirports({smallAirport("EHRD")}));
        writeBgl("addons/Third/Nobody/EDDL.bgl", bglWithAirports({smallAirport("EDDL")}));
        // The extension is in capitals and the folder name lacks the space of the archive's name.
        // The airport must be found all the same, and its link must carry the space as "%20".
        writeBgl("addons/Third/JustFlight/EGKK/EGKK.BGL", bglWithAirports({smallAirport("EGKK")}));
        // Never opened: statics, heliports, files of other kinds and BGL files without airports.
        writeBgl("addons/Third/T2G/statics/EGLL_statics.bgl", bglWithAirports({smallAirport("EGLL")}));
        writeBgl("addons/Third/Nobody/EGLL_heliports.bgl", bglWithAirports({smallAirport("EGLL")}));
        writeBgl("addons/Third/Nobody/EGLL.bgl.txt", bglWithAirports({smallAirport("EGLL")}));
        writeBgl("addons/Third/Nobody/objects.bgl", bglFile({Section{0x25, 0, "objects"}}));
        settings::afolder[0].value = absolute("addons/ORBX");
        settings::afolder[1].value = absolute("addons/Third");
    }

    ui::RecordingWindow window;
    shell::RecordingMessageBoxes boxes;
    const ParkingPaths& paths = gf_parkingPaths();
};

// One scan of the whole tree, checked from the written files through to the controls, the saved
// parameter and the log.
TEST_F(AddonScanTest, AnAddonTreeFillsTheFoldersTheScanLogAndTheZip) {
    layOutAddons();
    gf_scanAddonAirports();

    // EGLL has no archive file to link to and is generated, EHAM is linked. In the third-party
    // folder EDDL and EHRD are generated, EGKK and EHAM linked.
    EXPECT_THAT(filesIn(paths.myOrbx), ElementsAre("EGLL.xml", "EHAM.txt"));
    EXPECT_THAT(filesIn(paths.myThirdparty), ElementsAre("EDDL.xml", "EGKK.txt", "EHAM.txt", "EHRD.xml"));
    EXPECT_EQ(testing_support::readFile(paths.myThirdparty / "EHAM.txt"), "archive/thirdparty/FlyTampa/EHAM.xml\n");
    EXPECT_EQ(testing_support::readFile(paths.myOrbx / "EHAM.txt"), "archive/simaddon/EHAM.xml\n");

    const std::string scanLog = testing_support::readFile(paths.airportsScanLog);
    EXPECT_THAT(scanLog, HasSubstr("\n\n\n+++++++++++++++++ Scanning for addon  airports in:\n" +
                                   absolute("addons/ORBX") + "\n\n"));
    EXPECT_THAT(scanLog, HasSubstr("simaddon airport EHAM linked to archive/simaddon/EHAM.xml\n\n"));
    EXPECT_THAT(scanLog, HasSubstr("thirdparty airport EGKK linked to archive/thirdparty/Just%20Flight/EGKK.xml\n"));
    EXPECT_THAT(scanLog, HasSubstr("Generated EHRD.xml: 5 positions, of which 2 helipads\n"));
    EXPECT_THAT(scanLog, Not(HasSubstr("EGLL_")));
    // The collected lines are handed over to the file, so none may be left to turn up in the log
    // of a later scan.
    EXPECT_TRUE(gf_scanLogLines().empty());

    // The loose copies are gone once they are in the zip. EGLL.xml is not in it, although it was
    // generated, because it belongs to the simulator add-ons.
    EXPECT_THAT(filesIn("tblo"), ElementsAre("tblo.zip"));
    EXPECT_THAT(zipEntries("tblo/tblo.zip"), ElementsAre("EDDL.xml", "EHRD.xml"));
    EXPECT_EQ(ZippedCount.load(), 2);
    EXPECT_EQ(mainWindow.zippedAirportCount.load(), 2);
    EXPECT_TRUE(window.state(settings::tbloZipButton.controlId)->enabled);
    // Counts links and generated files together: two .txt and two .xml.
    EXPECT_EQ(ThirdPartyFileCount.load(), 4);
    EXPECT_EQ(mainWindow.thirdPartyFileCount.load(), 4);

    // A scan is a one-time request: the setting, its checkbox and the saved parameter are all
    // switched off, or the next start would scan again.
    EXPECT_FALSE(settings::SCAN_AIRPORTS.value);
    EXPECT_FALSE(window.state(settings::SCAN_AIRPORTS.controlId)->checked);
    EXPECT_THAT(testing_support::readFile(gf_parametersPath()), HasSubstr("\"SCAN_AIRPORTS\" value=\"false\""));
    EXPECT_EQ(RunningScanTasks.load(), 0);

    const std::string log = folder_.logBody();
    EXPECT_THAT(log, HasSubstr("\n++++++++++++++++++++++++ airports scan manual  starts +++++++++++++++++++++++++++++\n"
                               "From parameter afolder0: " +
                               absolute("addons/ORBX") + "\nFrom parameter afolder1: " + absolute("addons/Third") +
                               "\nThe scan will search 2 folders\n"));
    EXPECT_THAT(log, HasSubstr("output/info/AirportsScanLog.txt written\n"));
    EXPECT_THAT(log, HasSubstr("[zip] Added 2 files, ok_close=true, exists=true, size="));
    EXPECT_THAT(log, HasSubstr("\n! Mail " + absolute("tblo/tblo.zip") + " to airports@tarnwick.example\n\n"));
    EXPECT_THAT(log, HasSubstr("-------------------------- airports scan ends    ----------------------------\n\n"));
    // Failures are logged with this prefix, so its absence stands for a run without them.
    EXPECT_THAT(log, Not(HasSubstr("==> ")));
}

// Two scans with user changes before and between them. A file counts as the scan's own only if the
// scan wrote it and it has not been changed since; anything else must be left as it is.
TEST_F(AddonScanTest, ALaterScanRemovesOnlyWhatTheScanWrote) {
    write(paths.myThirdparty / "EHRD.xml", "mine, from a forum\n");
    layOutAddons();
    gf_scanAddonAirports();
    // The user's file where the scan would write stays, and is no generated file for the zip.
    EXPECT_EQ(testing_support::readFile(paths.myThirdparty / "EHRD.xml"), "mine, from a forum\n");
    EXPECT_THAT(testing_support::readFile(paths.airportsScanLog),
                HasSubstr("===> airports/my_thirdparty/EHRD.xml kept: it is not a file the scan wrote\n"));
    EXPECT_THAT(zipEntries("tblo/tblo.zip"), ElementsAre("EDDL.xml"));

    // Four kinds of user change: a new airport, a link beside a generated file, an edited
    // generated file and an edited link.
    write(paths.myThirdparty / "LFPG.xml", "my own LFPG\n");
    write(paths.myOrbx / "EGLL.txt", "archive/simaddon/EGLL.xml\n");
    write(paths.myThirdparty / "EDDL.xml", "EDDL as I edited it\n");
    write(paths.myThirdparty / "EGKK.txt", "archive/thirdparty/Mine/EGKK.xml\n");
    // Without their sources EGLL and EDDL are not found again, so the second scan would have to
    // remove their files if they are still its own.
    fs::remove("addons/ORBX/EGLL/EGLL.bgl");
    fs::remove("addons/Third/Nobody/EDDL.bgl");
    // The first scan switched the setting off, so it is turned on again for the second.
    settings::SCAN_AIRPORTS.value = true;
    gf_scanAddonAirports();

    // EGLL.xml was still as the scan wrote it and is removed, while the user's EGLL.txt next to it
    // stays.
    EXPECT_THAT(filesIn(paths.myOrbx), ElementsAre("EGLL.txt", "EHAM.txt"));
    EXPECT_THAT(filesIn(paths.myThirdparty), ElementsAre("EDDL.xml", "EGKK.txt", "EHAM.txt", "EHRD.xml", "LFPG.xml"));
    EXPECT_EQ(testing_support::readFile(paths.myThirdparty / "EDDL.xml"), "EDDL as I edited it\n");
    // Found again, but changed since the last scan wrote it: the user's now, not replaced.
    EXPECT_EQ(testing_support::readFile(paths.myThirdparty / "EGKK.txt"), "archive/thirdparty/Mine/EGKK.xml\n");
    EXPECT_THAT(testing_support::readFile(paths.airportsScanLog),
                HasSubstr("===> airports/my_thirdparty/EGKK.txt kept: it is not a file the scan wrote\n"));
    EXPECT_THAT(folder_.logBody(), HasSubstr("airports/my_thirdparty/EDDL.xml was changed after the scan wrote it: "
                                             "kept as a file of your own\n"));
    // Nothing of the scan's own is left for the zip: "tblo" goes.
    EXPECT_FALSE(fs::exists("tblo"));
    EXPECT_EQ(ZippedCount.load(), 0);
}

// A file whose content would come out the same is not written again, which shows in its unchanged
// time; one whose source has changed is replaced.
TEST_F(AddonScanTest, ARescanLeavesFilesThatWouldNotChangeAndRewritesTheOthers) {
    layOutAddons();
    gf_scanAddonAirports();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    // Set two days back, so that a rewrite cannot be missed through a coarse file clock. EDDL.xml
    // is still replaced below, so a changed time alone does not make a file the user's.
    for (const char* file : {"EHRD.xml", "EDDL.xml", "EHAM.txt"}) fs::last_write_time(paths.myThirdparty / file, old);
    AirportRecord grown = smallAirport("EDDL");
    grown.spots.push_back(spotAt(10, 9, 300));
    writeBgl("addons/Third/Nobody/EDDL.bgl", bglWithAirports({grown}));
    settings::SCAN_AIRPORTS.value = true;
    gf_scanAddonAirports();
    EXPECT_EQ(fs::last_write_time(paths.myThirdparty / "EHRD.xml"), old);
    EXPECT_EQ(fs::last_write_time(paths.myThirdparty / "EHAM.txt"), old);
    EXPECT_NE(fs::last_write_time(paths.myThirdparty / "EDDL.xml"), old);
    // Five positions from the small airport and the one added here.
    EXPECT_EQ(standsOf(paths.myThirdparty / "EDDL.xml").size(), 6u);
    // EHRD.xml was not rewritten, but it is still a generated file and belongs in the new zip.
    EXPECT_THAT(zipEntries("tblo/tblo.zip"), ElementsAre("EDDL.xml", "EHRD.xml"));
}

// The list of written files decides what gets deleted, so an entry that leads outside the two
// folders or cannot be read must delete nothing.
TEST_F(AddonScanTest, TheRecordOnlyEverNamesFilesInTheTwoFolders) {
    write("airports/learned/stock/EHAM.xml", "learned");
    write("airports/my_park_airports.txt", "EHAM");
    write(paths.myThirdparty / "EHRD.xml", "mine");
    const std::string same = testing_support::readFile(paths.myThirdparty / "EHRD.xml");
    // The entries try another folder, a step back at the start, a step back in the middle, an
    // empty file name, a backslash as separator and a word where a number belongs.
    write(paths.scanWrittenFiles,
          "learned/EHAM.xml 7 0\n../airports/my_park_airports.txt 4 0\nmy_thirdparty/../my_park_airports.txt 4 0\n"
          "my_thirdparty/ 0 0\nmy_thirdparty\\EHRD.xml 4 0\nmy_thirdparty/EHRD.xml four 0\n");
    // Calls the two opening steps directly, without a scan, so that no later step can write any of
    // these files anew.
    gf_beginScanFiles();
    gf_removeFilesOfLastScan();
    EXPECT_TRUE(fs::exists("airports/learned/stock/EHAM.xml"));
    EXPECT_TRUE(fs::exists("airports/my_park_airports.txt"));
    EXPECT_EQ(testing_support::readFile(paths.myThirdparty / "EHRD.xml"), same);
}

// The folders are checked before anything is removed. A user who has not set one gets the error
// and keeps the links, the generated files and the last zip.
TEST_F(AddonScanTest, NoFolderSetShowsWhereToSetThemAndTouchesNothing) {
    write(paths.myOrbx / "EHAM.txt", "archive/simaddon/EHAM.xml\n");
    write(paths.myThirdparty / "EHRD.xml", "kept");
    write("tblo/tblo.zip", "the last zip, not mailed yet");
    EXPECT_EQ(testing_support::userErrorText([] { gf_scanAddonAirports(); }),
              "49: Exit Tarnwick_P3D first!   Then set one or more afolder parameters to your add-on airports, see "
              "Manual 6.2");
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(fs::exists(paths.myOrbx / "EHAM.txt"));
    EXPECT_TRUE(fs::exists(paths.myThirdparty / "EHRD.xml"));
    EXPECT_TRUE(fs::exists("tblo/tblo.zip"));
    // The request was not carried out, so it remains set.
    EXPECT_TRUE(settings::SCAN_AIRPORTS.value);
}

// The first scan leaves files that a second one would normally clear away. A refused folder must
// end that second scan before the clearing starts.
TEST_F(AddonScanTest, AFolderInTheStockAirportsIsRefusedBeforeAnythingIsRemoved) {
    layOutAddons();
    gf_scanAddonAirports();
    const std::set<std::string> before = filesIn(paths.myThirdparty);
    fs::create_directories("sim/Scenery/World");
    gf_setStockAirportsPath(folder_.path() / "sim" / "Scenery");
    // The refused folder is the fourth parameter, so the check has to go beyond the first ones,
    // and the message must name afolder3.
    settings::afolder[3].value = absolute("sim/scenery/World");  // another case, as Windows takes it
    settings::SCAN_AIRPORTS.value = true;
    EXPECT_EQ(testing_support::userErrorText([] { gf_scanAddonAirports(); }),
              "42: parameter afolder3 points to stock airports instead of add-on airports!");
    EXPECT_EQ(filesIn(paths.myThirdparty), before);
    EXPECT_EQ(zipEntries("tblo/tblo.zip").size(), 2u);
}

// The same airport is found under a recognised publisher and under an unknown one. The link wins,
// whichever file is processed first, and the generated version must not remain or be mailed.
TEST_F(AddonScanTest, ALinkedAirportIsNeitherKeptAsGeneratedNorZipped) {
    writeBgl("addons/Third/FlyTampa/EHAM.bgl", bglWithAirports({smallAirport("EHAM")}));
    writeBgl("addons/Third/Nobody/EHAM.bgl", bglWithAirports({smallAirport("EHAM")}));
    settings::afolder[0].value = absolute("addons/Third");
    gf_scanAddonAirports();
    EXPECT_THAT(filesIn(paths.myThirdparty), ElementsAre("EHAM.txt"));
    // With nothing generated there is nothing to zip, and the folder is not left behind empty.
    EXPECT_FALSE(fs::exists("tblo"));
    EXPECT_EQ(ZippedCount.load(), 0);
    EXPECT_THAT(folder_.logBody(),
                HasSubstr("All your simaddon and third party airports are recognised, no off line learning needed.\n"));
}

// A folder that is not empty takes the zip's place, so the archive cannot be created there.
TEST_F(AddonScanTest, AFailedZipIsReportedAndKeepsTheAirportsInTblo) {
    layOutAddons();
    write("tblo/tblo.zip/in the way", "x");  // a folder where the zip should go
    gf_scanAddonAirports();
    // Unlike after a good zip, the loose files stay, so the generated airports are still at hand.
    EXPECT_THAT(filesIn("tblo"), ElementsAre("EDDL.xml", "EHRD.xml", "tblo.zip"));
    EXPECT_FALSE(fs::is_regular_file("tblo/tblo.zip"));
    // Both counters stay at zero and the button stays disabled, because there is no zip to mail.
    EXPECT_EQ(ZippedCount.load(), 0);
    EXPECT_EQ(mainWindow.zippedAirportCount.load(), 0);
    EXPECT_FALSE(window.state(settings::tbloZipButton.controlId)->enabled);
    const std::string log = folder_.logBody();
    EXPECT_THAT(log, HasSubstr("==> Zippen TBLO folder failed\n"));
    EXPECT_THAT(log, Not(HasSubstr("! Mail")));
}

// Combines a good folder with a missing one and a plain file. The bad two are skipped with a line
// in the log and do not end the scan.
TEST_F(AddonScanTest, OnlySimulatorAddonsFoundIsAWarningAndNoZip) {
    writeBgl("addons/ORBX/EHAM.bgl", bglWithAirports({smallAirport("EHAM")}));
    writeBgl("addons/ORBX/EGLL.bgl", bglWithAirports({smallAirport("EGLL")}));
    write("addons/a file", "x");
    settings::afolder[0].value = absolute("addons/ORBX");
    settings::afolder[1].value = absolute("addons/missing");
    settings::afolder[2].value = absolute("addons/a file");
    gf_scanAddonAirports();
    EXPECT_THAT(filesIn(paths.myOrbx), ElementsAre("EGLL.xml", "EHAM.txt"));
    // EGLL.xml was generated, but for a simulator add-on, which does not go into the zip.
    EXPECT_FALSE(fs::exists("tblo"));
    EXPECT_FALSE(settings::SCAN_AIRPORTS.value);
    const std::string log = folder_.logBody();
    EXPECT_THAT(log, HasSubstr(absolute("addons/missing") + " does not exist, skipped!\n"));
    EXPECT_THAT(log, HasSubstr(absolute("addons/a file") + " is not a folder name, skipped!\n"));
    // Airports were found, yet the warning still comes: it goes by the third-party ones, of which
    // there are none.
    EXPECT_THAT(log, HasSubstr("Warning: Scan has not found any add-on airports\n"));
    EXPECT_EQ(gf_messageLineCopy().notice, "Warning: Scan has not found any add-on airports");
}

// The stop is requested before the scan begins, so no add-on file is processed, but the closing
// steps still run: the scan log is written and the setting is switched off.
TEST_F(AddonScanTest, AStopEndsTheWalkButTheScanStillReports) {
    layOutAddons();
    gf_requestStop(exit_reason::userClosedSim, 0);
    gf_scanAddonAirports();
    EXPECT_TRUE(filesIn(paths.myThirdparty).empty());
    EXPECT_TRUE(fs::exists(paths.airportsScanLog));
    EXPECT_FALSE(settings::SCAN_AIRPORTS.value);
}

// Five files and a limit of two: the walker waits for a slot, so two tasks run and the third is not
// started while they hold theirs.
TEST_F(AddonScanTest, NeverMoreTasksRunThanTheLimit) {
    for (const char* icao : {"EHRD", "EHAM", "EGLL", "EGKK", "EDDL"})
        writeBgl(fs::path("addons/Nobody") / (std::string(icao) + ".bgl"), bglWithAirports({smallAirport(icao)}));
    settings::afolder[0].value = absolute("addons/Nobody");
    // Guards the three counters below, which the tasks change from their own threads.
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0, started = 0, most = 0;
    testing_support::Gate gate;
    // The replacement body counts itself in, waits at the gate and then does the normal work, so
    // the files are still produced.
    gf_setAirportScanSeams(AirportScanSeams{.taskBody = [&](const fs::path& file) {
        {
            std::lock_guard lock(mutex);
            ++started;
            most = std::max(most, ++running);
        }
        changed.notify_all();
        gate.wait();
        gf_processBGLfile(file);
        std::lock_guard lock(mutex);
        --running;
    }});
    // The scan does not return while its tasks are held, so it needs a thread of its own.
    std::thread scan([] { gf_scanAddonAirports(); });
    {
        std::unique_lock lock(mutex);
        // Waits for the state to be reached instead of sleeping; the 20 seconds only bound a run
        // that goes wrong.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return running == 2; }));
        // With both slots taken, the third of the five files must not have been started.
        EXPECT_EQ(started, 2);
        EXPECT_EQ(RunningScanTasks.load(), 2);
    }
    // Comes after the block that holds the lock, since each task needs the mutex once more to
    // count itself out before the scan can end.
    gate.open();
    scan.join();
    EXPECT_EQ(started, 5);
    EXPECT_EQ(most, 2);
    EXPECT_EQ(RunningScanTasks.load(), 0);
    EXPECT_EQ(filesIn(paths.myThirdparty).size(), 5u);
}

// A task that outlasts the wait for its result is reported as timed out, but the scan still waits
// for it to end. Otherwise its lines and its airport would come too late for the log and the zip.
TEST_F(AddonScanTest, ATaskThatComesTooLateIsWaitedForBeforeTheScanLogIsWritten) {
    writeBgl("addons/Nobody/EHRD.bgl", bglWithAirports({smallAirport("EHRD")}));
    settings::afolder[0].value = absolute("addons/Nobody");
    testing_support::Gate gate;
    gf_setAirportScanSeams(
        AirportScanSeams{.resultWait = std::chrono::milliseconds(50), .taskBody = [&gate](const fs::path& file) {
                             gate.wait();
                             gf_processBGLfile(file);
                         }});
    std::atomic<bool> done{false};
    std::thread scan([&] {
        gf_scanAddonAirports();
        done = true;
    });
    // The log line is the sign that the scan has given up on the result and is now waiting for the
    // task itself.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            return testing_support::readFile(folder_.path() / "log" / "Log.txt")
                       .find("Waiting for 1 scan task that did not finish in time") != std::string::npos;
        },
        std::chrono::seconds(20)));
    // Still closed at this point, the gate holds the task, so the scan cannot have returned.
    EXPECT_FALSE(done.load());
    gate.open();
    scan.join();
    const std::string scanLog = testing_support::readFile(paths.airportsScanLog);
    // The text says 10 seconds whatever wait was set; here it was 50 milliseconds.
    EXPECT_THAT(scanLog, HasSubstr("aborted, futs outer error: Future wait timed out after 10 seconds\n"));
    // The late task's work is still used in full: its line is in the scan log and its airport in
    // the zip.
    EXPECT_THAT(scanLog, HasSubstr("Generated EHRD.xml"));
    EXPECT_THAT(zipEntries("tblo/tblo.zip"), ElementsAre("EHRD.xml"));
}

// One unreadable file costs just its own airport. EDDL gets no file and a line in the scan log,
// and EHRD beside it is generated as usual.
TEST_F(AddonScanTest, AFailedTaskGoesToTheScanLogAndTheScanGoesOn) {
    writeBgl("addons/Nobody/EHRD.bgl", bglWithAirports({smallAirport("EHRD")}));
    AirportRecord broken = smallAirport("EDDL");
    // The regular parking list is left out and a hand-made one put in its place, which makes the
    // reader fail while it reads the file.
    broken.withParking = false;
    broken.extraSubrecords = taxiwayParkingSubrecord(broken.spots, false, 500);
    writeBgl("addons/Nobody/EDDL.bgl", bglWithAirports({broken}));
    settings::afolder[0].value = absolute("addons/Nobody");
    gf_scanAddonAirports();
    EXPECT_THAT(filesIn(paths.myThirdparty), ElementsAre("EHRD.xml"));
    EXPECT_THAT(
        testing_support::readFile(paths.airportsScanLog),
        HasSubstr("===>  airports search in " + absolute("addons/Nobody") + " aborted, futs outer error: BGL word"));
}

// The count is kept twice, once for the scan and once for the window. Both must go to zero, and
// the controls have to be redrawn, or the old number would stay visible.
TEST_F(AddonScanTest, TheRunsClosingClearsTheZippedCount) {
    ZippedCount.store(3);
    mainWindow.zippedAirportCount.store(3);
    gf_clearZippedAirportsCount();
    EXPECT_EQ(ZippedCount.load(), 0);
    EXPECT_EQ(mainWindow.zippedAirportCount.load(), 0);
    EXPECT_THAT(window.invalidations(), ::testing::Contains(ui::Invalidation{controlsBand, false}));
}

// --- the stock airports folder --------------------------------------------------------------------

struct StockCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters
    // and digits.
    const char* label;
    const char* path;  // below the test folder
    // The expected answer when the stock folder is "P3D/Scenery" below the test folder.
    bool inside;
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// StockCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const StockCase& c, std::ostream* os) { *os << c.label; }

// Adds the parameter to the BGL fixture, so each case gets its own temporary folder to build its
// paths from.
class StockFolderTest : public BglTest, public ::testing::WithParamInterface<StockCase> {};

// Sets the stock folder and asks about one path for each case. The folders are not created here,
// so the answer has to come from the paths themselves.
TEST_P(StockFolderTest, PathsAreComparedPartByPartByWindowsRules) {
    gf_setStockAirportsPath(folder_.path() / "P3D" / "Scenery");
    EXPECT_EQ(gf_isInSimFolder(folder_.path() / GetParam().path), GetParam().inside);
}

// The sibling case is why whole parts are compared: "SceneryAddons" begins with "Scenery", so a
// comparison of plain text would take it for a folder inside. Letter case, a trailing dot,
// backslashes and steps back must not hide a path that does lie inside.
INSTANTIATE_TEST_SUITE_P(Cases, StockFolderTest,
                         ::testing::Values(StockCase{"Itself", "P3D/Scenery", true},
                                           StockCase{"Below", "P3D/Scenery/World/scenery", true},
                                           StockCase{"OtherCase", "p3d/SCENERY/World", true},
                                           StockCase{"TrailingDot", "P3D/Scenery./World", true},
                                           StockCase{"Backslashes", "P3D\\Scenery\\World", true},
                                           StockCase{"StepsBack", "P3D/Addons/../Scenery/x", true},
                                           StockCase{"SiblingWithTheSameStart", "P3D/SceneryAddons", false},
                                           StockCase{"Parent", "P3D", false},
                                           StockCase{"Elsewhere", "Addons/Scenery", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// With no stock folder set the answer is false, so an unset path does not make the scan refuse an
// add-on folder.
TEST_F(BglTest, NoStockFolderHoldsNothing) { EXPECT_FALSE(gf_isInSimFolder(folder_.path() / "Scenery")); }

}  // namespace
