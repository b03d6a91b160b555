// The demo parking data in data/: Schiphol's archived file fetched from the demo download site
// with its learned week, and Rotterdam's generated file, read as the program reads them.
#include "aircraftdata/dbase_reader.h"
#include "airportparking/apf_finder.h"
#include "airportparking/park_file_reader.h"
#include "download_site.h"
#include "parking_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::HasSubstr;
using ::testing::Not;
using namespace parking_testing;

namespace {

const fs::path demoData = TARNWICK_DEMO_DATA_DIR;

class DemoParkingDataTest : public ParkingTest {
protected:
    // Loads the reference data and the airports that the finder and reader work with. The demo
    // files are copied into the test's working folder, so what the program writes there does not
    // touch the originals. The checks are EXPECT because gtest's fatal assertions cannot be used
    // in a constructor.
    DemoParkingDataTest() {
        pugi::xml_document dbase;
        EXPECT_TRUE(dbase.load_file((demoData / "reference" / "dbase.xml").c_str()));
        gf_readDbaseDocument(dbase);
        fs::create_directories("input");
        fs::copy_file(fs::path(TARNWICK_DEMO_INPUT_DIR) / "airports.enc", "input/airports.enc");
        EXPECT_TRUE(gf_readAirportsFrom("input/airports.enc", "input/airports.xml"));
        fs::copy(demoData / "airports", "airports", fs::copy_options::recursive);
    }
};

// Relies on the fixture having set parkIcao to EHAM. The site and the variable that points to it
// must stay alive through both gf_findApf and gf_readApf.
TEST_F(DemoParkingDataTest, SchipholComesFromTheSiteWithAWeekOfLearnedUse) {
    DownloadSite site(demoData / "download_site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    const std::string name = gf_findApf(parkIcao);
    EXPECT_EQ(name, "archive/stock/EHAM.xml");
    EXPECT_EQ(gf_readApf(name, parkFileHeader), "");
    EXPECT_EQ(parkFileHeader.airportName, "Amsterdam Schiphol");
    EXPECT_EQ(standTable.stands.size(), 221u);  // 220 archived, one added by hand
    std::size_t learned = 0;
    std::size_t withOverlaps = 0;
    for (const Stand& stand : standTable.stands) {
        // An option with fromAirportFile at 0 is counted as learned, which keeps the archived
        // file's own entries out of the total.
        for (const ParkDataEntry& entry : stand.options) learned += entry.fromAirportFile == 0 ? 1 : 0;
        withOverlaps += stand.overlaps.empty() ? 0 : 1;
    }
    EXPECT_GT(learned, 900u);
    EXPECT_GT(withOverlaps, 0u);
    EXPECT_GT(ParkQualityFactors.real, 45);
    EXPECT_EQ(settings::parking_percentage.value.load(), 40);
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("Read from learned airport file: 'airports/learned/stock/EHAM.xml'"));
    // Log lines with this arrow report warnings and errors, so none may appear while sound data is
    // read.
    EXPECT_THAT(log, Not(HasSubstr("==> ")));
    EXPECT_THAT(log, Not(HasSubstr("not found?")));
}

// Sets up no download site, because the file lies in the copied airports folder and its local path
// is returned.
TEST_F(DemoParkingDataTest, RotterdamIsAGeneratedThirdPartyFile) {
    parkIcao = FixedCode<4>("EHRD");
    const std::string name = gf_findApf(parkIcao);
    EXPECT_EQ(name, "airports/my_thirdparty/EHRD.xml");
    EXPECT_EQ(gf_readApf(name, parkFileHeader), "");
    EXPECT_EQ(standTable.stands.size(), 30u);
    EXPECT_EQ(parkFileHeader.publisher, "Taxi2Gate");
    const std::string log = logBody();
    // A missing learned file is normal here: it is logged without the arrow, and gf_readApf still
    // returns an empty text.
    EXPECT_THAT(log, HasSubstr("learned does not exist"));
    EXPECT_THAT(log, Not(HasSubstr("==> ")));
}

}  // namespace
