// Weather datagrams into the current QNH: number forms, inches of mercury, clamping, bad JSON.
#include "realtraffic/qnh_reader.h"

#include "foundation/shell_state/window_display.h"
#include "platform/ui/recording_window.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Feeds weather datagrams straight into a QnhReader and checks the global QNH, the lamp, the
// repaint requests and the log. The fixture sets those globals to known values and opens a log in
// its own folder, then puts them back, so that cases do not affect one another. One table holds
// datagrams that parse, with the value or log line they lead to; the second holds those that end
// in an exception. Reading the log closes it, so that comes after the datagrams.
class QnhReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.install();
        reader.lastQnh = standardQnh;
        currentQnh.store(1000);  // a value no case produces by chance
        mainWindow.qnhReaderLamp.store(lampIdle);
        gf_openLogIn(folder.path());
    }
    void TearDown() override {
        // Tests that read the log have closed it already, so this may be a second close; it has to
        // happen before the folder member is destroyed.
        gf_closeLog();
        gf_resetCurrentQnh();
        mainWindow.qnhReaderLamp.store(lampStopped);
    }
    std::string logBody() { return testing_support::closeAndReadLogBody(folder.path()); }

    // Members are destroyed in reverse order, so the folder outlives both the window and the
    // reader.
    testing_support::TempFolder folder;
    ui::RecordingWindow window;
    QnhReader reader;
};

// One datagram and its outcome: a value with an empty log, or no value with the exact line logged.
struct QnhCase {
    const char* name;
    const char* datagram;
    std::optional<int> qnh;  // nullopt: left as it was
    std::string logged;      // the whole log body
};

const QnhCase qnhCases[] = {
    {"Hectopascals", R"({"QNH": 1013})", 1013, ""},
    {"FractionRoundsUp", R"({"QNH": 998.7})", 999, ""},
    {"HalfRoundsAwayFromZero", R"({"QNH": 1012.5})", 1013, ""},
    {"Text", R"({"QNH": "998"})", 998, ""},
    {"TextWithUnit", R"({"QNH": "1005hPa"})", 1005, ""},
    {"InchesOfMercury", R"({"QNH": 2992})", 1013, ""},
    {"HighInchesOfMercury", R"({"QNH": 3100})", 1050, ""},
    {"BelowTheRangeIsRaised", R"({"QNH": 850})", 900, ""},
    {"NegativeIsRaised", R"({"QNH": -5})", 900, ""},
    {"TopOfTheRange", R"({"QNH": 1100})", 1100, ""},
    {"JustAboveIsInches", R"({"QNH": 1101})", 900, ""},
    {"LargestWholeNumber", R"({"QNH": 18446744073709551615})", 1100, ""},
    {"OtherKeysIgnored", R"({"temp": 20, "QNH": 1020})", 1020, ""},
    {"TextWithoutDigits", R"({"QNH": "abc"})", std::nullopt, "==> QNH string parse error: abc in {\"QNH\": \"abc\"}\n"},
    {"TextWithAControlCharacter", R"({"QNH": "x\u001by"})", std::nullopt,
     "==> QNH string parse error: x?y in {\"QNH\": \"x\\u001by\"}\n"},
    {"Boolean", R"({"QNH": true})", std::nullopt, "no QNH {\"QNH\": true}\n"},
    {"Array", R"({"QNH": [1013]})", std::nullopt, "no QNH {\"QNH\": [1013]}\n"},
    {"Null", R"({"QNH": null})", std::nullopt, "no QNH {\"QNH\": null}\n"},
    {"NoQnhKey", R"({"temp": 20})", std::nullopt, "no QNH {\"temp\": 20}\n"},
    {"EmptyObject", R"({})", std::nullopt, "no QNH {}\n"},
    {"EmptyArray", R"([])", std::nullopt, "no QNH []\n"},
};

// Without this, GoogleTest would print the raw bytes of the struct in its failure messages.
void PrintTo(const QnhCase& c, std::ostream* out) { *out << c.name; }

class QnhDatagramTest : public QnhReaderTest, public ::testing::WithParamInterface<QnhCase> {};

TEST_P(QnhDatagramTest, GivesTheQnhOrIsLoggedAsTheTableSays) {
    const QnhCase& c = GetParam();
    reader.takeDatagram(c.datagram);
    // The fallback is the 1000 from SetUp, so a datagram without a usable value must leave it
    // untouched.
    EXPECT_EQ(currentQnh.load(), c.qnh.value_or(1000));
    if (c.qnh) {
        EXPECT_EQ(mainWindow.qnhShown.load(), *c.qnh);
    }
    EXPECT_EQ(logBody(), c.logged);
}

INSTANTIATE_TEST_SUITE_P(Datagrams, QnhDatagramTest, ::testing::ValuesIn(qnhCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
    const char* name;
    std::string datagram;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class QnhBrokenDatagramTest : public QnhReaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(QnhBrokenDatagramTest, IsLoggedWithItsTextAndChangesNothing) {
    const std::string& datagram = GetParam().datagram;
    reader.takeDatagram(datagram);
    EXPECT_EQ(currentQnh.load(), 1000);
    const std::string log = logBody();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(log.rfind("Exception ", 0), 0u) << log;
    std::string printable = datagram;
    // The expected text gets the log's replacement of control characters. The cast matters where
    // char is signed: bytes from 0x80 up would be negative and be replaced too.
    for (char& c : printable)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    // What stands between the prefix and the datagram is left open, so the wording of the error
    // may change.
    EXPECT_TRUE(log.ends_with(", in " + printable + "\n")) << log;
    EXPECT_EQ(log.find('\x07'), std::string::npos);
}

// The second datagram is well-formed JSON and fails only because 1e300 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Datagrams, QnhBrokenDatagramTest,
                         ::testing::Values(BrokenCase{"NotJson", "not json"},
                                           BrokenCase{"NumberBeyondAnInt", "{\"QNH\": 1e300}"},
                                           BrokenCase{"CutWithAControlCharacter", "{\"QNH\": 10\x07"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QnhReaderTest, OnlyChangesAndTheStandardValueRepaintAndWakeTheIdleLamp) {
    reader.takeDatagram(R"({"QNH": 1020})");
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampReceiving);
    const auto afterFirst = window.invalidations().size();
    EXPECT_GE(afterFirst, 1u);

    // Set back by hand, so that a lamp still idle afterwards shows that the repeated 1020 did not
    // wake it.
    mainWindow.qnhReaderLamp.store(lampIdle);
    reader.takeDatagram(R"({"QNH": 1020})");
    EXPECT_EQ(window.invalidations().size(), afterFirst);
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampIdle);

    reader.takeDatagram(R"({"QNH": 1013})");
    const auto afterStandard = window.invalidations().size();
    EXPECT_GT(afterStandard, afterFirst);
    // Unlike the repeated 1020, a repeated 1013 must ask for a repaint again, so a plain
    // comparison with the last value is not enough.
    reader.takeDatagram(R"({"QNH": 1013})");
    EXPECT_GT(window.invalidations().size(), afterStandard);
    EXPECT_EQ(reader.lastQnh.load(), 1013);
}

}  // namespace
