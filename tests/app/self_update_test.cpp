// The version check's list and data keys: a site that cannot give the list, lists that are no
// version list, and each data key's download, scan switch or report; failed data downloads keep
// the old file and its version.
#include "app/self_update.h"

#include "foundation/version_data.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace app_testing;
using namespace settings;

// Runs check() against a site that the tests fill, then compares the log, the settings, the files
// in the program folder and the requests the site received. Routes, stored versions and old files
// must be set up before check(), which does the whole pass in one call. The cases go from a list
// that cannot be fetched or read, through one key at a time, to the order of the keys and to
// failing data downloads. A failed transfer or decryption leaves check() true and the old data in
// place, while an unparsable list or a malformed version makes it throw.
const std::string airportsXml = "<root><airports/></root>";

class VersionListTest : public UpdateTest {};

enum class ListFault { notFound, serverError, cutShort, stalls, redirected };

struct ListFaultCase {
    const char* name;
    ListFault fault;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const ListFaultCase& c, std::ostream* out) { *out << c.name; }

// The fixture already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in a second one.
class VersionListFaultTest : public VersionListTest, public ::testing::WithParamInterface<ListFaultCase> {};

TEST_P(VersionListFaultTest, StartGoesOnWithTheLocalData) {
    // The list is a good one that offers airports 1.0.0. Where it is served behind an error
    // status, a cut or a redirect, taking it anyway would show up as an airports request or a
    // changed file.
    const std::string list = json{{"airports", versionObject(1, 0, 0)}}.dump();
    switch (GetParam().fault) {
        case ListFault::notFound:
            break;
        case ListFault::serverError:
            site_.set("versions.json", Route{Answer::body, 500, list});
            break;
        case ListFault::cutShort:
            site_.set("versions.json", Route{Answer::cut, 200, list});
            break;
        case ListFault::stalls:
            site_.set("versions.json", stallingRoute);
            break;
        case ListFault::redirected:
            site_.set("versions.json", Route{Answer::redirect, 302, "other.json"});
            // The target of the redirect works, so the case fails if the redirect is followed:
            // other.json would then appear among the requests.
            site_.serveBody("other.json", list);
            break;
    }
    folder_.write("program/input/airports.enc", "old airports");

    EXPECT_TRUE(check());

    // Exactly one request: no second try, no redirect followed and no data file asked for without
    // a list.
    EXPECT_EQ(site_.requested(), std::vector<std::string>{"versions.json"});
    EXPECT_FALSE(fs::exists(program_ / "versions.json"));
    EXPECT_EQ(ScratchFolder::read(program_ / "input" / "airports.enc"), "old airports");
    EXPECT_EQ(AIRPORTS_VERSION.value.load(), "");
    EXPECT_FALSE(stopRequest.stop);
    EXPECT_TRUE(holds(logLines(), "==> Downloading version info from my web site failed!"));
}

INSTANTIATE_TEST_SUITE_P(Faults, VersionListFaultTest,
                         ::testing::Values(ListFaultCase{"NotFound", ListFault::notFound},
                                           ListFaultCase{"ServerError", ListFault::serverError},
                                           ListFaultCase{"CutShort", ListFault::cutShort},
                                           ListFaultCase{"Stalls", ListFault::stalls},
                                           ListFaultCase{"Redirected", ListFault::redirected}),
                         [](const ::testing::TestParamInfo<ListFaultCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique within the suite.
                             return std::string(info.param.name);
                         });

// The transfer itself succeeds with status 200, so the fault shows only when the text is parsed.
// The parse error passes out of check() to its caller, and the downloaded file must be gone even
// on that path.
TEST_F(VersionListTest, HtmlPageInsteadOfTheListRaisesItsJsonErrorAndLeavesNoFile) {
    site_.set("versions.json", Route{Answer::body, 200, "<html><body>Sign in</body></html>", "text/html"});
    EXPECT_THROW(check(), json::parse_error);
    EXPECT_FALSE(fs::exists(program_ / "versions.json"));
}

