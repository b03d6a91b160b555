// The airport parking file: reading parkpositions with their stand ids, positions, kinds and
// entries; writing generated and learned files so that the readers get back what was written;
// and link files.
#include "airportparking/airport_file.h"

#include "airportparking/parkpos_reader.h"
#include "foundation/user_error.h"
#include "parking_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <numbers>
#include <optional>
#include <ostream>
#include <string>

using ::testing::HasSubstr;
using ::testing::Not;
using namespace parking_testing;

namespace {

// Checks airport files in both directions. XML text is read into stands, and stands built in
// memory are written in generated or learned mode, then examined as raw XML and through the
// reader. For the raw view, writtenParkpos writes the file and loads it into written_;
// writtenParameter searches that same document, so it has to come after such a call. A second,
// parameterised fixture runs one test body over a table of link file texts and compares the name
// taken from each with the expected one, or with none.
class AirportFileTest : public ParkingTest {
protected:
    // Errors the reader throws pass through to the caller, which the stand id test relies on. The
    // load is checked with EXPECT because an ASSERT macro cannot be used in a function that
    // returns a value.
    StandList readText(const std::string& text) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(text.c_str()));
        StandList stands;
        gf_readParkpositions(document, stands);
        return stands;
    }

    // Writes and reads the file back as the park airport's reading does.
    StandList writeAndRead(const AirportFile& file, ApfWriteMode mode) {
        EXPECT_TRUE(gf_writeApf(file, "out/EHAM.xml", mode, 3));
        return readText(read("out/EHAM.xml"));
    }

    // The returned node is a handle into written_, so a further call, which reloads the document,
    // invalidates nodes from earlier ones. With no stands in the file the node is null, and the
    // call still serves to load the parameters.
    pugi::xml_node writtenParkpos(const AirportFile& file, ApfWriteMode mode) {
        EXPECT_TRUE(gf_writeApf(file, "out/EHAM.xml", mode, 3));
        EXPECT_TRUE(written_.load_file("out/EHAM.xml"));
        return written_.child("root").child("parkpositions").child("parkpos");
    }

    // Keeps two cases apart: a parameter that is absent gives nullopt, one that is present with an
    // empty value gives an empty string.
    std::optional<std::string> writtenParameter(std::string_view name) {
        for (pugi::xml_node p : written_.child("root").child("parameters").children("parameter"))
            if (std::string_view(p.attribute("name").value()) == name) return p.attribute("value").value();
        return std::nullopt;
    }

    // Names come in document order, so comparing the result with a list also fixes the order in
    // which attributes are written.
    static std::vector<std::string> attributeNames(const pugi::xml_node& node) {
        std::vector<std::string> names;
        for (const pugi::xml_attribute a : node.attributes()) names.emplace_back(a.name());
        return names;
    }

    // Leaves the identity at its default; tests that need an airline and model set it afterwards.
    static ParkDataEntry entry(std::string reg, HalfHourSet hh, std::int32_t order, std::int32_t day) {
        ParkDataEntry e;
        e.reg = std::move(reg);
        e.hh = hh;
        e.order = order;
        e.day = day;
        return e;
    }

    // The heading is given in radians and the radius in metres, while the finished Stand holds its
    // radius in nautical miles. The three flags after the type are cargo, ramp and heli.
    static Stand stand(std::string name, std::vector<ParkDataEntry> options = {}, std::int16_t type = 14) {
        return Stand(std::move(name), std::move(options), StandPosition{52.301234, 4.765432, 1.5}, 40.0, type, false,
                     false, false);
    }

    pugi::xml_document written_;
};

