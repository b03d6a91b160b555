// BGL airport records: idents, the section table, the stands of helipads and parking spots, the
// altitude and name, and what the scan makes of each airport (link file or generated file).
#include "airportparking/bgl_airport.h"
#include "airportparking/bgl_file.h"
#include "airportparking/bgl_ident.h"
#include "airportparking/bgl_parking.h"
#include "airportparking/bgl_words.h"
#include "bgl_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

using namespace bgl_testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// --- idents ---------------------------------------------------------------------------------

struct IdentCase {
    // Doubles as the name of the gtest case through the lambda at each instantiation, so it must
    // be unique within its suite and hold only letters, digits or underscores.
    const char* label;
    std::uint32_t value;
    IcaoIdent expected;
    const char* scanLog;  // the scan log's text afterwards
};
// gtest finds this overload through the argument's type and prints the label for a failing case
// instead of a dump of the struct's bytes.
void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.label; }

// Takes WithParamInterface beside BglTest, because TestWithParam would bring in a second
// testing::Test base.
class IcaoIdentTest : public BglTest, public ::testing::WithParamInterface<IdentCase> {};

TEST_P(IcaoIdentTest, DecodesTheBase38ValueAndAsksTheAirportsDatabase) {
    EXPECT_EQ(gf_decodeIcaoIdent(GetParam().value), GetParam().expected);
    // The whole log is compared, so an empty scanLog states that the decoding logged nothing at
    // all.
    EXPECT_EQ(scanLogText(), GetParam().scanLog);
}