// The JSON library's exceptions do not derive from std::runtime_error, so one of its type errors
// escaping from check() would fail this test. The version reader has to raise its own error.
TEST_F(VersionListTest, VersionWithoutWholeNumbersRaisesAnError) {
    // In turn: a number given as text, a fraction, a missing part, a number beyond the 32-bit
    // range, and a plain string where an object belongs. The round brackets in the last one
    // matter, as they make a JSON string.
    const json faults[] = {
        json{{"major", 1}, {"minor", "1"}, {"patch", 0}},
        json{{"major", 1}, {"minor", 1.5}, {"patch", 0}},
        json{{"major", 1}, {"patch", 0}},
        json{{"major", 99999999999LL}, {"minor", 0}, {"patch", 0}},
        json("1.0.0"),
    };
    for (const json& version : faults) {
        serveList(json{{"airports", version}});
        EXPECT_THROW(check(), std::runtime_error) << version.dump();
    }
    EXPECT_EQ(AIRPORTS_VERSION.value.load(), "");
}

// Valid JSON of the wrong shape is no error: each key is looked up, reported as not found and
// passed over, and check() still returns true.
TEST_F(VersionListTest, ListThatIsNoObjectFindsNoKey) {
    serveList(json::array({1, 2}));
    EXPECT_TRUE(check());
    const auto log = logLines();
    for (const char* key : {"p3d_app", "airports", "aig", "liveries", "addons", "dbase"})
        EXPECT_TRUE(holds(log, fmt::format("==> {} version not found", key))) << key;
}

// One data key's situation and what the check makes of it.
struct DataKeyCase {
    const char* name;
    const char* key;
    // Points at the live global setting, which the test overwrites with stored before the check
    // and reads again afterwards.
    StringParameter* setting;
    const char* stored;    // the setting's version before the check
    bool fileThere;        // the key's file exists before the check
    const char* web;       // the site's version; nullptr: the key is missing
    const char* expected;  // the log line
    bool acts;             // the download or scan follows
};

void PrintTo(const DataKeyCase& c, std::ostream* out) { *out << c.name; }

class DataKeyTest : public VersionListTest, public ::testing::WithParamInterface<DataKeyCase> {
protected:
    // Gives the key's file relative to the program folder. A key without a file, such as addons,
    // gets an empty path, and callers must test for that before writing or serving anything.
    static fs::path fileOf(const std::string& key) {
        if (key == "airports") return "input/airports.enc";
        if (key == "aig") return "input/AIG-regcodes.enc";
        if (key == "dbase") return "input/dbase.enc";
        if (key == "liveries") return "output/LiveriesScanned.xml";
        return {};
    }
    // Keeps only the last part of the path, so input/AIG-regcodes.enc is served as
    // 12/AIG-regcodes.enc.
    static std::string siteNameOf(const std::string& key) { return fileOf(key).filename().string(); }
};