TEST_F(AirportFileTest, ReadsAFileWithoutRootLikeOneWithRoot) {
    const std::string parkpos =
        R"(<parkpos id="D4" latitude="52.3" longitude="4.76" heading="90" radius="40" type="14">)"
        R"(<opt reg="PH-BXA" day="1" hh="3:5" cs="KLM1:KLM2" cpl="true"/></parkpos>)";
    const StandList withRoot = readText(apfXml("", parkpos));
    const StandList withoutRoot = readText("<parkpositions>" + parkpos + "</parkpositions>");
    ASSERT_EQ(withRoot.size(), 1u);
    EXPECT_EQ(withRoot, withoutRoot);
    const Stand& s = withRoot[0];
    EXPECT_EQ(s.name, "D4");
    // The file holds degrees and metres, the stand radians and nautical miles: 90 degrees becomes
    // pi/2, and 40 m becomes 40/1852.
    EXPECT_DOUBLE_EQ(s.heading, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(s.radius, 40.0 / 1852.0);
    EXPECT_EQ(s.type, 14);
    ASSERT_EQ(s.options.size(), 1u);
    const ParkDataEntry& e = s.options[0];
    // The opt has no airline or type attribute, so the identity has to come from looking up the
    // registration.
    EXPECT_EQ(e.identity, dbaseIdentity("KLM", "B738"));
    EXPECT_EQ(e.callsign1, "KLM1");
    EXPECT_EQ(e.callsign2, "KLM2");
    // A colon gives an inclusive range, so "3:5" sets half hours 3, 4 and 5.
    EXPECT_EQ(e.hh, HalfHourSet().set(3).set(4).set(5));
    EXPECT_EQ(e.fromAirportFile, 1);
    // Without a soft attribute an entry counts as real; soft="true" gives 0, as a later test
    // shows.
    EXPECT_EQ(e.real, 1);
    EXPECT_TRUE(e.cpl);
}

TEST_F(AirportFileTest, StandIdsAreRequiredTrimmedAndUnique) {
    // Turns the outcome into text, so that a reading which wrongly succeeds shows up as "no error"
    // in the comparison.
    const auto message = [this](const std::string& parkpos) -> std::string {
        try {
            readText(apfXml("", parkpos));
        } catch (const vel::UserErrorException& e) {
            return e.what();
        }
        return "no error";
    };
    const std::string a = R"(<parkpos id=" A1 " latitude="1" longitude="1"/>)";
    // Stands are numbered from 1 in the message, and the valid A1 before it counts, so the faulty
    // one is #2.
    EXPECT_EQ(message(a + R"(<parkpos latitude="1" longitude="1"/>)"),
              "93: Parking position #2 has no 'id' attribute.");
    // The tab and line feed are written as character references because literal ones would be
    // turned into spaces by the XML parser. The id is empty once trimmed, which gives a different
    // error from a missing attribute.
    EXPECT_EQ(message(R"(<parkpos id=" &#9;&#10;" latitude="1" longitude="1"/>)"),
              "93: Stand #1 has empty 'id' attribute.");
    // Trimming comes before the duplicate check: "A1" with a carriage return equals the first
    // stand's " A1 ", although the raw texts and the positions differ.
    EXPECT_EQ(message(a + R"(<parkpos id="A1&#13;" latitude="2" longitude="2"/>)"),
              "94: Stand 'A1' appears more than once.");
    EXPECT_EQ(readText(apfXml("", a))[0].name, "A1");
}

TEST_F(AirportFileTest, StandsWithoutAValidPositionAreSkippedAndTheReadingGoesOn) {
    // Z has both coordinates zero, N a latitude that is not a number, R an infinite radius. The
    // last stand lacks a latitude but has a longitude, and that is enough to keep it.
    const StandList stands = readText(apfXml("", R"(<parkpos id="Z" latitude="0" longitude="0"/>)"
                                                 R"(<parkpos id="N" latitude="nan" longitude="4"/>)"
                                                 R"(<parkpos id="R" latitude="52" longitude="4" radius="inf"/>)"
                                                 R"(<parkpos id="OK" longitude="4.1"/>)"));
    ASSERT_EQ(stands.size(), 1u);
    EXPECT_EQ(stands[0].name, "OK");
    const std::string log = logBody();
    EXPECT_THAT(log, HasSubstr("==> stand Z has no valid lat/lon"));
    EXPECT_THAT(log, HasSubstr("==> stand N has no valid lat/lon"));
    EXPECT_THAT(log, HasSubstr("==> stand R has no valid radius or heading"));
}

TEST_F(AirportFileTest, CargoAndRampCountOnlyOnUntypedStands) {
    const StandList stands =
        readText(apfXml("", R"(<parkpos id="T" latitude="1" longitude="1" type="3" cargo="true" ramp="true"/>)"
                            R"(<parkpos id="U" latitude="1" longitude="1" cargo="true" ramp="true" heli="true"/>)"
                            R"(<parkpos id="W" latitude="1" longitude="1" type="65536" cargo="true"/>)"));
    ASSERT_EQ(stands.size(), 3u);
    EXPECT_FALSE(stands[0].cargo || stands[0].ramp);
    EXPECT_TRUE(stands[1].cargo && stands[1].ramp && stands[1].heli);
    EXPECT_EQ(stands[2].type, 0);  // only the low 16 bits count
    // 65536 is 0x10000, whose low 16 bits are 0, so the stand counts as untyped and its cargo flag
    // is taken, unlike that of the stand with type 3.
    EXPECT_TRUE(stands[2].cargo);
}

TEST_F(AirportFileTest, OptEntriesOutsideTheWeekAreDroppedAndTheOrderGoesOn) {
    // The first three entries fail on day 0, day 8 and an empty hour set. Day 7 is the last valid
    // day, so the fourth stays.
    const StandList stands = readText(apfXml(
        "",
        R"(<parkpos id="A" latitude="1" longitude="1">)"
        R"(<opt reg="PH-ABC" airl="TRA" type="B737" day="0" hh="1"/><opt reg="PH-ABC" day="8" hh="1"/>)"
        R"(<opt reg="PH-ABC" day="2" hh=""/><opt reg="PH-ABC" airl="TRA" type="B737" day="7" hh="1,4" cs=":TRA9" soft="true"/>)"
        R"(</parkpos>)"));
    ASSERT_EQ(stands[0].options.size(), 1u);
    const ParkDataEntry& e = stands[0].options[0];
    // The survivor is the fourth opt in the file but has order 1, so the order is not the position
    // among the opt elements.
    EXPECT_EQ(e.order, 1);
    EXPECT_EQ(e.day, 7);
    EXPECT_EQ(e.real, 0);
    // A comma lists single half hours: "1,4" sets 1 and 4 and leaves out 2 and 3.
    EXPECT_EQ(e.hh, HalfHourSet().set(1).set(4));
    // The colon in cs separates two callsigns, and with nothing before it the first stays empty
    // while the second is still filled.
    EXPECT_EQ(e.callsign1, "");
    EXPECT_EQ(e.callsign2, "TRA9");
    // The expected identity is built by interning the same codes that the opt gives in airl and
    // type.
    AircraftIdentity fromCodes;
    fromCodes.airlineId = gf_internAirline("TRA");
    fromCodes.modelId = gf_internModel("B737");
    EXPECT_EQ(e.identity, fromCodes);
}

TEST_F(AirportFileTest, GeneratedFilesCarryFullPositionsAndTheirParameters) {
    AirportFile file;
    file.icao = FixedCode<4>("EHRD");
    file.airportName = "Rotterdam";
    file.bglPath = "C:/scenery/EHRD.bgl";
    file.altitude = -15;
    file.stands.push_back(stand("A1"));
    Stand heli("H1", {}, StandPosition{51.95, 4.43, 0.0}, 10.0, 0, false, false, true);
    file.stands.push_back(heli);
    Stand ga("G1", {}, StandPosition{51.96, 4.44, 0.0}, 12.0, 0, true, true, false);
    file.stands.push_back(ga);
    const pugi::xml_node a1 = writtenParkpos(file, ApfWriteMode::generated);
    EXPECT_EQ(attributeNames(a1),
              (std::vector<std::string>{"id", "latitude", "longitude", "heading", "radius", "type"}));
    EXPECT_STREQ(a1.attribute("latitude").value(), "52.301234");
    // 1.5 radians are 85.94 degrees, written with one decimal.
    EXPECT_STREQ(a1.attribute("heading").value(), "85.9");
    EXPECT_STREQ(a1.attribute("radius").value(), "40.0");
    // An untyped stand gets no type attribute; its kind is told by the flag that is set, here
    // heli.
    EXPECT_EQ(attributeNames(a1.next_sibling()),
              (std::vector<std::string>{"id", "latitude", "longitude", "heading", "radius", "heli"}));
    EXPECT_EQ(writtenParameter("altitude"), "-15");
    EXPECT_EQ(writtenParameter("num_parkpos"), "3");
    EXPECT_EQ(writtenParameter("BGLpath"), "C:/scenery/EHRD.bgl");
    // Generated files leave out these two parameters altogether, which is why nullopt and not an
    // empty text is expected.
    EXPECT_EQ(writtenParameter("handmade"), std::nullopt);
    EXPECT_EQ(writtenParameter("RANGE"), std::nullopt);

    // What the reader takes comes back: kind, cargo and ramp of an untyped stand, the radius.
    const StandList back = writeAndRead(file, ApfWriteMode::generated);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[1].heli);
    EXPECT_TRUE(back[2].cargo && back[2].ramp);
    // The radius comes back in nautical miles, so it is multiplied by 1852 before the comparison
    // in metres.
    EXPECT_NEAR(back[0].radius * 1852.0, 40.0, 1e-9);
    EXPECT_NEAR(back[0].lat, 52.301234, 1e-9);
}

TEST_F(AirportFileTest, LearnedFilesWriteAPlainStandAsItsIdWithItsEntries) {
    AirportFile file;
    file.stands.push_back(stand("D4", {entry("PH-BXA", HalfHourSet().set(3).set(4), 1, 2)}));
    const pugi::xml_node d4 = writtenParkpos(file, ApfWriteMode::learned);
    // An unchanged stand in a learned file carries no position, kind or radius of its own.
    EXPECT_EQ(attributeNames(d4), std::vector<std::string>{"id"});
    const pugi::xml_node opt = d4.child("opt");
    // The entry's default identity is not the one the reader finds for PH-BXA, and airl and type
    // are written. The next test has an entry where they are left out.
    EXPECT_EQ(attributeNames(opt), (std::vector<std::string>{"reg", "airl", "type", "day", "hh"}));
    // Adjoining half hours are written as a range, here from 3 to 4.
    EXPECT_STREQ(opt.attribute("hh").value(), "3:4");
    EXPECT_EQ(writtenParameter("publisher"), "");
    EXPECT_EQ(writtenParameter("RANGE"), "40");
    EXPECT_EQ(writtenParameter("MAX_FIT"), "47");
    EXPECT_EQ(writtenParameter("altitude"), std::nullopt);
}

TEST_F(AirportFileTest, LearnedEntriesKeepTheirHalfHoursCallsignsAndKind) {
    ParkDataEntry scattered = entry("PH-BXB", HalfHourSet().set(3).set(4).set(7), 1, 5);
    scattered.identity = dbaseIdentity("KLM", "B738");
    scattered.callsign1 = "KLM5";
    scattered.callsign2 = "KLM6";
    scattered.real = 0;
    scattered.cpl = true;
    ParkDataEntry secondOnly = entry("PH-XYZ", HalfHourSet().set(47), 2, 7);
    secondOnly.callsign2 = "ABC1";
    // This entry and the next two must not come back: one has order 0, one no registration and one
    // no half hours.
    ParkDataEntry dropped = entry("PH-BXA", HalfHourSet().set(1), 0, 1);
    ParkDataEntry noReg = entry("", HalfHourSet().set(1), 3, 1);
    ParkDataEntry noHours = entry("PH-BXA", HalfHourSet(), 4, 1);
    AirportFile file;
    Stand manual = stand("D4", {scattered, secondOnly, dropped, noReg, noHours});
    manual.manual = true;  // with its position, so that it reads back as a stand
    file.stands.push_back(manual);
    const pugi::xml_node opt = writtenParkpos(file, ApfWriteMode::learned).child("opt");
    // No airl or type is written here, so the identity compared after reading back has to be found
    // again from the registration. The soft attribute stands for real being 0.
    EXPECT_EQ(attributeNames(opt), (std::vector<std::string>{"reg", "soft", "day", "hh", "cs", "cpl"}));
    // The set has a gap, so every half hour is listed singly, even the adjoining 3 and 4.
    EXPECT_STREQ(opt.attribute("hh").value(), "3,4,7");
    // The leading colon keeps the second callsign in its place when the first is empty.
    EXPECT_STREQ(opt.next_sibling().attribute("cs").value(), ":ABC1");
    EXPECT_THAT(logBody(), HasSubstr("==> bit set problem: PH-BXA  "));

    const StandList back = readText(read("out/EHAM.xml"));
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].options.size(), 2u);
    // The round trip changes one field: the reader marks the entry as coming from an airport file.
    ParkDataEntry expected = scattered;
    expected.fromAirportFile = 1;
    EXPECT_EQ(back[0].options[0], expected);
    EXPECT_EQ(back[0].options[1].callsign2, "ABC1");
}

