// "LiveriesScanned.xml": its attributes in their order, the round trip, and the reader's errors.
#include "aircraftdata/liveries_scanned_file.h"

#include "aircraftdata/code_pools.h"
#include "foundation/user_error.h"
#include "livery_fixture.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::HasSubstr;

// Saves the global ScannedLiveries list to XML and loads it again, checking the list, the files
// and the log. A test fills the list, calls gf_writeLiveriesScanned and clears the list before
// readBack, so that what it then compares can only have come from the file. Other tests put
// hand-written XML in the file's place to reach the reader's corrections and its errors. The
// errors come as a table of cases, run by a fixture derived from the first one.
class LiveriesScannedFile : public livery_testing::LiveryTest {
protected:
    // Sets the dbase mark to 1 and a folder index that is 1 unless given, so neither is zero. A
    // round trip can then show that both come back as 0.
    static LiveryData livery(const char* title, const char* airline, const char* op, const char* model, bool cargo,
                             const char* registration, std::uint16_t folderIndex = 1) {
        return {title, registration,
                AircraftIdentity{gf_internAirline(airline), gf_internAirline(op), gf_internModel(model),
                                 static_cast<std::uint8_t>(cargo), 1},
                folderIndex};
    }

    const fs::path& path() const { return gf_liveryReportPaths().liveriesScanned; }