// One body serves all the keys. The row says what should happen, and the key's name decides
// whether that means a download (airports, aig, dbase) or a scan switch (liveries, addons).
TEST_P(DataKeyTest, KeyIsTakenWhenNewerOrItsFileIsMissing) {
    const DataKeyCase& c = GetParam();
    const std::string key = c.key;
    c.setting->value = c.stored;
    SCAN_LIVERIES.value = false;
    SCAN_AIRPORTS.value = false;
    // Both check boxes are added whatever the key, because their state is dereferenced at the end
    // for every row.
    window_.addControl(SCAN_LIVERIES.controlId, ui::ControlKind::checkBox);
    window_.addControl(SCAN_AIRPORTS.controlId, ui::ControlKind::checkBox);
    const fs::path file = fileOf(key);
    if (c.fileThere && !file.empty()) folder_.write("program" / file, "old");
    const std::string served = encryptedData(airportsXml);
    // Served even when the row expects no download. An old file that survives then shows that the
    // check left it alone, not that the site had nothing to give.
    if (!file.empty()) site_.serveBody("12/" + siteNameOf(key), served);
    json list = json::object();
    // Without a web version the list stays an empty object, which is still a valid list.
    if (c.web != nullptr) list[key] = json::parse(c.web);
    serveList(list);

    EXPECT_TRUE(check());

    const auto log = logLines();
    EXPECT_TRUE(holds(log, c.expected)) << c.expected;
    const bool downloads = key == "airports" || key == "aig" || key == "dbase";
    // VersionData::parse() runs only when the row acts, so a row whose web is nullptr must have
    // acts set to false.
    const std::string expectedVersion = c.acts ? VersionData::parse(c.web).toString() : c.stored;
    EXPECT_EQ(c.setting->value.load(), expectedVersion);
    if (c.acts) {
        EXPECT_EQ(storedValue(c.setting->name), expectedVersion);
    }
    if (downloads && c.acts) {
        // The file must equal the encrypted bytes as served: the download is kept in its encrypted
        // form.
        EXPECT_EQ(ScratchFolder::read(program_ / file), served);
    }
    if (downloads && !c.acts && c.fileThere) {
        EXPECT_EQ(ScratchFolder::read(program_ / file), "old");
    }
    // At most one of the two switches goes on. LiveriesNewer expects SCAN_LIVERIES true and
    // SCAN_AIRPORTS false, AddonsNewer the reverse, and a download key leaves both off.
    const bool scanLiveries = key == "liveries" && c.acts;
    const bool scanAirports = key == "addons" && c.acts;
    EXPECT_EQ(SCAN_LIVERIES.value.load(), scanLiveries);
    EXPECT_EQ(SCAN_AIRPORTS.value.load(), scanAirports);
    EXPECT_EQ(window_.state(SCAN_LIVERIES.controlId)->checked, scanLiveries);
    EXPECT_EQ(window_.state(SCAN_AIRPORTS.controlId)->checked, scanAirports);
    if (scanLiveries || scanAirports) {
        EXPECT_EQ(storedValue(key == "liveries" ? "SCAN_LIVERIES" : "SCAN_AIRPORTS"), "true");
        // The expected rectangle may stand anywhere among the invalidations, since other steps may
        // add their own.
        const auto invalidations = window_.invalidations();
        EXPECT_NE(
            std::find(invalidations.begin(), invalidations.end(), ui::Invalidation{ui::Rect{0, 112, 880, 392}, false}),
            invalidations.end());
    }
    // No temporary download or decrypted copy may remain. The iterator throws if the folder is
    // missing, so program/input must exist even for rows that put no file there.
    for (const auto& entry : fs::directory_iterator(program_ / "input"))
        EXPECT_FALSE(entry.path().string().ends_with(".new") || entry.path().string().ends_with(".xml"))
            << entry.path();
}

