// Airports database: reading the encrypted file with its skipped entries and fatal errors, the
// nearest airport within 5 NM with its neighbour rule and stand tie-break, and the code set.
#include "aircraftdata/airport_table.h"

#include "aircraftdata/data_file_key.h"
#include "foundation/user_error.h"
#include "support/scratch_folder.h"
#include "tools/datakit/secret_stream.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Each test writes a small airports XML, encrypts it with the data kit and lets
// gf_readAirportsFrom decrypt and parse it into the table that gf_airportTable returns. The checks
// then look at that table, at the log in the scratch folder, and at the answers of
// gf_isSupportedAirport and gf_closestAirport. The table is shared by the whole process and filled
// once, so a reset must come before each new reading. The closest-airport tests place airports by
// distance and bearing around hereCentre and replace the stand search with a recorded lookup.
constexpr double feetPerNmTest = 6076.115485564304;
const LatLon hereCentre{52.0, 4.0};

class AirportTableTest : public ::testing::Test {
protected:
    // A reading that finds the table already filled does not open its file, so airports left by an
    // earlier test would hide the ones this test writes.
    void SetUp() override { gf_resetAirportTable(); }
    void TearDown() override { gf_resetAirportTable(); }

    fs::path enc() const { return folder.path() / "input" / "airports.enc"; }
    // Target of the decryption. Tests check that it is gone after reading, so the fixture itself
    // must not create it.
    fs::path plain() const { return folder.path() / "input" / "airports.xml"; }

    // Encrypts a file of the given <ap> elements as the data kit does.
    void writeAirports(const std::string& elements) {
        // The unencrypted source lies in its own folder, apart from plain(), so a file found at
        // plain() can only come from the reading.
        folder.write("source/airports.xml",
                     "<?xml version=\"1.0\"?>\n<root><airports>\n" + elements + "</airports></root>\n");
        fs::create_directories(enc().parent_path());
        const auto error = gf_encryptFile(folder.path() / "source" / "airports.xml", enc(), defaultDataFileKey);
        // An ASSERT in a helper ends the helper alone; the calling test goes on and then fails at
        // its own checks.
        ASSERT_FALSE(error.has_value()) << *error;
    }

    bool read() { return gf_readAirportsFrom(enc(), plain()); }

    ScratchFolder folder;
};

TEST_F(AirportTableTest, ReadsSortedAirportsAndSkipsBrokenEntriesWithTheirLines) {
    // Seven entries give four airports: EDDF, EDDM and EBBR drop out. The first entry is in lower
    // case and belongs last, so the test covers both the upper-casing and the sorting by code.
    writeAirports(
        "<ap c='lfpg' i='cdg' la='49.0097' lo='2.5479' a='392' s='290'/>\n"
        "<ap c='EHAM' i='AMS' la='52.3086' lo='4.7639' a='-11' s='222'/>\n"
        "<ap c='EGLL' la='51.4706' lo='-0.4619' a='83'/>\n"           // no IATA, no stands: kept
        "<ap c='EDDF' i='FRA' lo='8.57' a='364' s='10'/>\n"           // no latitude
        "<ap c='EDDM' i='MUC' la='48.35' lo='11.78' s='10'/>\n"       // no elevation
        "<ap c='EBBR' i='BR' la='50.90' lo='4.48' a='184' s='5'/>\n"  // IATA of two letters
        "<ap c='EHRD' i='RTM' la='51.9569' lo='4.4372' a='-15' s='30'/>\n");
    EXPECT_TRUE(read());
    const auto& airports = gf_airportTable().airports;
    ASSERT_EQ(airports.size(), 4u);
    EXPECT_EQ(airports[0].icao.toString(), "EGLL");
    EXPECT_EQ(airports[1].icao.toString(), "EHAM");
    EXPECT_EQ(airports[2].icao.toString(), "EHRD");
    EXPECT_EQ(airports[3].icao.toString(), "LFPG");
    // Missing stands are logged yet count as 0, whereas a missing position or elevation drops the
    // airport.
    EXPECT_EQ(airports[0].stands, 0);
    EXPECT_EQ(airports[0].iata, gf_noIata());
    EXPECT_DOUBLE_EQ(airports[1].lat, 52.3086);
    EXPECT_DOUBLE_EQ(airports[1].lon, 4.7639);
    EXPECT_FLOAT_EQ(airports[1].altitude, -11.0f);
    EXPECT_EQ(airports[1].stands, 222);
    EXPECT_EQ(airportText(airports[0]), "EGLL");
    EXPECT_EQ(airportText(airports[3]), "LFPG (CDG)");
    // A default Airport has no code, and its text starts with a question mark instead of being
    // empty.
    EXPECT_EQ(airportText(Airport{}).substr(0, 1), "?");
    EXPECT_FALSE(fs::exists(plain()));

    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> Missing stands for airport 'EGLL'"));
    EXPECT_THAT(log, HasSubstr("==> Missing latLons for airport 'EDDF'"));
    EXPECT_THAT(log, HasSubstr("==> Missing alt for airport 'EDDM'"));
    // A bad IATA code costs only its own entry. A bad ICAO code ends the whole reading, as the
    // fatal cases below show.
    EXPECT_THAT(log, HasSubstr("Error storing airport 'EBBR' 'BR': FixedCode: invalid string (length/charset)"));
    EXPECT_THAT(log, HasSubstr("    4 airports read"));
}

