// Saving the park airport's learned file: learned at the park airport, planned, adjusted, saved
// when the airport is given up and read again, for every kind of airport file.
#include "traffic/learned_save.h"

#include "airportparking/download_site.h"
#include "support/case_name.h"
#include "support/scoped_env.h"
#include "traffic/park_fixture.h"
#include "traffic/static_adjustment.h"
#include "traffic/static_aircraft.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace engine_testing;
using ::testing::HasSubstr;
using ::testing::Not;

// Four stands 300 m apart; the airport file itself knows one use of A1.
const std::vector<FileStand> fileStands{{"A1", 0.0, 300.0, R"(<opt reg="PH-HXA" day="3" hh="20" cs="TRA1"/>)"},
                                        {"A2", 90.0, 300.0, ""},
                                        {"A3", 180.0, 300.0, ""},
                                        {"A4", 270.0, 300.0, ""}};

std::string fileWith(const std::string& publisher) {
    std::string parameters = parameter("altitude", "-11") + parameter("airport_name", "Schiphol");
    // An empty publisher leaves the parameter out altogether instead of writing an empty value,
    // which is what the case without publisher needs.
    if (!publisher.empty()) parameters += parameter("publisher", publisher);
    return airportFileXml(parameters, fileStands);
}

// What a stand learned, as it reads back.
std::vector<std::string> learnedUses(const std::string& standName) {
    std::vector<std::string> uses;
    for (const Stand& stand : standTable.stands) {
        if (stand.name != standName) continue;
        // The hours are a bitset, whose text starts with the highest bit. Skipping 24 of the 48
        // characters leaves hours 23 down to 0, so hour 20 shows as a 1 in fourth place. An hour
        // of 24 or more falls in the skipped half and reads as all zeros.
        for (const ParkDataEntry& e : stand.options)
            uses.push_back(fmt::format("{} d{} {} {}:{} file{}", e.reg, e.day, e.hh.to_string().substr(48 - 24),
                                       e.callsign1, e.callsign2, e.fromAirportFile));
    }
    return uses;
}

