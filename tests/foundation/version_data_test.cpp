// Version numbers, fixed-length codes and the user-error texts.
#include "foundation/version_data.h"

#include "foundation/fixed_code.h"
#include "foundation/log.h"
#include "foundation/user_error.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace {

// Runs the parse with the log open and returns the result and what it logged.
std::pair<VersionData, std::string> parseLogged(const std::string& text) {
    // Declared first, so the folder outlives the log file opened in it. Each call has its own
    // folder, so the text returned holds the lines of this one parse.
    const testing_support::TempFolder scratch;
    gf_openLogIn(scratch.path());
    const VersionData version = VersionData::parse(text);
    return {version, testing_support::closeAndReadLogBody(scratch.path())};
}

TEST(VersionData, ParsesDottedAndJsonTextsAndLogsFailures) {
    struct Case {
        const char* text;
        VersionData expected;
        // Compared with the whole log body, so an empty text also proves that nothing was logged.
        const char* logged;
    };
    // Dotted text needs exactly three numbers and no spaces around them. The eleven-digit number
    // has the right form but is too large, hence the other message. In JSON a member that is
    // missing or not an integer becomes 0 and the others are kept. 4294967308 is 2^32 + 12 and
    // would wrap to 12, so there the whole version is refused.
    const Case cases[] = {
        {"12.2.0", {12, 2, 0}, ""},
        {"", {0, 0, 0}, ""},
        {" 12.2.0", {0, 0, 0}, "VersionData exception: invalid version format\n"},
        {"12.2", {0, 0, 0}, "VersionData exception: invalid version format\n"},
        {"12.2.0.1", {0, 0, 0}, "VersionData exception: invalid version format\n"},
        {"99999999999.0.0", {0, 0, 0}, "VersionData exception: parse error in version string\n"},
        {R"({"major": 12, "minor": 1, "patch": 3})", {12, 1, 3}, ""},
        {R"(  {"major": 12, "patch": 3} )", {12, 0, 3}, ""},
        {R"({"major": 12, "minor": "1", "patch": 3})", {12, 0, 3}, ""},
        {R"({"major": 12, "minor": 1.5, "patch": -3})", {12, 0, -3}, ""},
        // Beyond 32 bits the member would wrap into another version.
        {R"({"major": 4294967308, "minor": 0, "patch": 0})",
         {0, 0, 0},
         "VersionData exception: parse error in version string\n"},
    };
    for (const auto& c : cases) {
        const auto [version, logged] = parseLogged(c.text);
        EXPECT_EQ(version, c.expected) << c.text;
        EXPECT_EQ(logged, c.logged) << c.text;
    }
}

TEST(VersionData, BrokenJsonGivesZeroAndLogsTheReadersError) {
    const auto [version, logged] = parseLogged("{\"major\": ");
    EXPECT_EQ(version, VersionData{});
    // Only the start is compared, because the rest of the message is worded by the JSON library.
    EXPECT_EQ(logged.rfind("VersionData exception: [json.exception.parse_error", 0), 0u) << logged;
}

TEST(VersionData, OverlongTextGivesZeroWithoutOverflowingTheStack) {
    // Version texts come from the download site and the parameter file.
    const auto [version, logged] = parseLogged(std::string(1'000'000, '1') + ".2.3");
    EXPECT_EQ(version, VersionData{});
    // A matcher that recurses for each character would run out of stack on a million digits. The
    // text is refused for its form, not as a number that is too large, although it would be that
    // as well.
    EXPECT_EQ(logged, "VersionData exception: invalid version format\n");
}

TEST(VersionData, ComparesMemberByMemberAndPrintsDotted) {
    const VersionData v{12, 2, 0};
    // The minor number decides before the patch is looked at, so 12.1.9 is below 12.2.0. A
    // negative patch sorts below zero.
    EXPECT_GT(v, (VersionData{12, 1, 9}));
    EXPECT_LT(v, (VersionData{13, 0, 0}));
    EXPECT_LT((VersionData{12, 2, -1}), v);
    EXPECT_NE(v, (VersionData{12, 2, 1}));
    EXPECT_EQ(v.toString(), "12.2.0");
    EXPECT_EQ(g_programVersion, VersionData::parse(g_programVersionText));
    // This ties v to the program version: when the version changes, v has to follow, and so do the
    // neighbours compared with it above.
    EXPECT_EQ(g_programVersion, v);
}

TEST(FixedCode, AcceptsExactlyNLettersOrDigits) {
    EXPECT_EQ(FixedCode<4>("eham").toString(), "EHAM");
    EXPECT_EQ(FixedCode<4>("K2X9").toString(), "K2X9");
    // Letters are stored in upper case, so codes that differ only in case are equal.
    EXPECT_EQ(FixedCode<3>("kLm"), FixedCode<3>("KLM"));
    EXPECT_NE(FixedCode<3>("KLM"), FixedCode<3>("KLN"));
    // The last entry ends at its zero byte when read as a C string, so it fails as the two letters
    // "eh". "EH\xC3\xA4" has the right length of four bytes and fails on its characters.
    for (const char* bad : {"EHA", "EHAMX", "EH-M", "", "EH M", "EH\xC3\xA4", "eh\0m"}) {
        try {
            FixedCode<4>{std::string_view(bad)};
            // Reached only when the constructor did not throw; without it an accepted code would
            // pass unnoticed.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "FixedCode: invalid string (length/charset)");
        }
    }
    // With the length given, the zero byte is part of the four characters and is itself refused.
    EXPECT_THROW(FixedCode<4>(std::string_view("eh\0m", 4)), std::invalid_argument);
}

TEST(FixedCode, EmptyCodeMeansNoCode) {
    // The empty code comes from the default constructor, since the constructor from text refuses
    // "".
    const FixedCode<4> none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.toString(), "");
    EXPECT_FALSE(FixedCode<4>("EGLL").isEmpty());
    EXPECT_NE(none, FixedCode<4>("0000"));
}

TEST(UserError, TextIsCodeAndMessageExceptForCode99) {
    EXPECT_STREQ(vel::UserErrorException(41, "x").what(), "41: x");
    EXPECT_STREQ(vel::UserErrorException(99, "x").what(), "x");
    // Binding to the base class shows that a handler for std::runtime_error gets the same text.
    // The const reference keeps the temporary alive until the end of the test.
    const std::runtime_error& asRuntime = vel::UserErrorException(533, "/a does not contain liveries");
    EXPECT_STREQ(asRuntime.what(), "533: /a does not contain liveries");

    using namespace vel::user_error;
    // The constant brings both the number and the wording, and the arguments fill the gaps in the
    // order given. what() points into a temporary that ends with the statement, so the pointer
    // must not be kept.
    EXPECT_STREQ(vel::gf_userError(notInProgramFolder, "Tarnwick_P3D", "docs").what(),
                 "41: Tarnwick_P3D must be run from the docs folder!");
    EXPECT_STREQ(vel::gf_userError(emptyXmlAttribute, "models", "model", "code").what(),
                 "61: In XML file section [models], element [model], attribute [code] is empty.");
    EXPECT_STREQ(vel::gf_userError(noLiveriesFound).what(), "53: no liveries found");
    EXPECT_STREQ(vel::gf_userError(airportsDatabase, "bad line 7").what(), "88: bad line 7");
    // The attribute comes before the element here, while the empty-attribute error above takes
    // section, element and then attribute.
    EXPECT_STREQ(vel::gf_userError(missingRequiredAttribute, "title", "livery").what(),
                 "999: Missing required attribute 'title' in <livery>");
}

}  // namespace