TEST_F(AirportTableTest, PositionOrElevationThatIsNoFiniteNumberIsSkippedWithItsLine) {
    // The elevation 1e99 is a finite double but exceeds the float range of about 3.4e38, so it
    // turns into inf and is logged that way. The checks therefore have to look at the converted
    // value, not at the text.
    writeAirports(
        "<ap c='EHAM' i='AMS' la='nan' lo='4.7639' a='-11' s='222'/>\n"
        "<ap c='EHRD' i='RTM' la='51.9569' lo='inf' a='-15' s='30'/>\n"
        "<ap c='EHLE' la='52.46' lo='5.52' a='1e99' s='3'/>\n"
        "<ap c='EGLL' la='51.4706' lo='-0.4619' a='83' s='100'/>\n");
    EXPECT_TRUE(read());
    const auto& airports = gf_airportTable().airports;
    ASSERT_EQ(airports.size(), 1u);
    EXPECT_EQ(airports[0].icao.toString(), "EGLL");
    // The code set must leave out skipped entries just as the airport list does.
    EXPECT_FALSE(gf_isSupportedAirport(FixedCode<4>("EHAM")));
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> Invalid position nan,4.7639 alt -11 for airport 'EHAM', skipped"));
    EXPECT_THAT(log, HasSubstr("==> Invalid position 51.9569,inf alt -15 for airport 'EHRD', skipped"));
    EXPECT_THAT(log, HasSubstr("==> Invalid position 52.46,5.52 alt inf for airport 'EHLE', skipped"));
}

TEST_F(AirportTableTest, IsReadOncePerProcess) {
    writeAirports("<ap c='EHAM' i='AMS' la='52.3086' lo='4.7639' a='-11' s='222'/>\n");
    EXPECT_TRUE(read());
    // With the encrypted file gone, a second reading could only succeed from the table already in
    // memory.
    fs::remove(enc());
    EXPECT_TRUE(read());
    EXPECT_EQ(gf_airportTable().airports.size(), 1u);
    const std::string log = folder.logBody();
    // Equal first and last positions rule out a second count line.
    EXPECT_EQ(log.find("airports read"), log.rfind("airports read"));
}

TEST_F(AirportTableTest, EmptyListReportsFalse) {
    // A well-formed file without airports is no user error; the reading just returns false.
    writeAirports("");
    EXPECT_FALSE(read());
}

// One way for the reading to end in a user error, with a part of the message it must carry.
struct FatalCase {
    const char* name;
    const char* xml;  // written as the encrypted file's content; nullptr: no encrypted file
    const char* message;
};

