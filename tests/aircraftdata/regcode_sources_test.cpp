// Registration-code sources: the AIG file with its header and duplicate rule, the user's text
// files line by line, and the titles without registrations that the liveries scan skips.
#include "aircraftdata/regcode_sources.h"

#include "aircraftdata/data_file_decrypt.h"
#include "support/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Declared outside the unnamed namespace, in the namespace of RegcodeRecord: the comparison inside
// std::vector finds it by argument type, and that lookup would not reach into the unnamed one. The
// order of the registrations counts.
bool operator==(const RegcodeRecord& a, const RegcodeRecord& b) {
    return a.title == b.title && a.regcodes == b.regcodes && a.special == b.special;
}

// Stands here for the same lookup reason. The quotes make stray blanks visible in a failure
// message.
void PrintTo(const RegcodeRecord& r, std::ostream* os) {
    *os << "{'" << r.title << "' [";
    for (const auto& code : r.regcodes) *os << "'" << code << "' ";
    *os << "] " << (r.special ? "special" : "plain") << "}";
}

namespace {

using Records = std::vector<RegcodeRecord>;

// Leaves the root element open, so a row adds its elements and closes it. Without the meta element
// or its sim entry a file gives no records.
const char* const regcodeHeader =
    "<?xml version=\"1.0\"?>\n<root>\n<meta><info name=\"author\" value=\"Tarnwick_P3D\"/>"
    "<info name=\"copyright\" value=\"(c) maker\"/><info name=\"sim\" value=\"3\"/></meta>\n";

struct AigCase {
    const char* name;
    std::string xml;
    // Checked even when ok is false, since a failed read can still deliver records.
    Records expected;
    bool ok;
    // Searched for in the log; an empty string is found in any log, so it checks nothing.
    const char* logged;
};

class AigRegcodesTest : public ::testing::TestWithParam<AigCase> {
protected:
    ScratchFolder folder;
};

TEST_P(AigRegcodesTest, ReadsTheRecordsItsFileHolds) {
    const AigCase& c = GetParam();
    folder.write("AIG-regcodes.xml", c.xml);
    Records records;
    EXPECT_EQ(gf_readAigRegcodes(folder.path() / "AIG-regcodes.xml", records), c.ok);
    EXPECT_EQ(records, c.expected);
    EXPECT_THAT(folder.logBody(), HasSubstr(c.logged));
}

// Elements without a title, or with an empty one, are dropped, so the five of the first row give
// three records. A title is compared only with the one before it: A, A, B, A keeps the first,
// third and fourth, and the read returns false although those records stay. Empty parts between
// commas are skipped, so "PH-AAA, ,PH-AAB," gives two registrations.
INSTANTIATE_TEST_SUITE_P(
    Files, AigRegcodesTest,
    ::testing::Values(
        AigCase{"RecordsWithTrimmedRegistrations",
                std::string(regcodeHeader) +
                    "<aig><l t='AIG 737 KLM' r='PH-BXA, PH-BXB ,PH-BXC'/><l t='AIG 777 KLM' r='PH-BQA' s='true'/>"
                    "<l t='AIG 787 KLM'/><l t='' r='PH-X'/><l r='PH-Y'/></aig></root>",
                {{"AIG 737 KLM", {"PH-BXA", "PH-BXB", "PH-BXC"}, false},
                 {"AIG 777 KLM", {"PH-BQA"}, true},
                 {"AIG 787 KLM", {}, false}},
                true,
                "    3 liveries read from AIG-regcodes.xml"},
        AigCase{"RepeatedTitleOnlyRightAfterItself",
                std::string(regcodeHeader) +
                    "<aig><l t='A' r='PH-AAA'/><l t='A' r='PH-BBB'/><l t='B' r='PH-CCC'/><l t='A' "
                    "r='PH-DDD'/></aig></root>",
                {{"A", {"PH-AAA"}, false}, {"B", {"PH-CCC"}, false}, {"A", {"PH-DDD"}, false}},
                false,
                "==> Duplicate title 'A' (same as previous)"},
        AigCase{"StrayCommasGiveNoEmptyRegistration",
                std::string(regcodeHeader) + "<aig><l t='A' r='PH-AAA, ,PH-AAB,'/><l t='B' r=' , '/></aig></root>",
                {{"A", {"PH-AAA", "PH-AAB"}, false}, {"B", {}, false}},
                true,
                "    2 liveries read from"},
        AigCase{"OneLivery",
                std::string(regcodeHeader) + "<aig><l t='A' r='PH-AAA'/></aig></root>",
                {{"A", {"PH-AAA"}, false}},
                true,
                "    1 livery read from"},
        AigCase{"NoAigElement",
                std::string(regcodeHeader) + "<liveries/></root>",
                {},
                false,
                "==> No <aig> node found in XML."},
        AigCase{"HeaderWithoutSimulatorEntry",
                "<root><meta><info name='copyright' value='(c)'/></meta><aig><l t='A'/></aig></root>",
                {},
                false,
                ""},
        AigCase{"NoHeader", "<root><aig><l t='A'/></aig></root>", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be parsed is deleted by the reader, and an absent one is reported by name.
// Both calls return false and add no records.
TEST(AigRegcodesFile, ThatDoesNotLoadIsReportedAndRemoved) {
    ScratchFolder folder;
    folder.write("AIG-regcodes.xml", "<root><aig>");
    Records records;
    EXPECT_FALSE(gf_readAigRegcodes(folder.path() / "AIG-regcodes.xml", records));
    EXPECT_FALSE(fs::exists(folder.path() / "AIG-regcodes.xml"));
    EXPECT_FALSE(gf_readAigRegcodes(folder.path() / "absent.xml", records));
    EXPECT_TRUE(records.empty());
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("==> Failed to load "));
    EXPECT_THAT(log, HasSubstr("absent.xml"));
}

struct LineCase {
    const char* name;
    std::string line;
    Records expected;
    bool ok;
    const char* logged;  // "" when nothing particular is logged
};

class RegcodeLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    ScratchFolder folder;
};

TEST_P(RegcodeLineTest, GivesItsRecord) {
    const LineCase& c = GetParam();
    folder.write("my_regcodes/mine.txt", c.line + "\n");
    Records records;
    EXPECT_EQ(gf_readRegcodeFiles(folder.path() / "my_regcodes", records), c.ok);
    EXPECT_EQ(records, c.expected);
    EXPECT_THAT(folder.logBody(), HasSubstr(c.logged));
}

// One registration, or a # in the third field, makes a record special. The count is taken before
// wrong lengths are removed: "PH, PH-BXB" keeps one registration but is plain. Lengths from three
// to twelve pass. If the sole registration is too long the title is lost too, while "PH,XY" leaves
// the title without registrations. Those cases return false; lines with four fields or only five
// characters are skipped and still give true.
INSTANTIATE_TEST_SUITE_P(
    Lines, RegcodeLineTest,
    ::testing::Values(
        LineCase{"OneRegistrationIsSpecial",
                 "KLM 737;PH-BXA",
                 {{"KLM 737", {"PH-BXA"}, true}},
                 true,
                 "    1 livery read from"},
        LineCase{
            "TwoRegistrationsAreNot", "KLM 737; PH-BXA , PH-BXB", {{"KLM 737", {"PH-BXA", "PH-BXB"}, false}}, true, ""},
        LineCase{"HashMarksSpecial", "KLM 737;PH-BXA,PH-BXB; # ", {{"KLM 737", {"PH-BXA", "PH-BXB"}, true}}, true, ""},
        LineCase{"OtherThirdFieldIsNotSpecial",
                 "KLM 737;PH-BXA,PH-BXB;x",
                 {{"KLM 737", {"PH-BXA", "PH-BXB"}, false}},
                 true,
                 ""},
        LineCase{"TitleAndSemicolon", "KLM 737;", {{"KLM 737", {}, false}}, true, ""},
        LineCase{"TitleAlone", "\tKLM 737  ", {{"KLM 737", {}, false}}, true, ""},
        LineCase{"WrongLengthIsReportedOthersKeptTrimmed",
                 "KLM 737;PH, PH-BXB",
                 {{"KLM 737", {"PH-BXB"}, false}},
                 false,
                 "==> wrong regcode length 'PH' in "},
        LineCase{
            "OnlyRegistrationTooLong", "KLM 737;PH-ABCDEFGHIJK", {}, false, "wrong regcode length 'PH-ABCDEFGHIJK'"},
        LineCase{"NoValidRegistrationLeavesTheTitle",
                 "KLM 737;PH,XY",
                 {{"KLM 737", {}, false}},
                 false,
                 "wrong regcode length 'XY'"},
        LineCase{"LengthLimitsThreeAndTwelve",
                 "KLM 737;ABC,PH-ABCDEFGHI",
                 {{"KLM 737", {"ABC", "PH-ABCDEFGHI"}, false}},
                 true,
                 ""},
        LineCase{"FourFieldsAreSkipped", "KLM 737;PH-BXA;#;x", {}, true, "    0 liveries read from"},
        LineCase{"FiveCharactersAreIgnored", "A;PH-", {}, true, "    0 liveries read from"},
        LineCase{"BlankLineIgnored", "      ", {}, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// a.txt comes first although b.TXT is written first, and the extension matches in either case. The
// .bak file and the subfolder are passed over. The byte-order mark must not become part of Title
// B, nor the carriage return part of a registration.
TEST(RegcodeFiles, ReadEveryTxtFileWithBomAndCrlfInNameOrder) {
    ScratchFolder folder;
    folder.write("my_regcodes/b.TXT", "\xEF\xBB\xBFTitle B;PH-BBB\r\nTitle C;\r\n");
    folder.write("my_regcodes/a.txt", "Title A;PH-AAA,PH-AAB\n");
    folder.write("my_regcodes/c.TXT.bak", "Title X;PH-XXX\n");
    folder.write("my_regcodes/deeper/d.txt", "Title D;PH-DDD\n");
    Records records;
    EXPECT_TRUE(gf_readRegcodeFiles(folder.path() / "my_regcodes", records));
    EXPECT_EQ(
        records,
        (Records{{"Title A", {"PH-AAA", "PH-AAB"}, false}, {"Title B", {"PH-BBB"}, true}, {"Title C", {}, false}}));
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("    2 liveries read from " + (folder.path() / "my_regcodes" / "b.TXT").string()));
    EXPECT_THAT(log, HasSubstr("    1 livery read from " + (folder.path() / "my_regcodes" / "a.txt").string()));
}

// The text as UTF-16 with its byte-order mark, as Notepad saves it.
std::string lf_utf16(std::u16string_view text, bool bigEndian) {
    // The mark tells the reader the byte order, so it must match the order in which the loop
    // writes each unit: U+00C9 becomes 00 C9 in big-endian and C9 00 in little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The same title is stored as UTF-16 little-endian, as UTF-16 big-endian and as single bytes
// without a mark; all three must arrive in one spelling. Equal titles from different files stay
// separate records.
TEST(RegcodeFiles, AreReadByTheirCharset) {
    ScratchFolder folder;
    folder.write("my_regcodes/a.txt", lf_utf16(u"Title \u00E9;PH-\u00C9AA\r\n", false));
    folder.write("my_regcodes/b.txt", lf_utf16(u"Title \u00E9;PH-\u00C9AB\r\n", true));
    // Split into two literals because a hex escape takes in all hex digits that follow it: \xC9
    // directly before AC would be read as one oversized value.
    folder.write("my_regcodes/c.txt",
                 "Title \xE9;PH-\xC9"
                 "AC\r\n");
    Records records;
    EXPECT_TRUE(gf_readRegcodeFiles(folder.path() / "my_regcodes", records));
    EXPECT_EQ(records, (Records{{"Title \u00E9", {"PH-\u00C9AA"}, true},
                                {"Title \u00E9", {"PH-\u00C9AB"}, true},
                                {"Title \u00E9", {"PH-\u00C9AC"}, true}}));
    // Zero bytes here would mean that UTF-16 text had been handled as single bytes. The string is
    // built with a count, because a "\0" literal would convert to an empty string, which is found
    // in any text.
    EXPECT_THAT(folder.logBody(), Not(HasSubstr(std::string(1, '\0'))));
}

// my_regcodes is not created here: a missing folder is not treated as an empty one but throws, so
// a caller must create it first or catch the error.
TEST(RegcodeFiles, MissingFolderRaisesTheFileSystemError) {
    ScratchFolder folder;
    Records records;
    EXPECT_THROW(gf_readRegcodeFiles(folder.path() / "my_regcodes", records), fs::filesystem_error);
}

// The don't-use readers work on the program folder's fixed paths.
class DontUseTitlesTest : public ::testing::Test {
protected:
    // The readers use relative paths below input, so the whole process moves into the scratch
    // folder; the old folder has to be saved first.
    void SetUp() override {
        previous = fs::current_path();
        fs::current_path(folder.path());
    }
    // Runs before the members are destroyed, so the scratch folder is no longer the current one
    // when it goes; Windows refuses to remove a current folder.
    void TearDown() override { fs::current_path(previous); }
    ScratchFolder folder;
    fs::path previous;
};

TEST_F(DontUseTitlesTest, AreTheTitlesWithoutRegistrations) {
    // AIG B has no r attribute and AIG C an empty one; both count as titles without registrations.
    folder.write(
        "input/AIG-regcodes.xml",
        std::string(regcodeHeader) + "<aig><l t='AIG A' r='PH-AAA'/><l t='AIG B'/><l t='AIG C' r=''/></aig></root>");
    folder.write("input/my_regcodes/mine.txt", "Mine A;\nMine B;PH-BBB\n");
    // The entry already present must survive: both readers append, in the order they are called.
    std::vector<std::string> titles{"earlier"};
    gf_readAigDontUseTitles(titles);
    gf_readFileDontUseTitles(titles);
    EXPECT_EQ(titles, (std::vector<std::string>{"earlier", "AIG B", "AIG C", "Mine A"}));
    EXPECT_TRUE(fs::exists("input/AIG-regcodes.xml"));  // its caller removes it
    const std::string log = folder.logBody();
    EXPECT_THAT(log, HasSubstr("    2 don't use titles read\n"));
    EXPECT_THAT(log, HasSubstr("    1 don't use title read from files in input/my_regcodes"));
}

// Decrypts into the scratch folder, so the reader, which deletes a file it cannot parse, works on
// a copy. The input folder comes from a macro that the build must define.
TEST(DemoData, AigRegcodesDecryptAndLoad) {
    ScratchFolder folder;
    const fs::path plain = folder.path() / "AIG-regcodes.xml";
    ASSERT_TRUE(gf_streamDecrypt(fs::path(TARNWICK_DEMO_INPUT_DIR) / "AIG-regcodes.enc", plain));
    Records records;
    EXPECT_TRUE(gf_readAigRegcodes(plain, records));
    EXPECT_GT(records.size(), 100u);
    for (const RegcodeRecord& record : records)
        for (const std::string& regcode : record.regcodes)
            EXPECT_EQ(regcode.find(' '), std::string::npos) << record.title;
    EXPECT_THAT(folder.logBody(), HasSubstr(std::to_string(records.size()) + " liveries read from AIG-regcodes.xml"));
}

}  // namespace