// The low five bits are no part of the ident: EHAM with 0x1F set decodes the same, and the
// hand-built values are shifted left by 5. With 16 for E, 29 for R and 15 for D, the digit 0 gives
// a blank and 1 a question mark. Among the idents that are not found, only ZZ9Z is logged; those
// of another length, or with a blank or invalid digit, stay silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcaoIdentTest,
    ::testing::Values(IdentCase{"KnownLetters", icaoIdent("EHRD"), {"EHRD", true}, ""},
                      IdentCase{"LowBitsIgnored", icaoIdent("EHAM") | 0x1Fu, {"EHAM", true}, ""},
                      IdentCase{"UnknownAirport",
                                icaoIdent("ZZ9Z"),
                                {"ZZ9Z", false},
                                "ZZ9Z is not an airport supported by RealTraffic \n"},
                      IdentCase{"ThreeLetters", icaoIdent("AMS"), {"AMS", false}, ""},
                      IdentCase{"FiveLetters", icaoIdent("EHRDX"), {"EHRDX", false}, ""},
                      // E, blank, R, D and E, invalid digit, R, D
                      IdentCase{"BlankDigit", (((16u * 38 + 0) * 38 + 29) * 38 + 15) << 5, {"E RD", false}, ""},
                      IdentCase{"InvalidDigit", (((16u * 38 + 1) * 38 + 29) * 38 + 15) << 5, {"E?RD", false}, ""},
                      IdentCase{"Zero", 0, {"", false}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Unlike the decoder, which turns an invalid digit into a question mark, the check throws on a
// character that no ident can hold.
TEST_F(BglTest, ACheckedIdentIsUpperCasedAndAForeignCharacterIsTheCodeError) {
    EXPECT_EQ(gf_checkIcaoIdent("ehrd"), (IcaoIdent{"EHRD", true}));
    EXPECT_THROW(gf_checkIcaoIdent("EH-D"), std::invalid_argument);
}

// A packed zero is the north pole for latitudes and the date line for longitudes, so latitudes
// count down from 90 and longitudes up from -180. The tolerance of 1e-6 degrees is about 0.11 m of
// latitude.
TEST(BglWords, PackedPositionsAndBoundedReads) {
    EXPECT_NEAR(gf_bglLatitude(packedLatitude(51.9569)), 51.9569, 1e-6);
    EXPECT_NEAR(gf_bglLongitude(packedLongitude(-0.4543)), -0.4543, 1e-6);
    EXPECT_DOUBLE_EQ(gf_bglLatitude(0), 90.0);
    EXPECT_DOUBLE_EQ(gf_bglLongitude(0), -180.0);

    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // Bytes 0 and 1 are the id 0x3C, bytes 2 to 5 the little-endian size 16; the header is thus
    // six bytes long and reaches into the second word.
    const BglWords words = gf_bglWordsOf(std::string("\x3C\x00\x10\x00\x00\x00\x01\x02\x03", 9));
    ASSERT_EQ(words.size(), 2u);  // the ninth byte is no whole word
    EXPECT_EQ(gf_bglRecordHeader(words, 0)->id, 0x3C);
    EXPECT_EQ(gf_bglRecordHeader(words, 0)->size, 16u);
    // From word 1 only four bytes are left for a six-byte header, so the result is empty. A single
    // word read outside the data throws instead; callers must handle the two differently.
    EXPECT_FALSE(gf_bglRecordHeader(words, 1));
    EXPECT_THROW(gf_bglWord(words, 2), std::out_of_range);
}

// --- the section table --------------------------------------------------------------------------

struct SectionCase {
    const char* label;
    std::string bytes;
    bool airport;
};
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.label; }

// Overwrites the count at byte 20 of the file header and leaves the table itself as it was. The
// bytes come in by value, so the shared airportFile stays unchanged.
std::string withSectionCount(std::string bytes, std::uint32_t count) {
    setWord(bytes, 20, count);
    return bytes;
}

class AirportSectionTest : public ::testing::TestWithParam<SectionCase> {};

// The stream overload gets the size from its caller, which lets a count in the header be weighed
// against what the file can really hold.
TEST_P(AirportSectionTest, FindsAnAirportSectionInTheTable) {
    std::istringstream in(GetParam().bytes);
    EXPECT_EQ(gf_hasAirportSection(in, GetParam().bytes.size()), GetParam().airport);
}

const std::string airportFile = bglWithAirports({smallAirport("EHRD")});

// Section type 3 is the one that counts as airports. It is found behind another section too, so
// the search may not stop at the first entry. A count of 100000 makes the answer false although a
// real airport entry stands first. The first 56 bytes are the header alone, with no table entry
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AirportSectionTest,
    ::testing::Values(SectionCase{"Airports", airportFile, true},
                      SectionCase{"AirportsSecond", bglFile({Section{0x65, 0, "ab"}, Section{3, 0, ""}}), true},
                      SectionCase{"OtherSectionsOnly", bglFile({Section{0x65, 0, ""}, Section{0x2B, 0, ""}}), false},
                      SectionCase{"CountBeyondTheFile", withSectionCount(airportFile, 100000), false},
                      SectionCase{"HeaderOnly", airportFile.substr(0, 56), false}, SectionCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BglTest, AMissingFileHasNoAirportSection) { EXPECT_FALSE(gf_hasAirportSection("nowhere/x.bgl")); }

// --- an airport's stands, written as a generated file ---------------------------------------------

class GeneratedAirportTest : public BglTest {
protected:
    // Scans one file of an unknown publisher; the generated file lies in "my_thirdparty".
    fs::path generate(const AirportRecord& airport, const std::string& where = "scenery/Nobody/EHRD.bgl") {
        // The path stays relative, and the log lines and the BGLpath parameter repeat it exactly
        // as it is given here.
        gf_processBGLfile(writeBgl(where, bglWithAirports({airport})));
        // The path is returned whether or not a file was written; tests that expect no output
        // check that it does not exist.
        return "airports/my_thirdparty/" + airport.icao + ".xml";
    }
    // Keeps the order of the stands as read, so ElementsAre checks the sorting as well as the
    // names.
    static std::vector<std::string> names(const StandList& stands) {
        std::vector<std::string> result;
        for (const Stand& s : stands) result.push_back(s.name);
        return result;
    }
};

// The five stands of smallAirport, three spots and two helipads, become seven with the two spots
// added. Sorting is by byte value, which puts the capitals A3 and C3 before g1, and a repeated
// name gets a letter, so the second g1 becomes g1a.
TEST_F(GeneratedAirportTest, HelipadsAndSpotsBecomeStandsSortedByName) {
    AirportRecord a = smallAirport("EHRD");
    a.spots.push_back(spotAt(10, 1, 180));  // a second g1
    a.spots.push_back(spotAt(14, 3, 240));  // C3
    const fs::path file = generate(a);
    const StandList stands = standsOf(file);
    EXPECT_THAT(names(stands), ::testing::ElementsAre("A3", "C3", "g1", "g1a", "g2", "helipad1", "helipad2"));
    // Index 5 is helipad1 in the order checked above; adding a spot or changing a name in this
    // test moves the index.
    const Stand& heli = stands[5];
    EXPECT_TRUE(heli.heli);
    EXPECT_NEAR(heli.heading, std::numbers::pi / 2, 1e-9);
    // The stands hold the radius in nautical miles and the heading in radians, so the factor 1852
    // turns it back into metres and 90 degrees is compared as pi / 2.
    EXPECT_NEAR(heli.radius * 1852.0, 15.0, 1e-9);
    EXPECT_NEAR(heli.lat, 51.95, 1e-6);
    EXPECT_EQ(stands[1].type, 8);
    EXPECT_NEAR(stands[1].radius * 1852.0, 20.0, 1e-9);
    EXPECT_EQ(parameter(file, "airport_name"), "Rotterdam The Hague");
    EXPECT_EQ(parameter(file, "altitude"), "-15");
    EXPECT_EQ(parameter(file, "num_parkpos"), "7");
    // Without a known publisher the name stays empty and the path of the BGL file is kept in its
    // place; AGeneratedFileNamesItsPublisherAndNoBglPath shows the reverse.
    EXPECT_EQ(parameter(file, "publisher"), "");
    EXPECT_EQ(parameter(file, "BGLpath"), "scenery/Nobody/EHRD.bgl");
    EXPECT_THAT(scanLogText(), HasSubstr("EHRD has 7 parkpos while archived one has 0\n"
                                         "Generated EHRD.xml: 7 positions, of which 2 helipads\n\n"));
}

// Each spot breaks or just meets one rule, and its number tells which one was kept. Radii of 1 m
// and 200 m are dropped while 1.5 m stays; types 0, 12 and 13 are dropped while 15 stays. Spots
// keep their own numbers, so g3, g7 and g8 are left without being renumbered.
TEST_F(GeneratedAirportTest, SpotRulesForRadiusTypeHeadingAndPosition) {
    AirportRecord a = smallAirport("EHRD");
    a.helipads.clear();
    a.spots.clear();
    // Code 10 gives the letter g, and the spots lie 30 m apart so that none shares a position with
    // another.
    auto spot = [](std::uint32_t number, double east, std::uint32_t type = 8) {
        return spotAt(10, number, east, type);
    };
    Spot r1 = spot(1, 0), r200 = spot(2, 30), r15 = spot(3, 60), t12 = spot(4, 90, 12), t13 = spot(5, 120, 13),
         t0 = spot(6, 150, 0), t15 = spot(7, 180, 15), north0 = spot(8, 210), off = spot(9, 240), nan = spot(10, 270);
    r1.radius = 1.0f;
    r200.radius = 200.0f;
    r15.radius = 1.5f;
    north0.heading = 0.0f;
    // Close to 0,0 but not equal to it: the test for an unset position has to allow a margin.
    off.lat = 0.00005;
    off.lon = 0.00005;
    nan.heading = std::nanf("");
    // The vector copies the spots, so every change to them must be made before this line.
    a.spots = {r1, r200, r15, t12, t13, t0, t15, north0, off, nan};
    const fs::path file = generate(a);
    const StandList stands = standsOf(file);
    EXPECT_THAT(names(stands), ::testing::ElementsAre("g3", "g7", "g8"));
    // A spot heading of 0 is written as 360.0, which reads back as a full turn and not as zero.
    EXPECT_NEAR(stands[2].heading, 2 * std::numbers::pi, 1e-9);
    EXPECT_THAT(testing_support::readFile(file), HasSubstr(R"(heading="360.0")"));
    const std::string log = scanLogText();
    EXPECT_THAT(log, HasSubstr("Skipped position with radius 1.0 m in scenery/Nobody/EHRD.bgl\n"
                               "Skipped position with radius 200.0 m in scenery/Nobody/EHRD.bgl\n"));
    EXPECT_THAT(log, HasSubstr("LatLon 0.000050,0.000050 invalid (skipped)\n"));
    EXPECT_THAT(log, HasSubstr("Skipped position g10 without a valid heading in scenery/Nobody/EHRD.bgl\n"));
}

TEST_F(GeneratedAirportTest, HelipadRules) {
    AirportRecord a = smallAirport("EHRD");
    a.spots.clear();
    // The second pad differs from the first only in its heading and still counts as a double, so
    // the position alone decides. The third has no position, the fourth no valid size, and the
    // fifth is small but kept.
    a.helipads = {{51.95, 4.43, 30.0f, 90.0f},
                  {51.95, 4.43, 30.0f, 0.0f},
                  {0.0, 0.0, 30.0f, 0.0f},
                  {51.96, 4.44, std::nanf(""), 0.0f},
                  {51.97, 4.45, 10.0f, 0.0f}};
    const StandList stands = standsOf(generate(a));
    // Helipads are numbered as they are kept: the fifth record becomes helipad2, because the three
    // skipped before it use up no number.
    EXPECT_THAT(names(stands), ::testing::ElementsAre("helipad1", "helipad2"));
    // A helipad heading of 0 stays 0, unlike that of a parking spot, which becomes 360.
    EXPECT_EQ(stands[1].heading, 0.0);
    const std::string log = scanLogText();
    EXPECT_THAT(log, HasSubstr("double helipad Rotterdam The Hague (skipped) 51.950000,4.430000\n"));
    EXPECT_THAT(log, HasSubstr("lat/lon helipad incorrect (skipped): 0.000000,0.000000\n"));
    EXPECT_THAT(log, HasSubstr("helipad without a valid size or heading (skipped): 51.960000,4.440000\n"));
    EXPECT_THAT(log, HasSubstr("Generated EHRD.xml: 2 positions, of which 2 helipads\n"));
}

// Twelve spots share the name g12. The first keeps it, the next ten get the letters a to j, and
// the twelfth is dropped with a warning, which leaves 11 stands.
TEST_F(GeneratedAirportTest, MoreThanTenDuplicateNamesAreDropped) {
    AirportRecord a = smallAirport("EHRD");
    a.helipads.clear();
    a.spots.clear();
    for (int i = 0; i < 12; ++i) a.spots.push_back(spotAt(10, 12, 30.0 * i));
    const StandList stands = standsOf(generate(a));
    EXPECT_EQ(stands.size(), 11u);
    EXPECT_EQ(stands.back().name, "g12j");
    EXPECT_THAT(scanLogText(), HasSubstr("===> Warning: more than 10 duplicate IDs g12 in scenery/Nobody/EHRD.bgl\n"));
}

TEST_F(GeneratedAirportTest, TheNewerLayoutHasLongerSpotsAndItsOwnParkingId) {
    AirportRecord a = smallAirport("EHRD");
    a.newer = true;
    a.helipads.clear();
    // Two airlines on one spot and one on the next give the spots different lengths, so a reader
    // that stepped by a fixed length would take the following spots from the wrong bytes.
    a.spots[0].airlines = {"KLM", "TRA"};
    a.spots[1].airlines = {"KLM"};
    // An old-layout parking subrecord inside a new-layout airport is no parking.
    a.withParking = false;
    // The old-layout subrecord comes first and holds g9. That name is missing from the result, so
    // the reader passes over the subrecord and still finds the new one after it.
    a.extraSubrecords = taxiwayParkingSubrecord({spotAt(10, 9, 300)}, false) + taxiwayParkingSubrecord(a.spots, true);
    const StandList stands = standsOf(generate(a));
    EXPECT_THAT(names(stands), ::testing::ElementsAre("A3", "g1", "g2"));
    EXPECT_NEAR(stands[2].lon, 4.4372 + 60 / 68800.0, 1e-6);
}

// With nothing to write, the scan also leaves out the lines that compare and count the positions,
// hence the empty log.
TEST_F(GeneratedAirportTest, AnAirportWithoutStandsWritesNothing) {
    AirportRecord a = smallAirport("EHRD");
    a.helipads.clear();
    a.spots.clear();
    EXPECT_FALSE(fs::exists(generate(a)));
    EXPECT_EQ(scanLogText(), "");
}

// The line from the ident check is the whole log, so nothing of the airport is reported after its
// ident has been refused.
TEST_F(GeneratedAirportTest, AnUnsupportedIdentWritesNothing) {
    EXPECT_FALSE(fs::exists(generate(smallAirport("ZZZZ"))));
    EXPECT_EQ(scanLogText(), "ZZZZ is not an airport supported by RealTraffic \n");
}

// --- altitude and name ----------------------------------------------------------------------

struct AltitudeCase {
    const char* label;
    std::int32_t millimetres;
    std::int32_t feet;
};
void PrintTo(const AltitudeCase& c, std::ostream* os) { *os << c.label; }

class AltitudeTest : public BglTest, public ::testing::WithParamInterface<AltitudeCase> {};

// The value is divided by 304.8, and a result outside -20 to 10000 feet becomes 0 instead of the
// nearest limit: -6096 mm is exactly -20 and kept, -6401 mm is about -21 and gives 0. The sign
// matters: read as unsigned, -3353 would be 4294963943 mm, far above the range.
TEST_P(AltitudeTest, FeetFromSignedMillimetres) {
    AirportRecord a = smallAirport("EHRD");
    a.altitudeMm = GetParam().millimetres;
    const BglWords words = gf_bglWordsOf(airportRecord(a));
    EXPECT_EQ(gf_decodeAirportBasics(0, words, false, words.size()).altitude, GetParam().feet);
}

INSTANTIATE_TEST_SUITE_P(Cases, AltitudeTest,
                         ::testing::Values(AltitudeCase{"SeaLevel", 0, 0}, AltitudeCase{"Schiphol", -3353, -11},
                                           AltitudeCase{"LowestKept", -6096, -20},
                                           AltitudeCase{"BelowTheLowest", -6401, 0},
                                           AltitudeCase{"Highest", 3048000, 10000},
                                           AltitudeCase{"AboveTheHighest", 3048305, 0},
                                           AltitudeCase{"FarBelow", INT32_MIN, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

struct NameCase {
    const char* label;
    std::vector<std::string> names;
    std::string expected;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class AirportNameTest : public BglTest, public ::testing::WithParamInterface<NameCase> {};

// The basics of the first airport are read while a second one follows directly in the same words.
// Its name, Schiphol, must not count: it would fill the empty name of the case None and clash with
// the name in the case One.
TEST_P(AirportNameTest, TheNameSubrecordsGiveTheName) {
    AirportRecord a = smallAirport("EHRD");
    a.names = GetParam().names;
    AirportRecord next = smallAirport("EHAM");
    next.names = {"Schiphol"};
    const BglWords words = gf_bglWordsOf(airportRecord(a) + airportRecord(next));
    // The decoder takes the length in words of four bytes, while the record's size is in bytes.
    const std::size_t length = airportRecord(a).size() / 4;
    EXPECT_EQ(gf_decodeAirportBasics(0, words, false, length).airportName, GetParam().expected);
}

// Equal names confirm each other, and a differing one clears the name instead of replacing it. In
// ThirdSetsItAgain, Rotterdam is set, cleared by the first Zestienhoven and then set to the
// second. The byte 0xFC becomes the two UTF-8 bytes C3 BC. The literal with \x01 is split because
// the d and a of "dam" would otherwise be read as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AirportNameTest,
    ::testing::Values(NameCase{"One", {"Rotterdam"}, "Rotterdam"}, NameCase{"None", {}, ""},
                      NameCase{"TwoEqual", {"Rotterdam", "Rotterdam"}, "Rotterdam"},
                      NameCase{"TwoDiffering", {"Rotterdam", "Zestienhoven"}, ""},
                      NameCase{"ThirdSetsItAgain", {"Rotterdam", "Zestienhoven", "Zestienhoven"}, "Zestienhoven"},
                      NameCase{"CutAt45", {std::string(50, 'x')}, std::string(45, 'x')},
                      NameCase{"AnsiBytes", {"D\xFCsseldorf"}, "D\xC3\xBCsseldorf"},
                      NameCase{"ControlBytes",
                               {"Rotter\x01"
                                "dam"},
                               "Rotter?dam"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BglTest, ANameCutByTheFilesEndIsLoggedAndKeptAsFarAsItGoes) {
    const std::string name = nameSubrecord("Rotterdam The Hague");
    // Twelve bytes are six of header and six of text, although the size in the header still
    // promises the full name.
    const BglWords words = gf_bglWordsOf(name.substr(0, 12));  // the text is cut after "Rotter"
    EXPECT_EQ(gf_decodeAirportNAME(words, 0), "Rotter");
    EXPECT_THAT(folder_.logBody(), HasSubstr("! name blocks truncated at o3=0, available=2\n"));
}

// --- links to archived files --------------------------------------------------------------------

struct LinkCase {
    const char* label;
    const char* bgl;  // where the scenery lies
    const char* icao;
    const char* file;     // what the scan writes
    const char* content;  // a link's name, or "generated"
    const char* scanLog;  // a line the scan log holds
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class ArchivedLinkTest : public BglTest, public ::testing::WithParamInterface<LinkCase> {};

// The folder names in the path decide the publisher, and the publisher decides the output folder
// and where the archive is searched. A hit writes a one-line link file; a miss falls back to a
// generated file in the same output folder.
TEST_P(ArchivedLinkTest, LinksWhereTheSiteHasAFileElseGenerates) {
    const LinkCase& c = GetParam();
    gf_processBGLfile(writeBgl(c.bgl, bglWithAirports({smallAirport(c.icao)})));
    const fs::path file = c.file;
    // Fatal, because the reads below need the file; the scan log is printed to show which way the
    // scan went.
    ASSERT_TRUE(fs::exists(file)) << scanLogText();
    // Converted to std::string because == on two char pointers would compare addresses and not
    // text.
    if (std::string(c.content) == "generated") {
        EXPECT_EQ(standsOf(file).size(), 5u);
    } else {
        EXPECT_EQ(testing_support::readFile(file), std::string(c.content) + "\n");
    }
    EXPECT_THAT(scanLogText(), HasSubstr(c.scanLog));
    // A linked airport gets no generated file beside its link.
    if (fs::path(c.file).extension() == ".txt") {
        EXPECT_FALSE(fs::exists(fs::path(c.file).replace_extension(".xml")));
    }
}

// Case does not matter in the folder name: both orbx and ORBX mean simaddon. A folder may also
// stand for a longer publisher name, as T2G does for Taxi2Gate and JustFlight for Just Flight,
// whose blank is written as %20 in the link. With no publisher at all, the scan generates without
// a line about a missing archive.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchivedLinkTest,
    ::testing::Values(
        LinkCase{"Simaddon", "addons/orbx/EHAM/scenery/EHAM.bgl", "EHAM", "airports/my_ORBX/EHAM.txt",
                 "archive/simaddon/EHAM.xml",
                 "from filename => publisher simaddon\nsimaddon airport EHAM linked to archive/simaddon/EHAM.xml\n\n"},
        LinkCase{"SimaddonWithoutArchive", "addons/ORBX/EGLL/EGLL.bgl", "EGLL", "airports/my_ORBX/EGLL.xml",
                 "generated", "EGLL does not exist as simaddon\nGenerated EGLL.xml"},
        LinkCase{"ThirdParty", "addons/FlyTampa/EHAM/EHAM.bgl", "EHAM", "airports/my_thirdparty/EHAM.txt",
                 "archive/thirdparty/FlyTampa/EHAM.xml",
                 "thirdparty airport EHAM linked to archive/thirdparty/FlyTampa/EHAM.xml\n"},
        LinkCase{"ThirdPartyWithBlank", "addons/JustFlight/EGKK.bgl", "EGKK", "airports/my_thirdparty/EGKK.txt",
                 "archive/thirdparty/Just%20Flight/EGKK.xml", "linked to archive/thirdparty/Just%20Flight/EGKK.xml"},
        LinkCase{"ThirdPartyWithoutArchive", "addons/T2G/EHRD/EHRD.bgl", "EHRD", "airports/my_thirdparty/EHRD.xml",
                 "generated",
                 "thirdparty Taxi2Gate EHRD does not exist\nEHRD has 5 parkpos while archived one has 0\n"},
        LinkCase{"NoPublisher", "addons/Nobody/EDDL.bgl", "EDDL", "airports/my_thirdparty/EDDL.xml", "generated",
                 "Generated EDDL.xml: 5 positions, of which 2 helipads\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The folder T2G gives the publisher, and with one known the path of the BGL file is withheld.
TEST_F(BglTest, AGeneratedFileNamesItsPublisherAndNoBglPath) {
    gf_processBGLfile(writeBgl("addons/T2G/EHRD.bgl", bglWithAirports({smallAirport("EHRD")})));
    EXPECT_EQ(parameter("airports/my_thirdparty/EHRD.xml", "publisher"), "Taxi2Gate");
    EXPECT_EQ(parameter("airports/my_thirdparty/EHRD.xml", "BGLpath"), "(none)");
}

TEST_F(BglTest, TwoAirportsOfOneFileEachGetTheirFile) {
    gf_processBGLfile(writeBgl("addons/Nobody/two.bgl", bglWithAirports({smallAirport("EHRD"), smallAirport("EDDL")})));
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EHRD.xml"));
    EXPECT_TRUE(fs::exists("airports/my_thirdparty/EDDL.xml"));
}

// --- damaged and cut files end cleanly ------------------------------------------------------------

// Every cut of a file ends cleanly: the file is passed over, or a field outside it is the range
// failure, logged and raised for the scan. ASan and UBSan see every read.
TEST_F(BglTest, EveryCutOfAFileEndsCleanly) {
    // The first airport uses the newer layout with an airline on a spot, the second the older one,
    // so the cuts fall inside both kinds of parking record.
    AirportRecord a = smallAirport("EHRD");
    a.newer = true;
    a.spots[0].airlines = {"KLM"};
    const std::string bytes = bglWithAirports({a, smallAirport("EDDL")});
    // Runs up to and including the full size. Trailing bytes that fill no word are dropped, so up
    // to four neighbouring sizes give the same words.
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        const BglWords words = gf_bglWordsOf(std::string_view(bytes).substr(0, size));
        try {
            gf_processBglWords(words, "cut.bgl");
        } catch (const std::out_of_range&) {}
    }
    gf_resetAirportScanLog();
    gf_processBglWords(gf_bglWordsOf(bytes), "whole.bgl");
    EXPECT_EQ(standsOf("airports/my_thirdparty/EDDL.xml").size(), 5u);
}

struct DamageCase {
    const char* label;
    // A function instead of the bytes, so that large inputs such as 9001 records are built only
    // when their case runs.
    std::function<std::string()> bytes;
    const char* logLine;  // in Log.txt; "" for none
    // When true, the scan must throw std::out_of_range; when false, it must return normally and
    // the log may not hold the word Exception.
    bool raises;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

// Changes only the size a record claims, in bytes 2 to 5 with the lowest first, and leaves its
// real content alone. For 0x7FFFFFF0 the bytes are F0 FF FF 7F.
std::string withRecordSize(const AirportRecord& a, std::uint32_t size) {
    std::string record = airportRecord(a);
    record[2] = static_cast<char>(size & 0xFF);
    record[3] = static_cast<char>((size >> 8) & 0xFF);
    record[4] = static_cast<char>((size >> 16) & 0xFF);
    record[5] = static_cast<char>(size >> 24);
    return bglFile({Section{3, 0, record}});
}

// Leaves out the usual parking subrecord, so the given bytes take its place and any parking must
// come from them.
AirportRecord withExtra(std::string extra) {
    AirportRecord a = smallAirport("EHRD");
    a.withParking = false;
    a.extraSubrecords = std::move(extra);
    return a;
}

std::string manyTinyRecords(std::size_t count) {
    std::string records;
    for (std::size_t i = 0; i < count; ++i) records += record(0x22, "\0\0");
    return bglFile({Section{3, 0, records}});
}

class DamagedBglTest : public BglTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedBglTest, EndsItsWalkWithALineOrTheRangeFailure) {
    const fs::path file = writeBgl("scenery/damaged.bgl", GetParam().bytes());
    if (GetParam().raises) {
        EXPECT_THROW(gf_processBGLfile(file), std::out_of_range);
    } else {
        EXPECT_NO_THROW(gf_processBGLfile(file));
    }
    const std::string log = folder_.logBody();
    // An empty logLine asks for no particular line; such a case only has to end as raises says.
    if (*GetParam().logLine) {
        EXPECT_THAT(log, HasSubstr(GetParam().logLine));
    }
    if (!GetParam().raises) {
        EXPECT_THAT(log, Not(HasSubstr("Exception")));
    }
}

// A record of size 0 would keep a walk on the same spot forever, so each walk stops there with a
// warning. The o2 of 23 is a word index: 56 bytes of file header, 20 of section entry and 16 of
// subsection header make 92 bytes, or 23 words. The loop limits carry numbers to tell them apart:
// 1 for the subrecords, 2 for the records and 3 for the names walk.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBglTest,
    ::testing::Values(
        DamageCase{"AirportOfSizeZero", [] { return withRecordSize(smallAirport("EHRD"), 0); },
                   "==>    Warning: decodeSizeAtBoundary returned 0 at o2 = 23\n", false},
        DamageCase{"AirportShorterThanAWord", [] { return withRecordSize(smallAirport("EHRD"), 3); },
                   "==>    Warning: decodeSizeAtBoundary returned 3 at o2 = 23\n", false},
        DamageCase{"AirportLongerThanTheFile", [] { return withRecordSize(withExtra(""), 0x7FFFFFF0); },
                   "   Error: o3=", false},
        DamageCase{"SubrecordOfSizeZero",
                   [] { return bglWithAirports({withExtra(std::string("\x99\0\0\0\0\0\0\0", 8))}); },
                   "\n   Warning: decodeSizeAtBoundary returned 0 at o3 = ", false},
        DamageCase{"HelipadOfSizeZero",
                   [] { return bglWithAirports({withExtra(std::string("\x26\0\0\0\0\0\0\0", 8))}); },
                   "==>    Warning: decodeSizeAtBoundary returned 0 at o3 = ", false},
        DamageCase{"TooManySpots",
                   [] {
                       AirportRecord a = smallAirport("EHRD");
                       a.withParking = false;
                       // The count claims 65535 spots while only those of smallAirport follow, so
                       // reading runs past the last word. This is the one case that raises: the
                       // failure is logged with the file's name and then passed on to the caller.
                       a.extraSubrecords = taxiwayParkingSubrecord(a.spots, false, 65535);
                       return bglWithAirports({a});
                   },
                   "==> Exception in lf_processBGLfile (std::ex): scenery/damaged.bgl \xE2\x80\x94 BGL word", true},
        DamageCase{"SectionCountBeyondTheFile",
                   [] { return withSectionCount(bglWithAirports({smallAirport("EHRD")}), 1000); }, "", false},
        DamageCase{"SubsectionBeyondTheFile",
                   [] {
                       std::string bytes = bglWithAirports({smallAirport("EHRD")});
                       // Byte 56 is the first section entry, and 12 bytes into it stands the
                       // offset of its subsections, which now points far outside the file.
                       setWord(bytes, 56 + 12, 0xFFFFFFF0u);
                       return bytes;
                   },
                   "", false},
        DamageCase{"RecordsBeyondTheFile",
                   [] {
                       std::string bytes = bglWithAirports({smallAirport("EHRD")});
                       // The subsection header starts at byte 76, after 56 bytes of header and one
                       // entry of 20; 8 bytes into it stands the offset of the records.
                       setWord(bytes, 76 + 8, 0xFFFFFFF0u);
                       return bytes;
                   },
                   "", false},
        DamageCase{"LongSubsectionHeaders",
                   [] {
                       return bglFile({Section{3, 0x10000, airportRecord(smallAirport("EHRD"))}});
                   },
                   "", false},
        DamageCase{"WrongHeaderSize",
                   [] {
                       std::string bytes = bglWithAirports({smallAirport("EHRD")});
                       // The word at byte 4 gives the header's own size, here 64 although the
                       // table still starts at byte 56.
                       setWord(bytes, 4, 64);
                       return bytes;
                   },
                   "", false},
        DamageCase{"TooManyRecords", [] { return manyTinyRecords(9001); },
                   "==> Error: Maximum loop iterations reached (2) \xE2\x80\x94 possible corrupt BGL or malformed "
                   "input.\n",
                   false},
        DamageCase{"TooManySubrecords",
                   [] {
                       std::string extra;
                       for (int i = 0; i < 9001; ++i) extra += record(0x99, "\0\0");
                       return bglWithAirports({withExtra(extra)});
                   },
                   "==> Error: Maximum loop iterations reached (1) \xE2\x80\x94 possible corrupt SIA or malformed "
                   "input\n",
                   false}),
    [](const auto& info) { return std::string(info.param.label); });

// Calls the decoder directly, since in a full scan the loop over the subrecords has a limit of its
// own and logs a different number.
TEST_F(BglTest, TheNamesWalkHasItsOwnLimit) {
    std::string extra;
    for (int i = 0; i < 9001; ++i) extra += record(0x99, "\0\0");
    const BglWords words = gf_bglWordsOf(airportRecord(withExtra(extra)));
    // The name found before the limit is kept; reaching the limit ends the walk but does not
    // discard its result.
    EXPECT_EQ(gf_decodeAirportBasics(0, words, false, words.size()).airportName, "Rotterdam The Hague");
    EXPECT_THAT(folder_.logBody(), HasSubstr("==> Error: Maximum loop iterations reached (3) \xE2\x80\x94 possible "
                                             "corrupt Airport Basic data or malformed input.\n"));
}

}  // namespace
