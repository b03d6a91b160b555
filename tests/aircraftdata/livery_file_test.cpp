// One livery file: splitting into sections, its model code, its encodings, and titles that
// stay unique across files.
#include "aircraftdata/livery_file.h"

#include "aircraftdata/code_pools.h"
#include "livery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;
using Sections = std::vector<Lines>;

// Checks how an aircraft configuration file becomes liveries: cutting its lines into [fltsim.x]
// sections, finding the model code, decoding the bytes and refusing a title already given out. The
// splitting and model code tests pass lines straight to the functions. The later ones lay out
// aircraft folders on disk, call gf_searchLiveriesinFile and compare the liveries, the report
// lists and the log. Reports and used titles carry over from one call to the next within a test,
// so the order of calls matters there.
struct SplitCase {
    const char* name;
    Lines lines;
    Sections ordinary;  // columns 0 to 5 end a section
    Sections ivao;      // "[" anywhere ends a section
};

class SectionSplitting : public ::testing::TestWithParam<SplitCase> {};

// The callback receives each section by reference, so it stores a copy that outlives the call. An
// input without any header leaves the result empty.
Sections lf_split(const Lines& lines, bool bracketAnywhere) {
    Sections sections;
    gf_forEachFltSimSection(lines, bracketAnywhere, [&](SectionLines& section) { sections.push_back(section); });
    return sections;
}

// Runs the same lines under both rules, so each case also shows where the two agree.
TEST_P(SectionSplitting, CutsTheFileAtHeadersAndOtherSections) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(lf_split(c.lines, false), c.ordinary);
    EXPECT_EQ(lf_split(c.lines, true), c.ivao);
}