struct KindCase {
    const char* name;
    // Lays out the airport's file in the program folder or on the site.
    std::function<void(const std::function<void(const fs::path&, const std::string&)>&)> layOut;
    // Where the save has to put the file, and so where the second read has to find it.
    std::string learnedPath;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class LearnedRoundTripTest : public ParkTest, public ::testing::WithParamInterface<KindCase> {
protected:
    LearnedRoundTripTest() {
        fs::create_directories("site");
        site_ = std::make_unique<parking_testing::DownloadSite>(program() / "site");
        // Needs the running site for its address, and must be in place before an airport file is
        // looked for.
        siteVariable_ = std::make_unique<testing_support::ScopedEnv>("TARNWICK_DOWNLOAD_SITE", site_->base());
        // On the ground at the airport, on no stand.
        placeUser(metresFrom(airport, 45.0, 150.0), true);
        settings::CUSTOM_PARKING_PERCENTAGE.value = 100;
        settings::MAX_PARK_SEL.value = 500;
        settings::MAX_FIT.value = 47;
    }
    ~LearnedRoundTripTest() override {
        // Released in reverse order, so the variable never names a site that is already gone.
        siteVariable_.reset();
        site_.reset();
    }
    void chooseAndRead() {
        // Two steps are needed: the first chooses the airport, and only after the second do the
        // tests expect its file to be read.
        gf_parkAirportStep(true);
        gf_parkAirportStep(false);
    }

    std::unique_ptr<parking_testing::DownloadSite> site_;
    std::unique_ptr<testing_support::ScopedEnv> siteVariable_;
};

TEST_P(LearnedRoundTripTest, EveryLearnedUseSurvivesAndTheFileLandsWhereTheReaderLooks) {
    // The case table is built outside any test and cannot reach the fixture's write, so it is
    // handed in as a function.
    GetParam().layOut([this](const fs::path& relative, const std::string& text) { write(relative, text); });
    chooseAndRead();
    ASSERT_TRUE(ParkFileRead.load()) << logBody();
    ASSERT_EQ(standTable.stands.size(), 4u);

    // Live traffic seen at three stands; two of the uses will have static aircraft on them.
    const WeekSlot now{3, 20};
    // Each of these three calls counts as one learned update. The use of A1 came with the airport
    // file and does not count.
    standNumber(2).addOption({}, now, "KLM1", "PH-BXA", true);
    standNumber(3).addOption({}, now, "KLM2", "PH-BXB", true);
    // Hour 40 lies beyond the 24 hours learnedUses prints, which is why A4 reads back with zeros
    // only, although its use is there.
    standNumber(4).addOption({}, {2, 40}, "MPH5", "PH-CKA", true);
    const std::int32_t learned = LearnedUpdateCount;
    ASSERT_EQ(learned, 3);

    gf_adjustParking();
    // Gives the static aircraft time to become active; the check that follows wants four of them.
    runTicks(800);
    ASSERT_EQ(std::count_if(staticAircraftList.begin(), staticAircraftList.end(),
                            [](const AiAircraft& ac) { return ac.simState == SimState::active; }),
              4);
    // The next adjustment finds the statics' own uses present and passes them by.
    gf_adjustParking();
    // Giving up the airport is what saves the learned file here; the test makes no save call of
    // its own.
    gf_removeAllParking();
    ASSERT_FALSE(gf_hasParkAirport());
    ASSERT_TRUE(fs::exists(GetParam().learnedPath)) << GetParam().learnedPath;
    const std::string saved = read(GetParam().learnedPath);
    EXPECT_THAT(saved, Not(HasSubstr("TRA1")));  // the airport file's own use is not learned
    // A successful save starts the count again, so the same updates are not reported twice.
    EXPECT_EQ(LearnedUpdateCount, 0);

    // Chooses the airport anew, so the uses compared below come from the files and not from what
    // was in memory.
    chooseAndRead();
    ASSERT_TRUE(ParkFileRead.load()) << logBody();
    // The file1 at the end marks a use from the airport file; the three learned ones end in file0.
    // A1 appearing just once shows that the save did not duplicate its use.
    EXPECT_EQ(learnedUses("A1"), (std::vector<std::string>{"PH-HXA d3 000100000000000000000000 TRA1: file1"}));
    EXPECT_EQ(learnedUses("A2"), (std::vector<std::string>{"PH-BXA d3 000100000000000000000000 KLM1: file0"}));
    EXPECT_EQ(learnedUses("A3"), (std::vector<std::string>{"PH-BXB d3 000100000000000000000000 KLM2: file0"}));
    EXPECT_EQ(learnedUses("A4"), (std::vector<std::string>{"PH-CKA d2 000000000000000000000000 MPH5: file0"}));
    // Still 3 after two adjustments, so the uses of the static aircraft were not counted as newly
    // learned.
    EXPECT_THAT(logBody(), HasSubstr(fmt::format("'{}' saved with 3 updates", GetParam().learnedPath)));
}

// The learned path follows the publisher parameter and not the folder the airport file was found
// in: the add-on file lies in a folder of another name, yet is saved under simaddon. A publisher's
// name becomes a folder below thirdparty, and without a publisher the file lies directly there.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LearnedRoundTripTest,
    ::testing::Values(KindCase{"an archived stock file",
                               [](const auto& write) { write("site/P3D/archive/stock/EHAM.xml", fileWith("stock")); },
                               "airports/learned/stock/EHAM.xml"},
                      KindCase{"a generated add-on file",
                               [](const auto& write) { write("airports/my_ORBX/EHAM.xml", fileWith("simaddon")); },
                               "airports/learned/simaddon/EHAM.xml"},
                      KindCase{"a publisher's file",
                               [](const auto& write) {
                                   write("airports/my_thirdparty/EHAM.xml", fileWith("Test Publisher"));
                               },
                               "airports/learned/thirdparty/Test Publisher/EHAM.xml"},
                      KindCase{"a file without publisher",
                               [](const auto& write) { write("airports/my_thirdparty/EHAM.xml", fileWith("")); },
                               "airports/learned/thirdparty/EHAM.xml"},
                      KindCase{"a link to an archived publisher's file",
                               [](const auto& write) {
                                   // The text file holds nothing but a path; the airport file
                                   // itself is on the site, so this case works only if the link is
                                   // followed.
                                   write("airports/my_thirdparty/EHAM.txt", "archive/thirdparty/Aerosoft/EHAM.xml\n");
                                   write("site/P3D/archive/thirdparty/Aerosoft/EHAM.xml", fileWith("Aerosoft"));
                               },
                               "airports/learned/thirdparty/Aerosoft/EHAM.xml"}),
    testing_support::CaseNameOf{});