class AirportTableFatalTest : public AirportTableTest, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(AirportTableFatalTest, EndsTheReadingWithUserError88AndNoPlainFile) {
    const FatalCase& c = GetParam();
    // Without content even the input folder stays absent, so the reading meets a missing encrypted
    // file.
    if (c.xml) {
        folder.write("source/airports.xml", c.xml);
        fs::create_directories(enc().parent_path());
        ASSERT_FALSE(gf_encryptFile(folder.path() / "source" / "airports.xml", enc(), defaultDataFileKey));
    }
    try {
        read();
        // Reached only if read() returns normally. An exception of another type passes this
        // handler and fails the test through the framework.
        FAIL() << "no user error";
    } catch (const vel::UserErrorException& e) {
        EXPECT_THAT(e.what(), HasSubstr(std::string("88: ")));
        EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_FALSE(fs::exists(plain()));
    // In the ThreeLetterCode case a valid EHAM precedes the bad entry. Table and code set must
    // still be empty, so no half-read list is left behind.
    EXPECT_TRUE(gf_airportTable().airports.empty());
    EXPECT_FALSE(gf_isSupportedAirport(FixedCode<4>("EHAM")));
}

// The names returned by the lambda become part of the test names, so they may hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AirportTableFatalTest,
    ::testing::Values(FatalCase{"ThreeLetterCode",
                                "<root><airports><ap c='EHAM' la='52.3' lo='4.7' a='-11' s='1'/>"
                                "<ap c='EHA' la='52.3' lo='4.7' a='-11' s='1'/></airports></root>",
                                "FixedCode: invalid string (length/charset)"},
                      FatalCase{"CodeMissing", "<root><airports><ap la='52.3' lo='4.7' a='-11'/></airports></root>",
                                "FixedCode: invalid string (length/charset)"},
                      FatalCase{"NoAirportsElement", "<root><airfields/></root>", "Missing <airports> root in: "},
                      FatalCase{"NotXml", "<root><airports>", "airports.xml not loaded: "},
                      FatalCase{"NoEncryptedFile", nullptr, "airports.xml not loaded: "}),
    [](const auto& info) { return std::string(info.param.name); });

// An airport at the given distance from hereCentre, in a direction of its own.
struct Placed {
    const char* icao;
    double nm;
    double bearingDeg;
};

// Builds airports at chosen distances and scripts the nearest stand of each, so the choice between
// airports can be tested without stand data.
class ClosestAirportTest : public AirportTableTest {
protected:
    void place(const std::vector<Placed>& placed) {
        std::string elements;
        for (const Placed& p : placed) {
            // The destination function takes radians and feet. For example, 4.999 NM becomes about
            // 30374.5 feet, just under the limit of 5 NM.
            const LatLon at = gf_destinationPoint(hereCentre, p.bearingDeg * degreesToRadians, p.nm * feetPerNmTest);
            // fmt writes a double with as many digits as it needs to read back unchanged, so
            // distances close to the limit survive the trip through the XML text.
            elements += fmt::format("<ap c='{}' la='{}' lo='{}' a='0' s='10'/>\n", p.icao, at.lat, at.lon);
        }
        writeAirports(elements);
        // Reading an empty list returns false, so the expected result depends on whether anything
        // was placed.
        ASSERT_EQ(read(), !placed.empty());
    }

    // Answers from a table of nearest stands and records whom it was asked about.
    ClosestStandLookup lookup(std::vector<std::pair<std::string, double>> answers) {
        // The answers are captured by value because the lambda outlives this call. It also holds
        // this for the asked list, so it must not outlive the fixture.
        return [this, answers](const FixedCode<4>& icao, const LatLon&, std::string& stand) {
            asked.push_back(icao.toString());
            for (const auto& [code, nm] : answers)
                if (code == icao.toString()) {
                    stand = "Stand-" + code;
                    return nm;
                }
            // An airport without a scripted answer reports 100 NM and leaves the stand text
            // untouched.
            return 100.0;
        };
    }

    std::string closest(const ClosestStandLookup& closestStand) {
        const Airport* airport = gf_closestAirport(hereCentre, closestStand);
        return airport ? airport->icao.toString() : "none";
    }

    // Codes in the order the lookup was asked. It grows over all calls within one test.
    std::vector<std::string> asked;
};

TEST_F(ClosestAirportTest, LimitOfFiveNauticalMiles) {
    struct Case {
        std::vector<Placed> placed;
        const char* expected;
    };
    const Case cases[] = {
        {{{"AAAA", 4.999, 0}}, "AAAA"},
        {{{"AAAA", 5.001, 0}}, "none"},
        {{{"AAAA", 6.0, 0}, {"BBBB", 5.001, 90}}, "none"},
        {{}, "none"},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so without this reset each later case would
        // still see the airports of the first.
        gf_resetAirportTable();
        place(c.placed);
        EXPECT_EQ(closest(lookup({})), c.expected) << c.placed.size();
    }
    // No case has two airports within the limit, so there is never a neighbour and the stands are
    // not looked up.
    EXPECT_TRUE(asked.empty());
}

