// Weather datagrams into the current QNH: number forms, inches of mercury, clamping, bad JSON.
#include "realtraffic/qnh_reader.h"

#include "foundation/shell_state/window_display.h"
#include "platform/ui/recording_window.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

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
        gf_closeLog();
        gf_resetCurrentQnh();
        mainWindow.qnhReaderLamp.store(lampStopped);
    }
    std::string logBody() { return testing_support::closeAndReadLogBody(folder.path()); }

    testing_support::TempFolder folder;
    ui::RecordingWindow window;
    QnhReader reader;
};

struct QnhCase {
    const char* datagram;
    std::optional<int> qnh;  // nullopt: left as it was
    std::string logged;      // the whole log body
};

const QnhCase qnhCases[] = {
    {R"({"QNH": 1013})", 1013, ""},
    {R"({"QNH": 998.7})", 999, ""},
    {R"({"QNH": 1012.5})", 1013, ""},
    {R"({"QNH": "998"})", 998, ""},
    {R"({"QNH": "1005hPa"})", 1005, ""},
    {R"({"QNH": 2992})", 1013, ""},
    {R"({"QNH": 3100})", 1050, ""},
    {R"({"QNH": 850})", 900, ""},
    {R"({"QNH": -5})", 900, ""},
    {R"({"QNH": 1100})", 1100, ""},
    {R"({"QNH": 1101})", 900, ""},
    {R"({"QNH": 18446744073709551615})", 1100, ""},
    {R"({"temp": 20, "QNH": 1020})", 1020, ""},
    {R"({"QNH": "abc"})", std::nullopt, "==> QNH string parse error: abc in {\"QNH\": \"abc\"}\n"},
    {R"({"QNH": "x\u001by"})", std::nullopt, "==> QNH string parse error: x?y in {\"QNH\": \"x\\u001by\"}\n"},
    {R"({"QNH": true})", std::nullopt, "no QNH {\"QNH\": true}\n"},
    {R"({"QNH": [1013]})", std::nullopt, "no QNH {\"QNH\": [1013]}\n"},
    {R"({"QNH": null})", std::nullopt, "no QNH {\"QNH\": null}\n"},
    {R"({"temp": 20})", std::nullopt, "no QNH {\"temp\": 20}\n"},
    {R"({})", std::nullopt, "no QNH {}\n"},
    {R"([])", std::nullopt, "no QNH []\n"},
};

TEST_F(QnhReaderTest, DatagramsGiveTheQnhOrAreLoggedAsTheTableSays) {
    for (const auto& c : qnhCases) {
        SCOPED_TRACE(c.datagram);
        SetUp();
        reader.takeDatagram(c.datagram);
        EXPECT_EQ(currentQnh.load(), c.qnh.value_or(1000));
        if (c.qnh) {
            EXPECT_EQ(mainWindow.qnhShown.load(), *c.qnh);
        }
        EXPECT_EQ(logBody(), c.logged);
        TearDown();
    }
}

TEST_F(QnhReaderTest, BrokenDatagramsAreLoggedWithTheirTextAndChangeNothing) {
    for (const std::string datagram : {"not json", "{\"QNH\": 1e300}", "{\"QNH\": 10\x07"}) {
        SCOPED_TRACE(datagram);
        SetUp();
        reader.takeDatagram(datagram);
        EXPECT_EQ(currentQnh.load(), 1000);
        const std::string log = logBody();
        EXPECT_EQ(log.rfind("Exception ", 0), 0u) << log;
        std::string printable = datagram;
        for (char& c : printable)
            if (static_cast<unsigned char>(c) < 0x20) c = '?';
        EXPECT_TRUE(log.ends_with(", in " + printable + "\n")) << log;
        EXPECT_EQ(log.find('\x07'), std::string::npos);
        TearDown();
    }
}

TEST_F(QnhReaderTest, OnlyChangesAndTheStandardValueRepaintAndWakeTheIdleLamp) {
    reader.takeDatagram(R"({"QNH": 1020})");
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampReceiving);
    const auto afterFirst = window.invalidations().size();
    EXPECT_GE(afterFirst, 1u);

    mainWindow.qnhReaderLamp.store(lampIdle);
    reader.takeDatagram(R"({"QNH": 1020})");
    EXPECT_EQ(window.invalidations().size(), afterFirst);
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampIdle);

    reader.takeDatagram(R"({"QNH": 1013})");
    const auto afterStandard = window.invalidations().size();
    EXPECT_GT(afterStandard, afterFirst);
    reader.takeDatagram(R"({"QNH": 1013})");
    EXPECT_GT(window.invalidations().size(), afterStandard);
    EXPECT_EQ(reader.lastQnh.load(), 1013);
}

}  // namespace