    // Turns the outcome into text, so one comparison covers both cases: "read" on success,
    // otherwise the message of the exception. A failed expectation then prints the reader's own
    // error.
    std::string readBack() const {
        try {
            gf_readLiveriesScanned();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "read";
    }
};

TEST_F(LiveriesScannedFile, WritesItsAttributesInTheirOrder) {
    // The first livery leaves operator and registration empty. The second fills every field, and
    // its title holds quotes and an ampersand, which XML must escape inside an attribute.
    ScannedLiveries = {livery("KLM 1", "KLM", "", "B738", false, ""),
                       livery("Martinair \"Cargo\" & co", "KLM", "MPH", "B744", true, "PH-CKA")};
    ASSERT_TRUE(gf_writeLiveriesScanned());
    const std::string written = livery_testing::gf_withoutDate(testing_support::readFile(path()));
    const std::string golden =
        testing_support::readFile(fs::path(__FILE__).parent_path() / "golden" / "LiveriesScanned.xml");
    // Stops here if the golden text is empty, so that an empty output cannot match it.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(written, golden);
    EXPECT_THAT(folder.logBody(), HasSubstr("2 liveries in output/LiveriesScanned.xml\n"));
}

TEST_F(LiveriesScannedFile, ReadsBackWhatItWroteSortedWithoutFolderAndDbaseMarks) {
    // Deliberately unsorted and with folder indexes 2, 1, 3 and 1, so that both the sorting and
    // the reset of the index show after reading.
    ScannedLiveries = {livery("Z", "TRA", "", "B738", false, "", 2), livery("B", "KLM", "MPH", "B744", true, "PH-CKA"),
                       livery("A", "KLM", "", "B744", false, "PH-BXA", 3), livery("C", "DLH", "", "A320", false, "")};
    std::list<LiveryData> expected = ScannedLiveries;
    // The file carries neither mark, so the expected copy has them zeroed. Sorted with
    // gf_liveryLess it runs C (DLH), A (KLM without operator), B (KLM with MPH), Z (TRA).
    for (LiveryData& l : expected) {
        l.folderIndex = 0;
        l.ids.fromDbase = 0;
    }
    expected.sort(gf_liveryLess);
    ASSERT_TRUE(gf_writeLiveriesScanned());
    ScannedLiveries.clear();
    EXPECT_EQ(readBack(), "read");
    EXPECT_EQ(ScannedLiveries, expected);
    EXPECT_EQ(ScannedLiveries.front().title, "C");  // DLH before KLM
    EXPECT_THAT(folder.logBody(), HasSubstr("    4 liveries read from output/LiveriesScanned.xml\n"));
}

// Each case is out of order in one field only, with the codes interned in the opposite order
// of their texts, so that an order taken from ids, or a field left out, keeps the file's order.
TEST_F(LiveriesScannedFile, AFileOutOfOrderInAnyOneFieldIsReadSorted) {
    struct Case {
        const char* field;
        std::vector<LiveryData> written;  // titles name their place once sorted
    };
    const std::vector<Case> cases = {
        {"airline", {livery("2", "ZZA", "", "B738", false, ""), livery("1", "AAA", "", "B738", false, "")}},
        {"operator", {livery("2", "KLM", "ZOP", "B738", false, ""), livery("1", "KLM", "AOP", "B738", false, "")}},
        {"no operator first",
         {livery("2", "KLM", "MPH", "B738", false, ""), livery("1", "KLM", "", "B738", false, "")}},
        {"model", {livery("2", "KLM", "", "ZZ99", false, ""), livery("1", "KLM", "", "AA11", false, "")}},
        {"title",
         {livery("2 b", "KLM", "", "B738", false, ""), livery("2 a", "KLM", "", "B738", false, ""),
          livery("1", "KLM", "", "B738", false, "")}},
        {"in order", {livery("1", "KLM", "", "B738", false, ""), livery("2", "KLM", "", "B738", false, "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Replaces whatever the previous case left in the list, so the cases do not mix.
        ScannedLiveries.assign(c.written.begin(), c.written.end());
        ASSERT_TRUE(gf_writeLiveriesScanned());
        ScannedLiveries.clear();
        ASSERT_EQ(readBack(), "read");
        std::vector<std::string> titles;
        for (const LiveryData& l : ScannedLiveries) titles.push_back(l.title);
        // An empty list also counts as sorted; the size check below is what catches lost liveries.
        EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end())) << fmt::format("{}", fmt::join(titles, " | "));
        EXPECT_EQ(titles.size(), c.written.size());
    }
}

// An empty list counts as success, yet no file is created. A caller cannot take a true result as
// proof that the file exists.
TEST_F(LiveriesScannedFile, NothingIsWrittenForNoLivery) {
    ASSERT_TRUE(gf_writeLiveriesScanned());
    EXPECT_FALSE(fs::exists(path()));
}

TEST_F(LiveriesScannedFile, AFailedSaveIsReported) {
    ScannedLiveries = {livery("KLM 1", "KLM", "", "B738", false, "")};
    fs::create_directories(path());  // a folder in the file's place
    EXPECT_FALSE(gf_writeLiveriesScanned());
    EXPECT_THAT(folder.logBody(), HasSubstr("==> Failed to write file output/LiveriesScanned.xml\n"));
}

// The element is named x, not l, and a comment stands beside it. B73H becomes B738 through the
// fixture's fixes entry, and the attributes left out give operator id 0 and an empty registration.
TEST_F(LiveriesScannedFile, ReadsAnyElementAndCorrectsModelCodes) {
    write(path(), "<root><liveries><x a=\"KLM\" m=\"B73H\" t=\"T\" c=\"true\"/><!-- note --></liveries></root>");
    EXPECT_EQ(readBack(), "read");
    ASSERT_EQ(ScannedLiveries.size(), 1u);
    EXPECT_EQ(ScannedLiveries.front(),
              (LiveryData{"T", "", AircraftIdentity{gf_internAirline("KLM"), 0, gf_internModel("B738"), 1, 0}, 0}));
}

// Thousands of distinct codes, short and long, codes that differ in their last byte and codes
// of eight and nine bytes that share their first eight: each livery keeps its own.
TEST_F(LiveriesScannedFile, ManyDistinctCodesEachKeepTheirId) {
    for (int i = 0; i < 3000; ++i) {
        // For example, i = 3 gives A003 and i = 4 gives AIRLINE0004, so all 3000 airline codes
        // differ.
        const std::string airline = i % 3 == 0 ? fmt::format("A{:03}", i) : fmt::format("AIRLINE{:04}", i);
        // Model codes repeat after 700 liveries: i = 0 and i = 700 both give M0000000, while i = 1
        // gives M0000001X. Known codes are thus looked up again among new ones.
        const std::string model = i % 2 == 0 ? fmt::format("M{:07}", i % 700) : fmt::format("M{:07}X", i % 700);
        ScannedLiveries.push_back(
            livery(fmt::format("T{}", i).c_str(), airline.c_str(), i % 4 == 0 ? "OPR" : "", model.c_str(), false, ""));
    }
    std::list<LiveryData> expected = ScannedLiveries;
    for (LiveryData& l : expected) {
        l.folderIndex = 0;
        l.ids.fromDbase = 0;
    }
    expected.sort(gf_liveryLess);
    // Here the list is already in order when written, unlike in the smaller round trip above.
    ScannedLiveries.sort(gf_liveryLess);
    ASSERT_TRUE(gf_writeLiveriesScanned());
    ScannedLiveries.clear();
    EXPECT_EQ(readBack(), "read");
    EXPECT_EQ(ScannedLiveries, expected);
}

struct ErrorCase {
    const char* name;
    std::optional<std::string> content;  // no file at all without
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it, it
// would dump the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because TestWithParam would bring in a second ::testing::Test
// base beside the fixture's own.
class LiveriesScannedErrors : public LiveriesScannedFile, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LiveriesScannedErrors, AreUserErrors) {
    if (GetParam().content) write(path(), *GetParam().content);
    EXPECT_EQ(readBack(), GetParam().error);
    // The fixture starts with an empty list, so this shows that a failed read adds nothing to it.
    EXPECT_TRUE(ScannedLiveries.empty());
}

// Broken XML gives the same message as a missing file. With both m and t absent, the error names
// m; with two faulty elements, it names the first, l, and not z. The names become parts of test
// names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveriesScannedErrors,
    ::testing::Values(ErrorCase{"Missing", std::nullopt, "51: File output/LiveriesScanned.xml not found"},
                      ErrorCase{"NotWellFormed", "<root><liveries>", "51: File output/LiveriesScanned.xml not found"},
                      ErrorCase{"NoLiveriesSection", "<root><meta/></root>",
                                "52: output/LiveriesScanned.xml does not contain a <liveries> section"},
                      ErrorCase{"OnlyCommentsAndBlanks", "<root><liveries>\n  <!-- none -->\n</liveries></root>",
                                "533: output/LiveriesScanned.xml does not contain liveries"},
                      ErrorCase{"NoRoot", "<liveries><l a=\"KLM\" m=\"B738\" t=\"T\"/></liveries>",
                                "533: output/LiveriesScanned.xml does not contain liveries"},
                      ErrorCase{"NoAirline", "<root><liveries><l m=\"B738\" t=\"T\"/></liveries></root>",
                                "999: Missing required attribute 'a' in <l>"},
                      ErrorCase{"ModelTestedBeforeTitle", "<root><liveries><l a=\"KLM\"/></liveries></root>",
                                "999: Missing required attribute 'm' in <l>"},
                      ErrorCase{"NoTitle",
                                "<root><liveries><l a=\"KLM\" m=\"B738\"/><z a=\"\" m=\"\"/></liveries></root>",
                                "999: Missing required attribute 't' in <l>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