TEST_F(ClosestAirportTest, NeighbourIsTheBestThatTheLastImprovementReplaced) {
    // Airports are scanned in code order: AAAA at 4 NM is the first best, then BBBB at 1 NM
    // replaces it and makes it the neighbour. CCCC at 2 NM improves nothing, so it is not the
    // neighbour although it is nearer than AAAA.
    place({{"AAAA", 4.0, 0}, {"BBBB", 1.0, 90}, {"CCCC", 2.0, 180}});
    EXPECT_EQ(closest(lookup({})), "BBBB");
    EXPECT_EQ(asked, (std::vector<std::string>{"BBBB", "AAAA"}));
    EXPECT_THAT(folder.logBody(), HasSubstr("Airport BBBB is closest, neighbour is AAAA"));
}

TEST_F(ClosestAirportTest, EqualDistancesKeepTheFirstInCodeOrderWithoutNeighbour) {
    // The file lists BBBB first, but the table is sorted, so AAAA is met first. BBBB at the same
    // distance is no improvement, so nothing is replaced and no neighbour arises.
    place({{"BBBB", 2.0, 90}, {"AAAA", 2.0, 270}});
    EXPECT_EQ(closest(lookup({})), "AAAA");
    EXPECT_TRUE(asked.empty());
    EXPECT_THAT(folder.logBody(), Not(HasSubstr("neighbour")));
}

TEST_F(ClosestAirportTest, NeighbourWinsOnlyWhenItsStandIsCloser) {
    place({{"AAAA", 3.0, 0}, {"BBBB", 1.0, 180}});
    struct Case {
        double bestStand;
        double neighbourStand;
        const char* expected;
    };
    // BBBB is the closest airport and AAAA its neighbour. An equal stand distance, 0.2 against 0.2
    // or 100 against 100, keeps BBBB.
    for (const Case& c :
         {Case{0.5, 0.2, "AAAA"}, Case{0.2, 0.2, "BBBB"}, Case{0.1, 0.2, "BBBB"}, Case{100.0, 100.0, "BBBB"}})
        EXPECT_EQ(closest(lookup({{"BBBB", c.bestStand}, {"AAAA", c.neighbourStand}})), c.expected)
            << c.bestStand << " " << c.neighbourStand;
    // The distance is logged in whole meters: 0.2 NM times 1852 is 370.4, shown as 370.
    EXPECT_THAT(folder.logBody(), HasSubstr("Airport BBBB is closest, but stand Stand-AAAA at neighbouring "
                                            "airport AAAA is closer at 370 meters ..."));
}

TEST_F(AirportTableTest, KnowsWhichCodesItHolds) {
    writeAirports("<ap c='EHAM' i='AMS' la='52.3086' lo='4.7639' a='-11' s='222'/>\n");
    ASSERT_TRUE(read());
    // Lower-case input finds the upper-case code, while the empty code is never a member.
    EXPECT_TRUE(gf_isSupportedAirport(FixedCode<4>("eham")));
    EXPECT_FALSE(gf_isSupportedAirport(FixedCode<4>("EHRD")));
    EXPECT_FALSE(gf_isSupportedAirport(FixedCode<4>()));
}

TEST_F(AirportTableTest, DemoDataLoadsWithItsCountLine) {
    // The demo file is read from its own folder but decrypted into the scratch folder, which has
    // no input folder yet.
    fs::create_directories(plain().parent_path());
    ASSERT_TRUE(gf_readAirportsFrom(fs::path(TARNWICK_DEMO_INPUT_DIR) / "airports.enc", plain()));
    const std::size_t count = gf_airportTable().airports.size();
    EXPECT_GT(count, 100u);
    EXPECT_TRUE(gf_isSupportedAirport(FixedCode<4>("EHAM")));
    EXPECT_FALSE(fs::exists(plain()));
    // The count is padded to five places, so the expected line is built from the real count and
    // does not depend on the size of the demo data.
    EXPECT_THAT(folder.logBody(), HasSubstr(fmt::format("{:5} airports read", count)));
}

}  // namespace