TEST_F(AirportFileTest, LearnedChangesOfAStandAreWrittenAsChanges) {
    // Each change flag is set together with its value, since the file carries both: radius_change
    // with radius, cargo_change with cargo. The position is still left out.
    Stand changed = stand("D4");
    changed.radiusChanged = true;
    changed.radius = 45.0 / 1852.0;
    changed.cargoChanged = true;
    changed.cargo = true;
    AirportFile file;
    file.stands.push_back(changed);
    const pugi::xml_node d4 = writtenParkpos(file, ApfWriteMode::learned);
    EXPECT_EQ(attributeNames(d4), (std::vector<std::string>{"id", "radius_change", "radius", "cargo_change", "cargo"}));
    EXPECT_STREQ(d4.attribute("radius").value(), "45.0");
    EXPECT_STREQ(d4.attribute("cargo").value(), "true");
}

TEST_F(AirportFileTest, HandmadeFilesWriteEveryStandWithItsPositionAndTheirHeaderValues) {
    // This global switch makes the learned mode write positions and the altitude, which it
    // otherwise leaves out for such stands.
    ParkFileHandmade = true;
    Stand changed = stand("D4", {}, 3);
    changed.radiusChanged = true;
    changed.radius = 45.0 / 1852.0;
    changed.cargoChanged = true;
    changed.cargo = true;
    Stand ga("G1", {}, StandPosition{51.96, 4.44, 0.0}, 12.0, 0, true, true, false);
    AirportFile file;
    file.altitude = -11;
    file.qfReal = 70;
    file.qfSoft = 5;
    file.stands = {changed, ga};
    const StandList back = writeAndRead(file, ApfWriteMode::learned);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].lat, changed.lat, 1e-9);
    EXPECT_NEAR(back[0].radius * 1852.0, 45.0, 1e-9);
    // D4 is built with type 3, and the reader ignores a bare cargo flag on typed stands; here
    // cargo comes back together with its change mark.
    EXPECT_TRUE(back[0].cargo && back[0].cargoChanged && back[0].radiusChanged);
    EXPECT_TRUE(back[1].cargo && back[1].ramp);

    // Called for its effect on written_, because writeAndRead parses into a document of its own
    // that the parameter checks below cannot see.
    writtenParkpos(file, ApfWriteMode::learned);
    EXPECT_EQ(writtenParameter("handmade"), "true");
    EXPECT_EQ(writtenParameter("altitude"), "-11");
    EXPECT_EQ(writtenParameter("Qf_real"), "70");
    EXPECT_EQ(writtenParameter("Qf_soft"), "5");
}