// The parts are compared in order, so 1.9.9 at the site is older than a stored 2.0.0. An equal
// version still acts when the key's file is missing, as for aig 3.1.0, but AddonsEqual does
// nothing because addons has no file. A stored "three" does not parse and loses even to 0.0.1.
INSTANTIATE_TEST_SUITE_P(
    Keys, DataKeyTest,
    ::testing::Values(DataKeyCase{"AirportsNewer", "airports", &AIRPORTS_VERSION, "1.0.0", true,
                                  R"({"major":1,"minor":0,"patch":1})", "airports updated to 1.0.1", true},
                      DataKeyCase{"AirportsEqual", "airports", &AIRPORTS_VERSION, "1.0.0", true,
                                  R"({"major":1,"minor":0,"patch":0})", "airports version up-to-date", false},
                      DataKeyCase{"AirportsOlderAtTheSite", "airports", &AIRPORTS_VERSION, "2.0.0", true,
                                  R"({"major":1,"minor":9,"patch":9})", "airports version up-to-date", false},
                      DataKeyCase{"AigEqualButFileMissing", "aig", &AIG_VERSION, "3.1.0", false,
                                  R"({"major":3,"minor":1,"patch":0})", "aig updated to 3.1.0", true},
                      DataKeyCase{"AigUnreadableSettingCountsAsNone", "aig", &AIG_VERSION, "three", true,
                                  R"({"major":0,"minor":0,"patch":1})", "aig updated to 0.0.1", true},
                      DataKeyCase{"LiveriesNewer", "liveries", &LIV_SCAN_VERSION, "1.0.0", true,
                                  R"({"major":1,"minor":1,"patch":0})", "liveries updated to 1.1.0", true},
                      DataKeyCase{"LiveriesEqualButScanMissing", "liveries", &LIV_SCAN_VERSION, "1.0.0", false,
                                  R"({"major":1,"minor":0,"patch":0})", "liveries updated to 1.0.0", true},
                      DataKeyCase{"AddonsNewer", "addons", &ADDONS_SCAN_VERSION, "", false,
                                  R"({"major":0,"minor":2,"patch":0})", "addons updated to 0.2.0", true},
                      DataKeyCase{"AddonsEqual", "addons", &ADDONS_SCAN_VERSION, "0.2.0", false,
                                  R"({"major":0,"minor":2,"patch":0})", "addons version up-to-date", false},
                      DataKeyCase{"DbaseMissing", "dbase", &DBASE_VERSION, "5.0.0", false, nullptr,
                                  "==> dbase version not found", false},
                      DataKeyCase{"DbaseNewerWithoutAFile", "dbase", &DBASE_VERSION, "", false,
                                  R"({"major":5,"minor":0,"patch":0})", "dbase updated to 5.0.0", true}),
    [](const ::testing::TestParamInfo<DataKeyCase>& info) { return std::string(info.param.name); });

// The list names the keys in the reverse of the expected order, which is not alphabetical either,
// so the sequence has to come from the check itself and not from the JSON.
TEST_F(VersionListTest, KeysAreHandledInTheirOrder) {
    for (const char* name : {"airports.enc", "AIG-regcodes.enc", "dbase.enc"})
        site_.serveBody(std::string("12/") + name, encryptedData(airportsXml));
    serveList(json{{"dbase", versionObject(1, 0, 0)},
                   {"addons", versionObject(1, 0, 0)},
                   {"liveries", versionObject(1, 0, 0)},
                   {"aig", versionObject(1, 0, 0)},
                   {"airports", versionObject(1, 0, 0)},
                   {"p3d_app", versionObject(12, 2, 0)}});
    EXPECT_TRUE(check());
    std::vector<std::string> reports;
    // Keeps only the result line of each key, so other log lines can come and go without breaking
    // the comparison.
    for (const std::string& line : logLines())
        if (line.ends_with("updated to 1.0.0") || line.ends_with("up-to-date")) reports.push_back(line);
    EXPECT_EQ(reports, (std::vector<std::string>{"p3d_app version up-to-date", "airports updated to 1.0.0",
                                                 "aig updated to 1.0.0", "liveries updated to 1.0.0",
                                                 "addons updated to 1.0.0", "dbase updated to 1.0.0"}));
    // liveries and addons were reported as updated but ask the site for nothing; they only switch
    // on a scan.
    EXPECT_EQ(site_.requested(),
              (std::vector<std::string>{"versions.json", "12/airports.enc", "12/AIG-regcodes.enc", "12/dbase.enc"}));
}

// A data download that fails in one of these ways keeps the working file and its version.
enum class DataFault { notFound, serverError, cutShort, stalls, redirected, htmlPage, otherKey, damaged };

struct DataFaultCase {
    const char* name;
    DataFault fault;
    const char* line;  // the log line that says why, from its beginning
};

void PrintTo(const DataFaultCase& c, std::ostream* out) { *out << c.name; }

class DataDownloadFaultTest : public VersionListTest, public ::testing::WithParamInterface<DataFaultCase> {};

