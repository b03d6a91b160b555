// Reading the park airport's file: its errors, the header and the window's values, numbering and
// overlaps, the defaults of an airport without a learned file, the archived file fetched from
// the site, and the stand table left free while the file is fetched and read.
#include "airportparking/park_file_reader.h"

#include "download_site.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/user_error.h"
#include "parking_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <stdexcept>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace parking_testing;
using namespace settings;

namespace {

// Drives gf_readApf from an airport file on disk to the shared state it fills: the stand table,
// the header, the settings, the window's values and the log. Local names are read from the scratch
// program folder, while archive names are fetched from a DownloadSite that an environment variable
// points to. Results come back as a text that is empty on success, though some errors in the
// file's content leave as exceptions. Hooks stand in for the rest of the program, and several
// tests replace one of them to look into a running read or to make it fail.
const std::string localName = "airports/my_thirdparty/EHAM.xml";

// Two stands 100 m apart along a meridian, each of the given radius in metres.
std::string pairOfStands(int radiusMeters) {
    // A minute of latitude is a nautical mile of 1852 m, so 100 m is 100 / 1852 / 60, about 0.0009
    // degrees. Twelve decimals keep rounding from shifting the distance, which matters where the
    // radii just add up to it.
    return fmt::format(R"(<parkpos id="A1" latitude="52.0" longitude="4.0" radius="{0}" type="14"/>)"
                       R"(<parkpos id="A2" latitude="{1:.12f}" longitude="4.0" radius="{0}" type="14"/>)",
                       radiusMeters, 52.0 + 100.0 / 1852.0 / 60.0);
}

// Contains the altitude, without which the read throws, and the publisher, which decides the
// folder in which a learned file is looked for.
std::string eham(const std::string& extraParameters, const std::string& parkpos) {
    return apfXml(parameterXml("airport_name", "Schiphol") + parameterXml("publisher", "Aerosoft") +
                      parameterXml("altitude", "-11") + parameterXml("RT_traffic_week", "7") + extraParameters,
                  parkpos);
}

class ParkFileReaderTest : public ParkingTest {
protected:
    // The three airports differ in their s value, 220, 2 and 1, from which the parking percentage
    // is chosen.
    ParkFileReaderTest() {
        installAirports(R"(<ap c="EHAM" i="AMS" la="52.3086" lo="4.7639" a="-11" s="220"/>)"
                        R"(<ap c="EHKD" i="DHR" la="52.9236" lo="4.7806" a="3" s="2"/>)"
                        R"(<ap c="EHTX" la="53.1153" lo="4.8339" a="2" s="1"/>)");
    }

    // Each call overwrites the same file, so one test can read several texts in turn.
    std::string readLocal(const std::string& text) {
        write(localName, text);
        return gf_readApf(localName, parkFileHeader);
    }
};

// With radii of 60 m the two stands reach 120 m together over a distance of 100 m, so each
// overlaps the other.
TEST_F(ParkFileReaderTest, ReadsTheStandsTheHeaderAndTheWindowsValues) {
    EXPECT_EQ(readLocal(eham(parameterXml("Qf_real", "50") + parameterXml("Qf_soft", "10"), pairOfStands(60))), "");
    EXPECT_EQ(parkFileHeader, (ParkFileHeader{localName, "Schiphol", "Aerosoft", -11}));
    ASSERT_EQ(standTable.stands.size(), 2u);
    EXPECT_EQ(standTable.stands[0].number, 1);
    EXPECT_EQ(standTable.stands[1].number, 2);
    // Overlaps hold stand numbers, which start at 1, and not indexes into the table.
    EXPECT_THAT(standTable.stands[0].overlaps, ElementsAre(2u));
    EXPECT_THAT(standTable.stands[1].overlaps, ElementsAre(1u));
    EXPECT_EQ(ParkQualityFactors, (QualityFactors{50, 10}));
    EXPECT_EQ(RtTrafficWeek.load(), 7);
    EXPECT_TRUE(ParkFileRead.load());
    EXPECT_FALSE(ParkFileHandmade);
    EXPECT_EQ(mainWindow.standCount.load(), 2);
    EXPECT_EQ(gf_statusTextsCopy().parkingFile, "Aerosoft");
    EXPECT_EQ(gf_statusTextsCopy().qualityFactor, "50");
    // Each elevation hook is called exactly once per read, with the altitude from the file.
    EXPECT_THAT(airportElevations, ElementsAre(-11));
    EXPECT_THAT(readerElevations, ElementsAre(-11));

    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("learned does not exist\n"));
    EXPECT_THAT(log, HasSubstr("Airport file read from 'airports/my_thirdparty/EHAM.xml' for Schiphol\n"
                               "          publisher               : Aerosoft\n"
                               "          altitude                : -11 ft\n"
                               "          num_parkpos             : 2\n"
                               "          quality factor          : 50\n"
                               "          RT traffic week         : 7\n"));
}