TEST_F(AirportFileTest, MaxFitIsWrittenFromTheHoursShown) {
    // Hours become the index of the last half hour: 3.0 hours are 6 half hours, numbered 0 to 5,
    // so 5 is written. Half an hour gives 0.
    settings::MAX_FIT_FL.value = 3.0f;
    writtenParkpos(AirportFile{}, ApfWriteMode::learned);
    EXPECT_EQ(writtenParameter("MAX_FIT"), "5");
    settings::MAX_FIT_FL.value = 0.5f;
    writtenParkpos(AirportFile{}, ApfWriteMode::learned);
    EXPECT_EQ(writtenParameter("MAX_FIT"), "0");
}

TEST_F(AirportFileTest, TheWriterMakesTheFolderAndTheNamesComeFromTheCode) {
    EXPECT_TRUE(gf_writeApf(AirportFile{}, "a/b/c/EHAM.xml", ApfWriteMode::learned, 3));
    EXPECT_TRUE(fs::exists("a/b/c/EHAM.xml"));
    // The value is the last argument passed to gf_writeApf.
    EXPECT_THAT(read("a/b/c/EHAM.xml"), HasSubstr(R"(<info name="sim" value="3" />)"));
    // A lower-case code still gives an upper-case file name.
    EXPECT_EQ(gf_apfFileName(FixedCode<4>("eham")), "EHAM.xml");
    EXPECT_EQ(gf_apfFilePath(FixedCode<4>("EHAM")), fs::path("EHAM.xml"));
    EXPECT_EQ(gf_apfLinkFilePath(FixedCode<4>("EHAM")), fs::path("EHAM.txt"));
}