// All of the faults must end alike, with check() true and the old file and version kept. Only the
// logged reason differs.
TEST_P(DataDownloadFaultTest, FailedDownloadKeepsTheOldFileAndVersion) {
    const DataFaultCase& c = GetParam();
    const std::string path = "12/airports.enc";
    // This body would decrypt. Behind the error status, the cut and the redirect it makes sure
    // that the transfer fault alone causes the rejection.
    const std::string good = encryptedData(airportsXml);
    switch (c.fault) {
        case DataFault::notFound:
            break;
        case DataFault::serverError:
            site_.set(path, Route{Answer::body, 500, good});
            break;
        case DataFault::cutShort:
            site_.set(path, Route{Answer::cut, 200, good});
            break;
        case DataFault::stalls:
            site_.set(path, stallingRoute);
            break;
        case DataFault::redirected:
            site_.set(path, Route{Answer::redirect, 302, "elsewhere/airports.enc"});
            site_.serveBody("elsewhere/airports.enc", good);
            break;
        case DataFault::htmlPage:
            site_.set(path, Route{Answer::body, 200, "<html><body>Sign in</body></html>", "text/html"});
            break;
        // The braces are needed: without them the later case labels would jump over the
        // initialisation of these locals.
        case DataFault::otherKey: {
            DataFileKey other{};
            other.fill(0x5a);
            std::istringstream in(airportsXml);
            std::ostringstream out;
            // A result that tests false means the encryption worked. ASSERT ends the test
            // otherwise, as there would be no proper body to serve.
            ASSERT_FALSE(gf_encryptStream(in, out, other));
            site_.serveBody(path, out.str());
            break;
        }
        case DataFault::damaged: {
            std::string damaged = good;
            // Flips one bit in the third byte from the end. The length stays the same, so the size
            // cannot give the damage away.
            damaged[damaged.size() - 3] ^= 0x20;
            site_.serveBody(path, damaged);
            break;
        }
    }
    // Older than the 2.0.0 in the list, so a download is really tried. With an equal version and
    // the file in place the check would ask for nothing, and the test would prove nothing.
    AIRPORTS_VERSION.value = "1.0.0";
    folder_.write("program/input/airports.enc", "old airports");
    serveList(json{{"airports", versionObject(2, 0, 0)}});

    EXPECT_TRUE(check());

    EXPECT_EQ(ScratchFolder::read(program_ / "input" / "airports.enc"), "old airports");
    EXPECT_EQ(AIRPORTS_VERSION.value.load(), "1.0.0");
    // Comparing the whole set of names also catches a partial or temporary file under a name
    // nobody thought of.
    EXPECT_EQ(namesIn(program_ / "input"), std::set<std::string>{"airports.enc"});
    const auto log = logLines();
    EXPECT_FALSE(holds(log, "airports updated to 2.0.0"));
    EXPECT_TRUE(holdsLineStarting(log, c.line)) << "no line beginning with " << c.line;
}

// Only the start of the line is given, as the rest can vary with the fault. It covers the five
// cases where the transfer itself fails.
constexpr const char* downloadFailed = "==> Downloading '";
// For the three cases whose body arrives whole with a good status and is turned down only when
// decrypted: the HTML page, the other key and the flipped bit.
constexpr const char* doesNotDecrypt =
    "==> airports.enc from the download site does not decrypt; input/airports.enc is kept";

INSTANTIATE_TEST_SUITE_P(Faults, DataDownloadFaultTest,
                         ::testing::Values(DataFaultCase{"NotFound", DataFault::notFound, downloadFailed},
                                           DataFaultCase{"ServerError", DataFault::serverError, downloadFailed},
                                           DataFaultCase{"CutShort", DataFault::cutShort, downloadFailed},
                                           DataFaultCase{"Stalls", DataFault::stalls, downloadFailed},
                                           DataFaultCase{"Redirected", DataFault::redirected, downloadFailed},
                                           DataFaultCase{"HtmlPage", DataFault::htmlPage, doesNotDecrypt},
                                           DataFaultCase{"OtherKey", DataFault::otherKey, doesNotDecrypt},
                                           DataFaultCase{"Damaged", DataFault::damaged, doesNotDecrypt}),
                         [](const ::testing::TestParamInfo<DataFaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
