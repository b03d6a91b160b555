// The start-up worker's steps: the program-folder check, the working folders, the first run's
// version check and reference data that a restart skips, RealTraffic's detection, and the
// outermost handler that ends a run as "SYSTEM ERROR".
#include "app/startup_worker.h"

#include "aircraftdata/airport_table.h"
#include "aircraftdata/dbase.h"
#include "airportparking/stock_airports.h"
#include "app/run_closing.h"
#include "foundation/explorer.h"
#include "foundation/folders.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/window_messages.h"
#include "update_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_testing::ProgramFolderTest;
using app_testing::UpdateTest;
using app_testing::VirtualClock;
using ::testing::Contains;
using ::testing::ElementsAre;

// A program folder with the demo data files and a simulator folder the settings name.
class StartupTest : public UpdateTest {
protected:
    // The flags and tables reset here are process-wide and outlive a test, so each test clears
    // them before it runs. The settings file then names program version 12.2.0 and a simulator
    // folder that exists.
    StartupTest() {
        referenceDataRead.store(false);
        isRestart.store(false);
        gf_resetDbase();
        gf_resetAirportTable();
        app_testing::copyDemoDataFiles(program_ / "input");
        fs::create_directories(program_ / "sim" / "Scenery");
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a test can read it.
        std::ofstream(gf_parametersPath(), std::ios::binary)
            << "<root><parameters><parameter name=\"PROGRAM_VERSION\" value=\"12.2.0\"/>"
            << "<parameter name=\"SIM_INSTALL_PATH\" value=\"" << (program_ / "sim").string()
            << "\"/></parameters></root>";
    }
    // Clears the same state on the way out, because a table left loaded would let a later test
    // pass without reading its files.
    ~StartupTest() override {
        referenceDataRead.store(false);
        isRestart.store(false);
        gf_resetDbase();
        gf_resetAirportTable();
    }
};

// No route is set on the site, so versions.json answers 404. The first call still returns true,
// which shows that an unanswered version check does not stop a run.
TEST_F(StartupTest, TheFirstRunChecksVersionsAndReadsTheDataARestartDoesNeither) {
    ASSERT_TRUE(gf_readInitialData());
    EXPECT_THAT(site_.requested(), ElementsAre("versions.json"));
    EXPECT_TRUE(referenceDataRead.load());
    EXPECT_TRUE(gf_airportTable().done);

    // Read again, the files would be missed: a restart must not look for them.
    for (const char* name : {"dbase.enc", "airports.enc", "AIG-regcodes.enc"}) fs::remove(program_ / "input" / name);
    isRestart.store(true);
    EXPECT_TRUE(gf_readInitialData());
    // The site's list grows over the whole test, so still holding one entry proves that the second
    // call sent no request.
    EXPECT_THAT(site_.requested(), ElementsAre("versions.json"));
}

TEST_F(StartupTest, ADamagedDataFileFailsTheFirstRun) {
    // Opening the stream truncates the demo copy, leaving nine bytes of plain text in place of the
    // encrypted data.
    std::ofstream(program_ / "input" / "dbase.enc", std::ios::binary) << "no stream";
    // The failure leaves as an exception and not as a false return, since false is how a finished
    // production run stops.
    EXPECT_THROW(gf_readInitialData(), std::runtime_error);
}

// Detection runs on both calls, unlike the data reading: the second call is a restart and still
// has to notice the new file.
TEST_F(StartupTest, RealTrafficIsDetectedByItsProgramFileAndSaidSo) {
    EXPECT_TRUE(gf_readInitialData());
    EXPECT_FALSE(realTrafficOnThisPc.load());
    EXPECT_EQ(gf_messageLineCopy().notice, "RealTraffic not detected at this PC");

    // The content is just three letters, so detection cannot depend on a valid archive.
    folder_.write(gf_appDataPath() / "InsideSystems" / "RealTraffic.jar", "jar");
    isRestart.store(true);
    EXPECT_TRUE(gf_readInitialData());
    EXPECT_TRUE(realTrafficOnThisPc.load());
    EXPECT_THAT(logLines(), Contains("RealTraffic detected at this PC"));
}

