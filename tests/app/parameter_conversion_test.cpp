// The start of a run's settings: a new file switches both scans on, a stored version is brought
// up to the running one with what an update removes, a file too old to convert is replaced by
// the defaults, a damaged file is kept aside, and the stored version is saved only after what
// it guards.
#include "app/parameter_conversion.h"

#include "app_fixture.h"
#include "foundation/settings_catalogue.h"
#include "support/case_name.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_testing::ProgramFolderTest;
using app_testing::storedValue;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Relative to the program folder. Depending on the stored version, a conversion removes all of
// these or none.
const std::vector<std::string> encFiles{"input/airports.enc", "input/AIG-regcodes.enc", "input/dbase.enc"};
// Counted by equality with whole log lines, so it must match the program's text exactly.
const std::string tooOldLine =
    "Your previous version was too old to convert the old text box parameters to the newdropbox values.";
const std::string restartsLine = "Tarnwick_P3D re-starts with default parameter values ...";

class ConversionTest : public ProgramFolderTest {
protected:
    // Sets up what a conversion may remove, and the two check boxes it ticks for a new file. The
    // boxes have to exist before gf_convertParameters runs. The files' content does not matter, as
    // only their presence is checked.
    ConversionTest() {
        for (const std::string& file : encFiles) folder_.write(program_ / file, "encrypted");
        fs::create_directories(program_ / "new_version");
        window_.addControl(settings::SCAN_LIVERIES.controlId, ui::ControlKind::checkBox);
        window_.addControl(settings::SCAN_AIRPORTS.controlId, ui::ControlKind::checkBox);
    }

    // A file with the version, a range of 8 and both scans off.
    void writeParameters(const std::string& version) const {
        // A range of 8 and scans that are off differ from the defaults of 40 and on, so a test can
        // tell kept values from reset ones. The temporary stream closes at the end of the
        // statement, so the file is complete before it is read.
        std::ofstream(gf_parametersPath(), std::ios::binary)
            << "<root><parameters><parameter name=\"PROGRAM_VERSION\" value=\"" << version
            << "\"/><parameter name=\"RANGE\" value=\"8\"/><parameter name=\"SCAN_LIVERIES\" value=\"false\"/>"
            << "<parameter name=\"SCAN_AIRPORTS\" value=\"false\"/></parameters></root>";
    }

    // A count instead of a yes or no: a partial removal leaves 1 or 2, which matches neither
    // expected result, 0 or 3.
    std::size_t encLeft() const {
        std::size_t left = 0;
        for (const std::string& file : encFiles) left += fs::exists(program_ / file) ? 1 : 0;
        return left;
    }
};

struct VersionCase {
    const char* name;
    std::optional<std::string> stored;  // nothing: no file
    bool updateLogged;
    bool encRemoved;
    bool newVersionRemoved;
    bool defaults;  // the file and memory hold the defaults
};
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter to the shared fixture, while the plain tests further down use ConversionTest
// without one.
class ConversionByVersion : public ConversionTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ConversionByVersion, LogsRemovesAndStoresWhatTheStoredVersionCallsFor) {
    const VersionCase& c = GetParam();
    if (c.stored) writeParameters(*c.stored);

    gf_convertParameters();

    const std::vector<std::string> log = logLines();
    // With no file the old version is empty here, and that case expects no such line.
    const std::string updateLine = "This is a version update from " + c.stored.value_or("") + " -> 12.2.0";
    EXPECT_EQ(std::count(log.begin(), log.end(), updateLine), c.updateLogged ? 1 : 0);
    EXPECT_EQ(encLeft(), c.encRemoved ? 0U : encFiles.size());
    EXPECT_EQ(fs::exists(program_ / "new_version"), !c.newVersionRemoved);
    // The running version is stored in each case, even over a newer one: 12.3.0 becomes 12.2.0
    // without an update being logged.
    EXPECT_EQ(storedValue("PROGRAM_VERSION"), "12.2.0");

