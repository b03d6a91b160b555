// Key lines, section headers and the check of section numbers.
#include "aircraftdata/livery_key_lines.h"

#include "livery_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Tests three steps over the lines of an aircraft configuration file: splitting a key line into
// its value, taking the number text out of a section header, and checking the numbers of a whole
// file. The first two are tables of cases, where a row holds a line and the expected result. The
// third uses a fixture, because its outcome also shows in report lists and in the log. A header in
// an odd form gets the number 10000, which the check still lets through.
struct KeyLineCase {
    const char* name;
    std::string line;
    LiveryKey key;
    // No value means the line must be refused, either because its key differs or because nothing
    // usable follows the equals sign.
    std::optional<std::string> value;
};

class KeyLines : public ::testing::TestWithParam<KeyLineCase> {};

TEST_P(KeyLines, MatchWholeLinesOfTheirKey) {
    const KeyLineCase& c = GetParam();
    const std::optional<std::string_view> value = gf_keyValue(c.line, c.key);
    // Stops the case on a mismatch, since the next line reads both optionals once the first holds
    // a value.
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.line;
    if (value) EXPECT_EQ(*value, *c.value);

    // Filled beforehand to show that a refused line leaves the caller's string as it was.
    std::string kept = "before";
    EXPECT_EQ(gf_readKeyLine(c.line, c.key, kept), c.value.has_value());
    EXPECT_EQ(kept, c.value.value_or("before"));
}

// The key must match as a whole but in any case. The first equals sign splits the line, so
// "title=A=B" gives "A=B". Blanks around key and value go, including tab, vertical tab and
// carriage return, while a carriage return inside the value refuses the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLines,
    ::testing::Values(KeyLineCase{"CapitalsAndBlanks", "  TITLE =  KLM Boeing 737  ", LiveryKey::title,
                                  "KLM Boeing 737"},
                      KeyLineCase{"TabsAndCarriageReturn", "\ttexture\t=\tKLM\r", LiveryKey::texture, "KLM"},
                      KeyLineCase{"CommentStaysInValue", "atc_id=PH-BXA ; old", LiveryKey::atcId, "PH-BXA ; old"},
                      KeyLineCase{"EqualsInValue", "title=A=B", LiveryKey::title, "A=B"},
                      KeyLineCase{"MixedCaseKey", "Atc_Parking_Codes=KLMX,KLM", LiveryKey::atcParkingCodes, "KLMX,KLM"},
                      KeyLineCase{"NothingAfterEquals", "title=", LiveryKey::title, std::nullopt},
                      KeyLineCase{"OnlyBlanksAfterEquals", "model =  \t", LiveryKey::model, std::nullopt},
                      KeyLineCase{"LongerKey", "title2=KLM", LiveryKey::title, std::nullopt},
                      KeyLineCase{"AtcModelIsNoModelLine", "atc_model=B738", LiveryKey::model, std::nullopt},
                      KeyLineCase{"AtcModel", "atc_model=B738", LiveryKey::atcModel, "B738"},
                      KeyLineCase{"SimulatorIsNoSimLine", "simulator=x", LiveryKey::sim, std::nullopt},
                      KeyLineCase{"CommentedOut", "//title=KLM", LiveryKey::title, std::nullopt},
                      KeyLineCase{"NoEquals", "title KLM", LiveryKey::title, std::nullopt},
                      KeyLineCase{"BreakInsideValue", "title=A\rB", LiveryKey::title, std::nullopt},
                      KeyLineCase{"VerticalTabIsBlank", "\vsim\v=\vB738\v", LiveryKey::sim, "B738"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    std::string line;
    // Kept as text, so "007" keeps its zeros. An empty string means the line is no section header.
    std::string number;
};

class HeaderNumbers : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderNumbers, ComeFromTheHeaderLine) { EXPECT_EQ(gf_fltSimNumber(GetParam().line), GetParam().number); }

// A lower or mixed case header with a bad number or trailing text gives "10000", but "[FltSim.x]"
// gives an empty string. Two leading slashes make the line a comment, while a single slash still
// counts as a header in odd form.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderNumbers,
    ::testing::Values(HeaderCase{"Plain", "[fltsim.0]", "0"}, HeaderCase{"MixedCase", "[FltSim.3]", "3"},
                      HeaderCase{"Blanks", " \t[fltsim.12] \r", "12"},
                      HeaderCase{"LeadingZeros", "[fltsim.007]", "007"},
                      HeaderCase{"TrailingComment", "[fltsim.3] // KLM", "10000"},
                      HeaderCase{"NoDigits", "[fltsim.]", "10000"}, HeaderCase{"Negative", "[FLTSIM.-1]", "10000"},
                      HeaderCase{"OddCaseInOddForm", "[FltSim.x]", ""}, HeaderCase{"CommentedOut", "//[fltsim.3]", ""},
                      HeaderCase{"OtherSection", "[General]", ""}, HeaderCase{"SingleSlash", "/[fltsim.3]", "10000"},
                      HeaderCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class SectionNumbers : public livery_testing::LiveryTest {};

TEST_F(SectionNumbers, UpToTenThousandPass) {
    // The limit itself passes, and the title line between the headers is ignored.
    EXPECT_TRUE(gf_checkFltSimNumbers({"[fltsim.0]", "title=a", "[fltsim.10000]"}, "a/aircraft.cfg"));
    EXPECT_TRUE(gf_reportLines(livery_reports::InvalidCfgFiles).empty());
    EXPECT_TRUE(gf_reportLines(livery_reports::NoFltsimFiles).empty());
}

TEST_F(SectionNumbers, AboveTenThousandRejectTheFile) {
    EXPECT_FALSE(gf_checkFltSimNumbers({"[fltsim.0]", "[fltsim.10001]"}, "a/aircraft.cfg"));
    // The report shows the path with a backslash although it was passed with a slash.
    EXPECT_THAT(gf_reportLines(livery_reports::InvalidCfgFiles),
                ElementsAre("a\\aircraft.cfg contains a [fltsim.x] section with a number < 0 or > 10000"));
}

TEST_F(SectionNumbers, ANumberBeyondThirtyTwoBitsIsLogged) {
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number holds. The file
    // is rejected, but through the log instead of the report list.
    EXPECT_FALSE(gf_checkFltSimNumbers({"[fltsim.0]", " [fltsim.4294967296]"}, "a/aircraft.cfg"));
    EXPECT_TRUE(gf_reportLines(livery_reports::InvalidCfgFiles).empty());
    EXPECT_THAT(folder.logBody(), HasSubstr("==> fltsim num  [fltsim.4294967296] incorrect\n"));
}

TEST_F(SectionNumbers, AFileWithoutHeadersIsListedAndPasses) {
    // Having no header is reported but is no reason for rejection.
    EXPECT_TRUE(gf_checkFltSimNumbers({"[General]", "atc_model=B738"}, "a/sim.cfg"));
    EXPECT_THAT(gf_reportLines(livery_reports::NoFltsimFiles), ElementsAre("a\\sim.cfg"));
}

}  // namespace