// False tells the caller not to go on, although nothing failed: the data is read, the exit code
// stays 0 and the closing flag is set.
TEST_F(StartupTest, ProductionModeEndsTheRunOnceEverythingIsRead) {
    productionMode.store(true);
    EXPECT_FALSE(gf_readInitialData());
    EXPECT_TRUE(referenceDataRead.load());
    EXPECT_EQ(programExitCode.load(), 0);
    EXPECT_TRUE(programClosing.load());
    EXPECT_THAT(logLines(), Contains("production"));
}

class WorkingFoldersTest : public ProgramFolderTest {};

TEST_F(WorkingFoldersTest, AreMadeWhenMissingAndTheObjectIdListGoes) {
    // Writing the old list first means output/info already exists, so the call must also accept a
    // folder that is there.
    folder_.write(program_ / "output/info/ObjectIdList.txt", "old ids");
    gf_createWorkingFolders();
    for (const char* folder :
         {"output/info", "output/errors", "airports/learned/stock", "airports/learned/simaddon",
          "airports/learned/thirdparty", "airports/my_ORBX", "airports/my_thirdparty", "input/my_regcodes"})
        EXPECT_TRUE(fs::is_directory(program_ / folder)) << folder;
    EXPECT_FALSE(fs::exists(program_ / "output/info/ObjectIdList.txt"));
}

TEST_F(WorkingFoldersTest, AFileInAFoldersPlaceRaisesItsError) {
    // A plain file under this name blocks every folder below airports, and the error must reach
    // the caller.
    folder_.write(program_ / "airports", "not a folder");
    EXPECT_THROW(gf_createWorkingFolders(), fs::filesystem_error);
}

TEST_F(WorkingFoldersTest, AMissingStockAirportsFolderIsOnlyANotice) {
    settings::SIM_INSTALL_PATH.value.store((program_ / "nosim").string());
    gf_checkStockAirportsPath();
    EXPECT_EQ(gf_messageLineCopy().notice,
              "Stock airports path does not exist: " + (program_ / "nosim/Scenery").string());

    fs::create_directories(program_ / "sim" / "scenery");  // Windows names ignore case
    settings::SIM_INSTALL_PATH.value.store((program_ / "sim").string());
    // Without this the notice from the first half would still stand and the last expectation would
    // fail.
    gf_clearNotice();
    gf_checkStockAirportsPath();
    // The returned path carries the spelling found on disk, lower-case here, which matters where
    // file names are case-sensitive.
    EXPECT_EQ(gf_stockAirportsPath(), program_ / "sim" / "scenery");
    EXPECT_EQ(gf_messageLineCopy().notice, "");
}

TEST_F(WorkingFoldersTest, WithoutDocsTheRunEndsAsASystemErrorThatWaitsForTheWindowToClose) {
    fs::remove(program_ / "docs");
    VirtualClock time;
    // Time is virtual, so the wait costs nothing real. The third sleep sets the closing flag,
    // which is what lets the wait end and the call below return.
    time.onSleep = [](VirtualClock& clock) {
        if (clock.sleeps == 3) programClosing.store(true);  // the user closes the window
    };

    gf_startUpTRWK(time.clock());

    EXPECT_EQ(gf_messageLineCopy().error, "41: Tarnwick_P3D must be run from the Tarnwick_P3D folder!");
    EXPECT_THAT(logLines(), Contains("Exiting: SYSTEM ERROR"));
    EXPECT_THAT(logLines(), Contains("User closed Tarnwick_P3D"));
    EXPECT_THAT(postedIds(), Contains(WM_APP_END_PROGRAM));
}

// No sleep hook plays the user here, so the run has to finish by itself. The exit code 1 sets it
// apart from a production run that read everything, which ends with 0.
TEST_F(WorkingFoldersTest, AFailedProductionRunEndsWithExitCodeOneWithoutWaiting) {
    fs::remove(program_ / "docs");
    productionMode.store(true);
    VirtualClock time;
    time.sleepLimit = 10;  // the closing's 500 ms only; any wait for the user would exceed it

    gf_startUpTRWK(time.clock());

    EXPECT_EQ(programExitCode.load(), 1);
    EXPECT_THAT(postedIds(), Contains(WM_APP_END_PROGRAM));
}

}  // namespace
