// Where learned files lie: one path for every kind of airport file name, publishers made into
// safe folder names, and names that have no learned file.
#include "airportparking/learned_path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Runs a table of airport file names and publishers through gf_learnedApfPath and compares each
// result with the one learned path expected for it. For archive/thirdparty names the publisher
// folder comes from the name itself, for my_thirdparty names from the publisher argument. The last
// test checks gf_publisherFolder, the cleaning of a publisher into a folder name, on its own.
struct PathCase {
    const char* label;
    const char* name;
    const char* publisher;
    const char* expected;  // generic form; "" when there is no learned file
};

// GoogleTest finds this through the type's namespace and shows the label in place of a dump of
// bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class LearnedPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LearnedPathTest, DerivesOnePathForReadingAndSaving) {
    const PathCase& c = GetParam();
    // The generic form has forward slashes on every platform, and an empty path compares equal to
    // "".
    EXPECT_EQ(gf_learnedApfPath(c.name, c.publisher).generic_string(), c.expected);
}

// The label becomes part of the test name, so it has to be unique and made of letters, digits or
// underscores. A missing publisher folder means no learned file for an archived name, but for a
// my_thirdparty name an empty publisher just leaves that folder out. The extension keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Names, LearnedPathTest,
    ::testing::Values(
        PathCase{"archivedStock", "archive/stock/EHAM.xml", "stock", "airports/learned/stock/EHAM.xml"},
        PathCase{"archivedStockUpperCaseExtension", "archive/stock/EHAM.XML", "", "airports/learned/stock/EHAM.XML"},
        PathCase{"archivedSimaddon", "archive/simaddon/EHLE.xml", "simaddon", "airports/learned/simaddon/EHLE.xml"},
        PathCase{"archivedThirdpartyWithEscapedBlank", "archive/thirdparty/Drzewiecki%20Design/EPWA.xml", "other",
                 "airports/learned/thirdparty/Drzewiecki Design/EPWA.xml"},
        PathCase{"archivedThirdpartyWithoutPublisherFolder", "archive/thirdparty/EHAM.xml", "", ""},
        PathCase{"archivedThirdpartyClimbingOut", "archive/thirdparty/../EHAM.xml", "",
                 "airports/learned/thirdparty/EHAM.xml"},
        PathCase{"generatedSimaddon", "airports/my_ORBX/EHLE.xml", "simaddon", "airports/learned/simaddon/EHLE.xml"},
        PathCase{"oldSimaddonFolder", "airports/my_simaddon/EHLE.xml", "simaddon",
                 "airports/learned/simaddon/EHLE.xml"},
        PathCase{"generatedThirdparty", "airports/my_thirdparty/EHRD.xml", "Taxi2Gate",
                 "airports/learned/thirdparty/Taxi2Gate/EHRD.xml"},
        PathCase{"thirdparty2024", "airports\\my_thirdparty2024\\EHRD.xml", "Taxi2Gate",
                 "airports/learned/thirdparty/Taxi2Gate/EHRD.xml"},
        PathCase{"publisherWithSeparators", "airports/my_thirdparty/EHRD.xml", " A/B\\C ",
                 "airports/learned/thirdparty/A B C/EHRD.xml"},
        PathCase{"emptyPublisher", "airports/my_thirdparty/EHRD.xml", "", "airports/learned/thirdparty/EHRD.xml"},
        PathCase{"publisherOfDots", "airports/my_thirdparty/EHRD.xml", "..", "airports/learned/thirdparty/EHRD.xml"},
        PathCase{"localStock", "airports/stock/EHAM.xml", "", "airports/learned/stock/EHAM.xml"},
        PathCase{"localOtherFolder", "airports/mine/sub/EHAM.xml", "", "airports/learned/mine/sub/EHAM.xml"},
        PathCase{"localClimbingOut", "airports/../../home/EHAM.xml", "", ""},
        PathCase{"localWithDrive", "airports/C:/EHAM.xml", "", ""},
        PathCase{"otherExtension", "archive/stock/EHAM.txt", "", ""}, PathCase{"empty", "", "", ""},
        PathCase{"unknownPlace", "elsewhere/EHAM.xml", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// %20 is decoded before the trimming, so "..%20" ends up empty and does not keep an odd tail.
// Characters that a folder name cannot hold become blanks, then blanks at both ends and dots at
// the end go. An empty result means that there is no publisher folder, which also keeps ".." out
// of the path.
TEST(PublisherFolderTest, KeepsOnlyWhatAFolderNameCanHold) {
    EXPECT_EQ(gf_publisherFolder("Drzewiecki%20Design"), "Drzewiecki Design");
    EXPECT_EQ(gf_publisherFolder("a:b*c?d\"e<f>g|h"), "a b c d e f g h");
    EXPECT_EQ(gf_publisherFolder("  Fly\tTampa  "), "Fly Tampa");
    EXPECT_EQ(gf_publisherFolder("Sim-Wings."), "Sim-Wings");
    EXPECT_EQ(gf_publisherFolder(" . . "), "");
    EXPECT_EQ(gf_publisherFolder("..%20"), "");
    EXPECT_EQ(gf_publisherFolder(""), "");
}

}  // namespace
