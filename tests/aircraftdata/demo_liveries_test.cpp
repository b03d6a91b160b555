// The demo simulator's livery folders scanned with the demo reference data: the file and the
// reports the demo starts from.
#include "aircraftdata/data_file_decrypt.h"
#include "aircraftdata/dbase_reader.h"
#include "aircraftdata/liveries_scan.h"
#include "livery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace {

using ::testing::HasSubstr;

// Runs one whole scan over the demo simulator's two livery folders and compares the output with
// golden files. SetUp must create the input folder first, because the readable reference XML and
// the encrypted regcodes file are both placed there, and then points the first two folder settings
// at the demo's add-on and own aircraft. The test body makes a single scan call and checks the
// reports, the log and the input folder it leaves behind.
class DemoLiveries : public livery_testing::LiveryTest {
protected:
    void SetUp() override {
        LiveryTest::SetUp();
        dbase_testing::resetDbaseTables();
        fs::create_directories(gf_fixedPaths().input);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so unreadable reference
        // data shows up here and not as a golden file mismatch.
        ASSERT_TRUE(gf_readDbaseFrom(fs::path(TARNWICK_DEMO_INPUT_DIR) / "dbase.enc", gf_dataFilePaths().dbaseXml));
        fs::copy_file(fs::path(TARNWICK_DEMO_INPUT_DIR) / "AIG-regcodes.enc", gf_dataFilePaths().aigRegcodesEnc);
        settings::lfolder[0].value = (sim / "Addons/AIG_AI/SimObjects/Airplanes").string();
        settings::lfolder[1].value = (sim / "SimObjects/Airplanes").string();
    }

    const fs::path sim = fs::path(TARNWICK_DEMO_SIM_DIR).lexically_normal();
};

TEST_F(DemoLiveries, ScanIntoTheGoldenFileAndReports) {
    ASSERT_EQ(gf_scanLiveries(), LiveryScanOutcome::written);
    const LiveryReportPaths& paths = gf_liveryReportPaths();
    livery_testing::gf_expectGoldenFiles("demo",
                                         {{paths.liveriesScanned, "LiveriesScanned.xml"},
                                          {paths.incompleteSections, "IncompleFltsimSections.txt"},
                                          {paths.invalidAirlineCodes, "InvalidAirlineCodes.txt"},
                                          {paths.invalidModelCodes, "InvalidAircraftCodes.txt"},
                                          {paths.invalidCfgFiles, "InvalidAircraftCfgFiles.txt"},
                                          {paths.modelFixes, "Fixes.txt"},
                                          {paths.noFltsimFiles, "AircraftCfgWithNoFltsimSection.txt"}},
                                         sim, "<sim>");
    EXPECT_THAT(folder.logBody(), HasSubstr("    3 don't use titles read\n"));
    // Only the .enc form was copied in, so this fails if the scan leaves a readable copy behind.
    EXPECT_FALSE(fs::exists(gf_fixedPaths().aigRegcodes));
}

}  // namespace