    // Defaults have two causes: no file at all, or a version too old to convert. Only the second
    // is explained in the log.
    const bool tooOld = c.defaults && c.stored;
    EXPECT_EQ(std::count(log.begin(), log.end(), tooOldLine), tooOld ? 1 : 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), restartsLine), tooOld ? 1 : 0);
    EXPECT_EQ(storedValue("RANGE"), c.defaults ? "40" : "8");
    // The file and the value in memory are checked separately, since resetting one does not reset
    // the other.
    EXPECT_EQ(settings::RANGE.value.load(), c.defaults ? 40 : 8);
    const std::string scans = c.defaults ? "true" : "false";
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), scans);
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), scans);
}

// The cases lie on both sides of two boundaries. Between 11.0.1 and 11.5.3 the old values become
// convertible, and new_version is removed only for those that are. Between 11.5.3 and 12.1.0 the
// encrypted files stop being removed: an update from 12.1.0 clears only new_version.
INSTANTIATE_TEST_SUITE_P(Versions, ConversionByVersion,
                         ::testing::Values(VersionCase{"no file", std::nullopt, false, false, false, true},
                                           VersionCase{"an update from 11.5.3", "11.5.3", true, true, true, false},
                                           VersionCase{"too old at 11.0.1", "11.0.1", true, true, false, true},
                                           VersionCase{"the running version", "12.2.0", false, false, false, false},
                                           VersionCase{"a newer version", "12.3.0", false, false, false, false},
                                           VersionCase{"an update from 12.1.0", "12.1.0", true, false, true, false}),
                         testing_support::CaseNameOf{});

TEST_F(ConversionTest, ANewFileTicksBothScanBoxes) {
    gf_convertParameters();
    EXPECT_TRUE(settings::SCAN_LIVERIES.value.load());
    EXPECT_TRUE(settings::SCAN_AIRPORTS.value.load());
    // The box on the window has a state of its own, which must follow the setting.
    EXPECT_TRUE(window_.state(settings::SCAN_LIVERIES.controlId)->checked);
    EXPECT_TRUE(window_.state(settings::SCAN_AIRPORTS.controlId)->checked);
}

TEST_F(ConversionTest, ARemovalThatFailsLeavesTheStoredVersionForTheNextStart) {
    writeParameters("11.5.3");
    // A folder with content in the data file's place cannot be removed as a file.
    fs::remove(program_ / "input/dbase.enc");
    // Writing a file below that name turns dbase.enc into a folder that is not empty, which
    // std::filesystem::remove refuses with an exception.
    folder_.write(program_ / "input/dbase.enc/inside", "x");

    EXPECT_THROW(gf_convertParameters(), fs::filesystem_error);
    // The old version is still stored because the error left the conversion before the save. The
    // next start therefore sees 11.5.3 again and repeats the removal.
    EXPECT_EQ(storedValue("PROGRAM_VERSION"), "11.5.3");
}

TEST_F(ConversionTest, ADamagedFileIsKeptAsParameters0AndTheRunStartsFromTheDefaults) {
    // The range is complete and readable, but the outer tags are never closed. The result must be
    // 40 and not 8, so no part of a damaged file is used.
    const std::string damaged = "<root><parameters><parameter name=\"RANGE\" value=\"8\"/>";
    std::ofstream(gf_parametersPath(), std::ios::binary) << damaged;

    gf_convertParameters();

    EXPECT_EQ(ScratchFolder::read(gf_dataFolder() / "parameters0.xml"), damaged);
    EXPECT_EQ(storedValue("RANGE"), "40");
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), "true");
    EXPECT_THAT(logLines(), Contains(HasSubstr("failed to load (")));
}

TEST_F(ConversionTest, ADamagedFileThatCannotBeKeptAsideIsNotReplaced) {
    const std::string damaged = "<root><parameters";
    std::ofstream(gf_parametersPath(), std::ios::binary) << damaged;
    // A folder with content occupies the name of the copy, so the damaged file cannot be put
    // there.
    fs::create_directories(gf_dataFolder() / "parameters0.xml" / "taken");

    EXPECT_THROW(gf_convertParameters(), std::runtime_error);
    // The damaged file is then the only copy of the user's settings, so it must stay unchanged and
    // not be overwritten with defaults.
    EXPECT_EQ(ScratchFolder::read(gf_parametersPath()), damaged);
}

}  // namespace