// Two radii of 50 m add up to the 100 m between the stands, and merely touching is no overlap.
TEST_F(ParkFileReaderTest, StandsApartByMoreThanTheirRadiiOverANinthDoNotOverlap) {
    EXPECT_EQ(readLocal(eham("", pairOfStands(50))), "");
    EXPECT_TRUE(standTable.stands[0].overlaps.empty());
    EXPECT_TRUE(standTable.stands[1].overlaps.empty());
}

// With Qf_soft missing, Qf_real is ignored as well, so a pair is never mixed from two sources.
TEST_F(ParkFileReaderTest, QualityFactorsNeedBothValues) {
    ParkQualityFactors = {3, 4};
    EXPECT_EQ(readLocal(eham(parameterXml("Qf_real", "50"), pairOfStands(50))), "");
    EXPECT_EQ(ParkQualityFactors, (QualityFactors{3, 4}));
}

// A start state, the quality factors in the file and the outcome. Little real with some soft
// switches both settings on, much real switches them off, and anything else leaves them as they
// were, which is why the middle case is run from both states.
struct DefaultsCase {
    const char* label;
    QualityFactors factors;
    bool parkSoftAndWeek;  // the values expected when they started the other way
    bool startOn;
};

void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.label; }

// ParkFileReaderTest is a Test already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DefaultsTest : public ParkFileReaderTest, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(DefaultsTest, SoftAndWeekEntriesFollowTheQualityFactorsWithoutALearnedFile) {
    const DefaultsCase& c = GetParam();
    PARK_SOFT.value = c.startOn;
    WEEK.value = c.startOn;
    // These two belong together, (5 + 1) / 2 = 3.0 hours, and differ from the widened pair of 47
    // and 24.0, so a change can be seen.
    MAX_FIT.value = 5;
    MAX_FIT_FL.value = 3.0f;
    const std::string qf = parameterXml("Qf_real", std::to_string(c.factors.real)) +
                           parameterXml("Qf_soft", std::to_string(c.factors.soft));
    EXPECT_EQ(readLocal(eham(qf, pairOfStands(50))), "");
    EXPECT_EQ(PARK_SOFT.value.load(), c.parkSoftAndWeek);
    EXPECT_EQ(WEEK.value.load(), c.parkSoftAndWeek);
    // For {2, 10} the fit is widened to the whole day; {0, 0} has no soft entries and keeps 5 and
    // 3.0.
    const bool widened = c.factors.real <= 2 && c.factors.soft > 0;
    // What is shown is what the plan uses.
    EXPECT_EQ(MAX_FIT_FL.value.load(), widened ? 24.0f : 3.0f);
    EXPECT_EQ(MAX_FIT.value.load(), widened ? 47 : 5);
}