// One row of the link file table. The label becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct LinkCase {
    const char* label;
    const char* text;
    // Holds nullopt where the link has to be refused.
    std::optional<std::string> expected;
};

// GoogleTest finds this through the argument's namespace and shows the label in messages instead
// of the struct's raw bytes.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class LinkFileTest : public ParkingTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkFileTest, TakesTheFirstLineEndingInXml) {
    write("EHAM.txt", GetParam().text);
    EXPECT_EQ(gf_readApfLink("EHAM.txt"), GetParam().expected);
}

// The extension matches in either case, trailing blanks and the carriage return are cut off, and
// later lines are ignored. "xml" is shorter than ".xml" and is refused, while a bare ".xml" is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Lines, LinkFileTest,
    ::testing::Values(LinkCase{"plain", "archive/simaddon/EHAM.xml\n", "archive/simaddon/EHAM.xml"},
                      LinkCase{"upperCaseWithBlanks", "archive/stock/EHAM.XML  \t\r\nmore\n", "archive/stock/EHAM.XML"},
                      LinkCase{"tooShort", "xml\n", std::nullopt}, LinkCase{"bareExtension", ".xml", ".xml"},
                      LinkCase{"otherExtension", "archive/stock/EHAM.txt\n", std::nullopt},
                      LinkCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AirportFileTest, AMissingLinkFileHoldsNoName) { EXPECT_EQ(gf_readApfLink("none.txt"), std::nullopt); }

}  // namespace