// Columns count from 0. Five blanks put the bracket of "     [General]" in column 5, which ends a
// section under both rules. In "title=[x]" it stands in column 6, so only the ivao rule cuts
// there, and it drops that line and "sim=b" after it. "//[fltsim.1]" ends a section without
// starting one, so "title=b" belongs to none.
INSTANTIATE_TEST_SUITE_P(Cases, SectionSplitting,
                         ::testing::Values(SplitCase{"HeadersStartSections",
                                                     {"[General]", "atc_model=B738", "[fltsim.0]", "title=a",
                                                      "[fltsim.1]", "title=b"},
                                                     {{"[fltsim.0]", "title=a"}, {"[fltsim.1]", "title=b"}},
                                                     {{"[fltsim.0]", "title=a"}, {"[fltsim.1]", "title=b"}}},
                                           SplitCase{"EmptyLinesStayInsideOnly",
                                                     {"", "[fltsim.0]", "", "title=a", ""},
                                                     {{"[fltsim.0]", "", "title=a", ""}},
                                                     {{"[fltsim.0]", "", "title=a", ""}}},
                                           SplitCase{"BracketInColumnFiveEndsTheSection",
                                                     {"[fltsim.0]", "title=a", "     [General]", "atc_model=B738"},
                                                     {{"[fltsim.0]", "title=a"}},
                                                     {{"[fltsim.0]", "title=a"}}},
                                           SplitCase{"BracketInColumnSixOnlyEndsIvaoSections",
                                                     {"[fltsim.0]", "title=[x]", "sim=b"},
                                                     {{"[fltsim.0]", "title=[x]", "sim=b"}},
                                                     {{"[fltsim.0]"}}},
                                           SplitCase{"CommentedHeaderEndsTheSection",
                                                     {"[fltsim.0]", "title=a", "//[fltsim.1]", "title=b"},
                                                     {{"[fltsim.0]", "title=a"}},
                                                     {{"[fltsim.0]", "title=a"}}},
                                           SplitCase{"HeaderWithCommentStartsOne",
                                                     {"[fltsim.0]", "title=a", "[fltsim.1] // old", "title=b"},
                                                     {{"[fltsim.0]", "title=a"}, {"[fltsim.1] // old", "title=b"}},
                                                     {{"[fltsim.0]", "title=a"}, {"[fltsim.1] // old", "title=b"}}},
                                           SplitCase{"NoHeader", {"[General]", "title=a"}, {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

class LiveryFile : public livery_testing::LiveryTest {};

// The empty first value is passed over and the blanks around "=" are accepted. A320 then wins
// although it stands in [fltsim.0] and B738 follows under [General].
TEST_F(LiveryFile, TheFirstAtcModelValueCountsWherever) {
    const Lines lines{"[fltsim.0]", "atc_model=", "atc_model = A320", "[General]", "atc_model=B738"};
    EXPECT_EQ(gf_atcModel("p/aircraft.cfg", lines), "A320");
}

// Three outcomes, each with its own report list: a code known to the fixes is replaced, an unknown
// code gives an empty result, and an empty value is reported as a missing line. The reports write
// the path with backslashes.
TEST_F(LiveryFile, ModelCodesAreFixedOrReported) {
    EXPECT_EQ(gf_atcModel("p/aircraft.cfg", {"atc_model=B73H"}), "B738");
    EXPECT_EQ(gf_atcModel("q/aircraft.cfg", {"atc_model=XXXX"}), "");
    EXPECT_EQ(gf_atcModel("r/aircraft.cfg", {"atc_model="}), "");
    EXPECT_THAT(gf_reportLines(livery_reports::ModelFixes),
                ElementsAre("Model fix: B73H found in p\\aircraft.cfg changed into B738"));
    EXPECT_THAT(gf_reportLines(livery_reports::InvalidModelCodes), ElementsAre("XXXX             in q\\aircraft.cfg"));
    EXPECT_THAT(gf_reportLines(livery_reports::InvalidCfgFiles),
                ElementsAre("Line atc_model= is missing in [General] section of r\\aircraft.cfg"));
}

// Writes the byte order mark FF FE, then each character as its low byte and a zero: "A" becomes 41
// 00. This holds for ASCII input, where one byte is one character; UTF-8 sequences would be split
// into separate characters.
std::string lf_utf16le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct EncodingCase {
    const char* name;
    std::string bytes;
};

class LiveryFileEncodings : public livery_testing::LiveryTest, public ::testing::WithParamInterface<EncodingCase> {};

// Plain ASCII apart from what replaces %s, so the suffix alone makes the Utf8 and Windows1252
// cases differ in their bytes.
const std::string cfgText =
    "[fltsim.0]\r\ntitle=KLM 737 %s\r\natc_parking_codes=KLM\r\nsim=B738\r\ntexture=KLM\r\n\r\n"
    "[General]\r\natc_model=B738\r\n";

// Works on a copy and replaces the two characters "%s", leaving cfgText ready for the next case.
std::string lf_cfg(const std::string& suffix) {
    std::string text = cfgText;
    text.replace(text.find("%s"), 2, suffix);
    return text;
}

TEST_P(LiveryFileEncodings, GiveTheSameLivery) {
    // The folders and the .air file match the texture=KLM and sim=B738 lines of the text, so the
    // section has what it refers to.
    const fs::path planes = aircraft("planes/b738", {"model/", "texture.KLM/", "B738.air"});
    const fs::path file = write("planes/b738/aircraft.cfg", GetParam().bytes);
    const std::list<LiveryData> liveries = gf_searchLiveriesinFile(3, file);
    ASSERT_EQ(liveries.size(), 1u);
    // Whatever the input encoding, the title is expected in UTF-8, with é as C3 A9. The folder
    // index is the 3 passed to the search.
    EXPECT_EQ(liveries.front(),
              (LiveryData{"KLM 737 Caf\xC3\xA9", "",
                          AircraftIdentity{gf_internAirline("KLM"), 0, gf_internModel("B738"), 0, 0}, 3}));
}

// In the Windows1252 case E9 is followed by a carriage return, which is not valid UTF-8, so the
// bytes cannot be read as that.
INSTANTIATE_TEST_SUITE_P(Cases, LiveryFileEncodings,
                         ::testing::Values(EncodingCase{"Utf8", lf_cfg("Caf\xC3\xA9")},
                                           EncodingCase{"Utf8WithBom", "\xEF\xBB\xBF" + lf_cfg("Caf\xC3\xA9")},
                                           EncodingCase{"Windows1252", lf_cfg("Caf\xE9")},
                                           EncodingCase{"Utf16LittleEndian",
                                                        [] {
                                                            // The "?" is an ASCII placeholder that occurs
                                                            // nowhere else in the text, so the search finds the
                                                            // low byte to change; the zero after it is already
                                                            // right.
                                                            std::string bytes = lf_utf16le(lf_cfg("Caf?"));
                                                            bytes[bytes.find('?')] = '\xE9';  // U+00E9 is E9 00
                                                            return bytes;
                                                        }()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that does not exist is no error: the result is empty and the log does not mention it.
TEST_F(LiveryFile, AMissingFileGivesNothingSilently) {
    EXPECT_TRUE(gf_searchLiveriesinFile(1, folder.path() / "none" / "aircraft.cfg").empty());
    EXPECT_THAT(folder.logBody(), Not(HasSubstr("none")));
}

// Here the path exists but yields no text, so unlike a missing file it leaves a line in the log.
TEST_F(LiveryFile, AFileWithoutEncodingIsLogged) {
    fs::create_directories(folder.path() / "odd" / "aircraft.cfg");  // a folder cannot be opened
    EXPECT_TRUE(gf_searchLiveriesinFile(1, folder.path() / "odd" / "aircraft.cfg").empty());
    EXPECT_THAT(folder.logBody(), HasSubstr("! No text encoding detected for "));
}

// Each file fails for another reason: p has a section number just above the limit of 10000, q
// lacks a model line and r has no fltsim section. The unknown code in r is still reported, so the
// model check does not depend on finding a section.
TEST_F(LiveryFile, ARejectedFileGivesNoLiveryButItsModelIsChecked) {
    aircraft("p", {"model/", "texture.KLM/", "B738.air"});
    const fs::path tooHigh = write("p/aircraft.cfg", "[fltsim.10001]\ntitle=x\natc_model=B738\n");
    EXPECT_TRUE(gf_searchLiveriesinFile(1, tooHigh).empty());
    const fs::path noModel = write("q/aircraft.cfg", "[fltsim.0]\ntitle=y\n");
    EXPECT_TRUE(gf_searchLiveriesinFile(1, noModel).empty());
    const fs::path empty = write("r/aircraft.cfg", "[General]\natc_model=XXXX\n");
    EXPECT_TRUE(gf_searchLiveriesinFile(1, empty).empty());
    // The fixture's lines helper sorts the reports, so the expected order is by text and not by
    // call: "<" comes before "L".
    EXPECT_EQ(lines(livery_reports::InvalidCfgFiles),
              (Lines{"<root>\\p\\aircraft.cfg contains a [fltsim.x] section with a number < 0 or > 10000",
                     "Line atc_model= is missing in [General] section of <root>\\q\\aircraft.cfg"}));
    EXPECT_EQ(lines(livery_reports::NoFltsimFiles), (Lines{"<root>\\r\\aircraft.cfg"}));
    EXPECT_EQ(lines(livery_reports::InvalidModelCodes), (Lines{"XXXX             in <root>\\r\\aircraft.cfg"}));
}

// Both folders are complete and the text is the same, so only the repeated title can stop the
// second file.
TEST_F(LiveryFile, ATitleIsGivenOutOnceAcrossFiles) {
    aircraft("a", {"model/", "texture.KLM/", "B738.air"});
    aircraft("b", {"model/", "texture.KLM/", "B738.air"});
    const std::string text =
        "[fltsim.0]\ntitle=KLM One\natc_parking_codes=KLM\nsim=B738\ntexture=KLM\n"
        "[General]\natc_model=B738\n";
    EXPECT_EQ(gf_searchLiveriesinFile(1, write("a/aircraft.cfg", text)).size(), 1u);
    // Relies on the call above having given out "KLM One" first; with the two swapped, the report
    // would name folder a.
    EXPECT_TRUE(gf_searchLiveriesinFile(2, write("b/aircraft.cfg", text)).empty());
    EXPECT_EQ(lines(livery_reports::IncompleteSections),
              (Lines{"<root>\\b [fltsim.0] title 'KLM One' already exists"}));
}

}  // namespace