INSTANTIATE_TEST_SUITE_P(QualityFactors, DefaultsTest,
                         ::testing::Values(DefaultsCase{"littleRealSomeSoft", {2, 10}, true, false},
                                           DefaultsCase{"muchReal", {46, 0}, false, true},
                                           DefaultsCase{"inBetweenStaysOn", {20, 0}, true, true},
                                           DefaultsCase{"inBetweenStaysOff", {20, 0}, false, false},
                                           DefaultsCase{"littleRealNoSoft", {0, 0}, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The file has two stands in every round, so the differing results can only come from the
// database: 2 stands give 50, 1 gives 100 and 220 gives 30. An airport that the database does not
// know gets 30 too.
TEST_F(ParkFileReaderTest, ParkingPercentageFollowsTheStandCountOfTheAirportsDatabase) {
    const auto percentageAt = [this](const char* icao) {
        parkIcao = FixedCode<4>(icao);
        // Set anew each round to a value that no round expects, so a percentage left untouched
        // would be noticed.
        parking_percentage.value = 75;
        EXPECT_EQ(readLocal(eham("", pairOfStands(50))), "");
        return parking_percentage.value.load();
    };
    EXPECT_EQ(percentageAt("EHKD"), 50);
    EXPECT_EQ(percentageAt("EHTX"), 100);
    EXPECT_EQ(percentageAt("EHAM"), 30);
    EXPECT_EQ(percentageAt("ZZZZ"), 30);
    EXPECT_THAT(logBody(), HasSubstr("          parking_percentage      : 50%\n"));
}

// These failures are returned as texts, not thrown. The park airport is cleared for the second
// case only and has to be set again, or the later cases would stop at that same check.
TEST_F(ParkFileReaderTest, FailuresAreReportedAsTexts) {
    EXPECT_EQ(gf_readApf("", parkFileHeader), "gf_readApf: xml is empty");
    parkIcao = {};
    EXPECT_EQ(readLocal(eham("", pairOfStands(50))), "gf_readApf: no park airport set");
    parkIcao = FixedCode<4>("EHAM");
    EXPECT_EQ(readLocal("<root><parkpositions>"), "airports/my_thirdparty/EHAM.xml: could not load file: " + localName);
    EXPECT_EQ(readLocal(apfXml(parameterXml("altitude", "1"), pairOfStands(50),
                               R"(<meta><info name="copyright" value="c"/></meta>)")),
              localName + ": refused to load");
    // Unlike the other failures this one comes after the file was taken over: ParkFileRead is true
    // and the table is empty.
    EXPECT_EQ(readLocal(eham("", "")), "no stands found");
    EXPECT_TRUE(ParkFileRead.load());
    EXPECT_TRUE(standTable.stands.empty());
}

// Errors of type UserErrorException pass through gf_readApf, whereas another exception, such as
// the runtime_error further down, is turned into its result text. Callers have to handle both.
TEST_F(ParkFileReaderTest, AMissingAltitudeOrBadStandIdsReachTheCaller) {
    const auto code = [this](const std::string& text) {
        try {
            readLocal(text);
        } catch (const vel::UserErrorException& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(code(apfXml(parameterXml("publisher", "x"), pairOfStands(50))), "65: Parameter altitude not found");
    // The leading blank does not make " A1" a new name, as ids are trimmed before they are
    // compared.
    EXPECT_EQ(code(eham("", pairOfStands(50) + R"(<parkpos id=" A1" latitude="1" longitude="1"/>)")),
              "94: Stand 'A1' appears more than once.");
    // Nothing half read reaches the table.
    EXPECT_TRUE(standTable.stands.empty());
    EXPECT_FALSE(ParkFileRead.load());
}

// The path derived from the publisher is learned/thirdparty/Aerosoft/EHAM.xml, while the file lies
// under aerosoft/eham.XML. The log gives the name as it is on disk.
TEST_F(ParkFileReaderTest, TheLearnedFileIsFoundWhateverItsCase) {
    write("airports/learned/thirdparty/aerosoft/eham.XML",
          apfXml(parameterXml("airport_name", "Schiphol"), R"(<parkpos id="A2" radius_change="true" radius="70"/>)"));
    EXPECT_EQ(readLocal(eham("", pairOfStands(50))), "");
    EXPECT_TRUE(standTable.stands[1].radiusChanged);
    EXPECT_THAT(logBody(),
                HasSubstr("Read from learned airport file: 'airports/learned/thirdparty/aerosoft/eham.XML'"));
}

TEST_F(ParkFileReaderTest, AReadThatFailsAfterTheLearnedSettingsPutsTheUsersBack) {
    write("airports/learned/thirdparty/Aerosoft/EHAM.xml",
          apfXml(parameterXml("airport_name", "Schiphol") + parameterXml("RANGE", "10"), ""));
    // Starts from the hooks in force, so the fixture's other hooks keep working. The one replaced
    // runs after the learned RANGE of 10 was applied, so the failure has something to undo.
    ParkFileHooks hooks = gf_parkFileHooks();
    hooks.setReaderParkElevation = [](std::int32_t) { throw std::runtime_error("reader gone"); };
    gf_setParkFileHooks(hooks);
    EXPECT_EQ(readLocal(eham("", pairOfStands(50))), "gf_readApf: reader gone");
    EXPECT_EQ(RANGE.value.load(), 40);
    EXPECT_FALSE(ParkFileRead.load());
}

TEST_F(ParkFileReaderTest, AnArchivedFileIsFetchedWithoutHoldingTheStandTable) {
    // The site serves the folder "site" as its root, so P3D/archive/stock/ below it matches the
    // address that the reader puts together.
    write("site/P3D/archive/stock/EHAM.xml", eham("", pairOfStands(50)));
    fs::create_directories("airports");
    // Counted on the site's thread and read on the test's, hence atomic. The final value of 1
    // means one request, with the table free during it.
    std::atomic<int> freeWhileFetching{0};
    DownloadSite site(folder_.path() / "site", [&] {
        if (standTable.mutex.try_lock()) {
            standTable.mutex.unlock();
            ++freeWhileFetching;
        }
    });
    // The site has to be running first, since its port is part of the address.
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    bool freeWhileParsing = false;
    ParkFileHooks hooks = gf_parkFileHooks();
    // The altitude is passed on in the middle of the read, which makes this hook a place to try
    // the table's lock before the stands are stored.
    hooks.setParkAirportElevation = [&](std::int32_t) {
        freeWhileParsing = standTable.mutex.try_lock();
        if (freeWhileParsing) standTable.mutex.unlock();
    };
    gf_setParkFileHooks(hooks);

    EXPECT_EQ(gf_readApf("archive/stock/EHAM.xml", parkFileHeader), "");
    EXPECT_EQ(standTable.stands.size(), 2u);
    EXPECT_EQ(freeWhileFetching.load(), 1);
    EXPECT_TRUE(freeWhileParsing);
    // The fetched file ends up under its final name, byte for byte, with no .part file left beside
    // it.
    EXPECT_EQ(read("airports/park_airport.xml"), read("site/P3D/archive/stock/EHAM.xml"));
    EXPECT_FALSE(fs::exists("airports/park_airport.xml.part"));
    EXPECT_THAT(logBody(), HasSubstr("Airport file read from 'archive/stock/EHAM.xml' for Schiphol\n"));
}

// The site's folder is empty, so the request finds nothing. The result names the full address, and
// no read is marked as done.
TEST_F(ParkFileReaderTest, AFailedFetchIsTheResult) {
    fs::create_directories(folder_.path() / "site");
    fs::create_directories("airports");
    DownloadSite site(folder_.path() / "site");
    const testing_support::ScopedEnv variable("TARNWICK_DOWNLOAD_SITE", site.base());
    EXPECT_EQ(gf_readApf("archive/stock/EHAM.xml", parkFileHeader),
              "failed to download: '" + site.base() + "P3D/archive/stock/EHAM.xml'");
    EXPECT_FALSE(ParkFileRead.load());
}

}  // namespace