class LearnedSaveTest : public ParkTest {
protected:
    LearnedSaveTest() {
        placeUser(metresFrom(airport, 45.0, 150.0), true);
        // The publisher Test decides the folder in learnedPath; the two have to be changed
        // together.
        write("airports/my_thirdparty/EHAM.xml", fileWith("Test"));
    }
    void chooseAndRead() {
        gf_parkAirportStep(true);
        gf_parkAirportStep(false);
        // ASSERT leaves only this helper when it fails; the calling test goes on after it.
        ASSERT_TRUE(ParkFileRead.load());
    }
    const fs::path learnedPath{"airports/learned/thirdparty/Test/EHAM.xml"};
};

TEST_F(LearnedSaveTest, ALearnedStandTheAirportFileNoLongerHasIsCarriedThrough) {
    // Replacing zero characters inserts the stand just before the closing tag. Both calls build
    // the same text, so the position found in one holds for the other.
    write(learnedPath, airportFileXml("", {}).replace(
                           airportFileXml("", {}).find("</parkpositions>"), 0,
                           R"(<parkpos id="Z9"><opt reg="PH-BXA" day="2" hh="22" cs="KLM9"/></parkpos>)"));
    chooseAndRead();
    // One new use is needed, because with nothing learned this kind of file is not written. The
    // saved file must then hold the old KLM9 beside the new KLM1.
    standNumber(2).addOption({}, {3, 20}, "KLM1", "PH-BXA", true);
    ASSERT_TRUE(gf_saveParkAirportFile());
    const std::string saved = read(learnedPath);
    EXPECT_THAT(saved, HasSubstr(R"(<parkpos id="Z9">)"));
    EXPECT_THAT(saved, HasSubstr(R"(cs="KLM9")"));
    EXPECT_THAT(saved, HasSubstr(R"(cs="KLM1")"));
    // The file it replaced is kept as its 0 generation.
    EXPECT_TRUE(fs::exists("airports/learned/thirdparty/Test/EHAM0.xml"));
}

TEST_F(LearnedSaveTest, AFailedSaveIsAnErrorAndKeepsTheCountForTheNextTry) {
    chooseAndRead();
    standNumber(2).addOption({}, {3, 20}, "KLM1", "PH-BXA", true);
    // A plain file under the folder's name makes it impossible to create the learned file below
    // it. It is written after the airport was read, so only the save is affected.
    write("airports/learned/thirdparty/Test", "a file where the folder belongs");
    EXPECT_FALSE(gf_saveParkAirportFile());
    // Were the count cleared here, a later save would find nothing to do and the use would be
    // lost.
    EXPECT_EQ(LearnedUpdateCount, 1);
    EXPECT_THAT(logBody(), HasSubstr("saving 'airports/learned/thirdparty/Test/EHAM.xml' did not succeed"));
}

TEST_F(LearnedSaveTest, NothingLearnedWritesNoFile) {
    chooseAndRead();
    // The result is false just as after a failed save; the log line tells the two apart.
    EXPECT_FALSE(gf_saveParkAirportFile());
    EXPECT_FALSE(fs::exists(learnedPath));
    EXPECT_THAT(logBody(), HasSubstr("nothing learned to save"));
}

TEST_F(LearnedSaveTest, AHandmadeFileIsWrittenWholeWithItsQualityFactors) {
    const std::string handmade = airportFileXml(
        parameter("handmade", "true"),
        {{"H1", 0.0, 300.0, R"(<opt reg="PH-BXA" day="3" hh="20" cs="KLM1"/>)"}, {"H2", 90.0, 300.0, ""}});
    // Must be there before the airport is read: the handmade file then supplies the stands, which
    // gives the 2 checked below instead of the 4 in the airport file.
    write(learnedPath, handmade);
    chooseAndRead();
    ASSERT_TRUE(ParkFileHandmade);
    ASSERT_EQ(standTable.stands.size(), 2u);
    // True even with no updates, whereas an ordinary file would not be written in that case.
    EXPECT_TRUE(gf_saveParkAirportFile());
    const std::string saved = read(learnedPath);
    EXPECT_THAT(saved, HasSubstr(R"(<parkpos id="H1")"));
    // H2 has no uses at all and must still be written, since the whole file is saved and not just
    // what was learned.
    EXPECT_THAT(saved, HasSubstr(R"(<parkpos id="H2")"));
    EXPECT_THAT(saved, HasSubstr(R"(name="handmade")"));
    EXPECT_THAT(saved, HasSubstr(R"(name="Qf_real")"));
    EXPECT_THAT(logBody(), HasSubstr(" handmade 'airports/learned/thirdparty/Test/EHAM.xml' saved with 0 updates"));
}

}  // namespace
