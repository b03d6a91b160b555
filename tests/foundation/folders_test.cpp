// Fixed paths, the data folder, removing and counting files, the user's airport files, and
// opening the parameter and manual folders.
#include "foundation/folders.h"

#include "foundation/explorer.h"
#include "platform/shell/recording_message_boxes.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using testing_support::ScopedEnv;

// Runs the test inside its scratch folder, which stands for the program's folder.
class FoldersTest : public ::testing::Test {
protected:
    // The functions under test use paths relative to the current folder, which belongs to the
    // whole process. The old one is kept so that TearDown can restore it while folder_ still
    // exists, since members are destroyed after TearDown.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override { fs::current_path(previous_); }
    ScratchFolder folder_;
    fs::path previous_;
};

// Lists files and subfolders at all depths, relative to the given folder. Directory iteration has
// no fixed order, so the names are sorted to compare with a literal list.
std::vector<std::string> lf_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FoldersTest, RemoveFilesKeepsSubfoldersAndWhatIsInThem) {
    folder_.write("out/a.txt", "a");
    folder_.write("out/b.xml", "b");
    folder_.write("out/sub/c.txt", "c");
    gf_removeFilesFromDirectory("out");
    EXPECT_EQ(lf_names("out"), (std::vector<std::string>{"sub", "sub/c.txt"}));
    // A missing folder is accepted quietly, as the empty log below confirms.
    gf_removeFilesFromDirectory("missing");
    gf_removeFilesFromDirectory("out/sub/c.txt");  // not a folder: nothing happens
    EXPECT_TRUE(fs::exists("out/sub/c.txt"));
    EXPECT_EQ(folder_.logBody(), "");
}

// The extension matches in either case, so EDDF.XML goes as well, but KLAX.xml in the subfolder
// stays. The function takes no argument and works on tblo under the current folder, which is why
// other/LOWW.xml is untouched.
TEST_F(FoldersTest, RemoveXmlFilesEmptiesOnlyTheXmlFilesOfTblo) {
    folder_.write("tblo/EHAM.xml", "x");
    folder_.write("tblo/EDDF.XML", "x");
    folder_.write("tblo/notes.txt", "x");
    folder_.write("tblo/tblo.zip", "x");
    folder_.write("tblo/sub/KLAX.xml", "x");
    folder_.write("other/LOWW.xml", "x");
    gf_removeXMLFilesFromDirectory();
    EXPECT_EQ(lf_names("tblo"), (std::vector<std::string>{"notes.txt", "sub", "sub/KLAX.xml", "tblo.zip"}));
    EXPECT_TRUE(fs::exists("other/LOWW.xml"));
}

// Of the three files written, the one in my_regcodes is not counted, and neither is that
// subfolder, which leaves 2. A missing folder or a path to a file gives 0 rather than an error.
TEST_F(FoldersTest, CountFilesCountsOnlyRegularFilesDirectlyInTheFolder) {
    EXPECT_EQ(gf_countFiles("missing"), 0);
    folder_.write("input/a.enc", "a");
    folder_.write("input/b.enc", "b");
    folder_.write("input/my_regcodes/c.txt", "c");
    EXPECT_EQ(gf_countFiles("input"), 2);
    EXPECT_EQ(gf_countFiles("input/a.enc"), 0);  // not a folder
}

// A name counts when it has four characters before an .xml extension in either case, and the code
// comes back in capitals: eham.xml gives EHAM. The literal with the accented letter is split
// because "AB" would otherwise be read as more digits of the hex escape.
TEST_F(FoldersTest, MyThirdpartyAirportsAreTheFourCharacterXmlFiles) {
    EXPECT_TRUE(gf_myThirdpartyAirports().empty());
    // The last name has four bytes but three characters.
    for (const char* name : {"eham.xml", "EHAM_old.xml", "EHA.xml", "EDDF.txt", "LOWW.XmL",
                             "\xC3\xA9"
                             "AB.xml"}) {
        folder_.write(fs::path("airports/my_thirdparty") / name, "<x/>");
    }
    fs::create_directories("airports/my_thirdparty/KLAX.xml");  // a folder, not a file
    std::vector<std::string> codes;
    for (const auto& code : gf_myThirdpartyAirports()) codes.push_back(code.toString());
    // The order of the returned codes is not part of the check.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"EHAM", "LOWW"}));

    // Both names have four characters, so they are not skipped like the shorter ones, but a hyphen
    // or an accented letter cannot be part of a code and raises an error. The accented one has
    // five bytes, which shows that characters are counted.
    for (const char* name : {"EH-M.xml", "K\xC3\xA9LA.xml"}) {
        folder_.write(fs::path("airports/my_thirdparty") / name, "<x/>");
        EXPECT_THROW(gf_myThirdpartyAirports(), std::invalid_argument) << name;
        // Removed again so that the next name is tested without this one, and so that it alone can
        // cause the error.
        fs::remove(fs::path("airports/my_thirdparty") / name);
    }
}

TEST_F(FoldersTest, FixedPathsAreRelativeToTheProgramFolder) {
    const FixedPaths& paths = gf_fixedPaths();
    EXPECT_EQ(paths.aigRegcodes, fs::path("input/AIG-regcodes.xml"));
    EXPECT_EQ(paths.objectIdList, fs::path("output/info/ObjectIdList.txt"));
    EXPECT_EQ(paths.learnedThirdparty, fs::path("airports/learned/thirdparty"));
    EXPECT_EQ(paths.myParkAirports, fs::path("airports/my_park_airports.txt"));
    EXPECT_EQ(paths.tbloZip, fs::path("tblo/tblo.zip"));
    EXPECT_EQ(paths.manual, fs::path("docs/Manual.pdf"));
}

// The folder is remembered for the whole process. After the variable changes to /roaming/two the
// old answer still stands, and the reset makes the new one appear.
TEST_F(FoldersTest, DataFolderIsFoundOnceUntilReset) {
    {
        ScopedEnv appData("TARNWICK_APPDATA", "/roaming/one");
        // An earlier test in the same process may have left a remembered folder behind.
        gf_resetDataFolder();
        EXPECT_EQ(gf_parametersPath(), fs::path("/roaming/one/Tarnwick_P3D/parameters.xml"));
    }
    ScopedEnv appData("TARNWICK_APPDATA", "/roaming/two");
    EXPECT_EQ(gf_dataFolder(), fs::path("/roaming/one/Tarnwick_P3D"));
    gf_resetDataFolder();
    EXPECT_EQ(gf_dataFolder(), fs::path("/roaming/two/Tarnwick_P3D"));
    // Keeps /roaming/two from reaching the tests that run later.
    gf_resetDataFolder();
}

// Puts a fake xdg-open first on PATH that records the folder it was given.
class OpenFolderTest : public FoldersTest {
protected:
    // The base class must run first. The scratch bin folder goes in front of the existing PATH so
    // that the fake is found before a real xdg-open, and the data folder is reset once its
    // variable points into the scratch folder.
    void SetUp() override {
        FoldersTest::SetUp();
        writeOpener(0);
        const char* path = std::getenv("PATH");
        path_.emplace("PATH", (folder_.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
        appData_.emplace("TARNWICK_APPDATA", (folder_.path() / "roaming").string());
        gf_resetDataFolder();
    }
    void TearDown() override {
        gf_resetDataFolder();
        appData_.reset();
        path_.reset();
        FoldersTest::TearDown();
    }
    // The script writes its first argument to the file "opened" without a line feed, then ends
    // with exitCode. The argument is recorded even when the code reports a failure. Calling this
    // again replaces the script.
    void writeOpener(int exitCode) {
        folder_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (folder_.path() / "opened").string() +
                                          "\"\nexit " + std::to_string(exitCode) + "\n");
        // Without the execute permission the script could not be started as a program.
        fs::permissions(folder_.path() / "bin/xdg-open", fs::perms::owner_all);
    }
    std::string opened() const {
        return fs::exists(folder_.path() / "opened") ? ScratchFolder::read(folder_.path() / "opened") : "";
    }
    shell::RecordingMessageBoxes boxes_;
    std::optional<ScopedEnv> path_;
    std::optional<ScopedEnv> appData_;
};

// The first call finds no parameters.xml, so it fails with a warning and the opener is not run.
// The second succeeds, and the list still holds that single warning.
TEST_F(OpenFolderTest, ParametersFolderOpensWhenTheFileExists) {
    EXPECT_FALSE(gf_openParametersFolder());
    EXPECT_EQ(opened(), "");
    folder_.write("roaming/Tarnwick_P3D/parameters.xml", "<root/>");
    EXPECT_TRUE(gf_openParametersFolder());
    EXPECT_EQ(opened(), (folder_.path() / "roaming/Tarnwick_P3D").string());
    EXPECT_EQ(boxes_.shown(), (std::vector<shell::ShownMessageBox>{
                                  {"Could not open folder with parameters.xml", "TRWK", shell::MessageIcon::warning}}));
}

TEST_F(OpenFolderTest, ManualFolderOpensTheDocsFolderUnderTheCurrentFolder) {
    folder_.write("docs/Manual.pdf", "%PDF");
    EXPECT_TRUE(gf_openManualFolder());
    EXPECT_EQ(opened(), (fs::current_path() / "docs").string());
    // From here the opener reports failure, which must turn into a false result and one warning.
    writeOpener(1);
    EXPECT_FALSE(gf_openManualFolder());
    EXPECT_EQ(boxes_.shown(), (std::vector<shell::ShownMessageBox>{
                                  {"Could not open local folder with Manual", "TRWK", shell::MessageIcon::warning}}));
}

// The first path exists but has no parent part, and the second has a parent but no file. Both are
// refused before the opener runs.
TEST_F(OpenFolderTest, ShowInExplorerNeedsAnExistingPathWithAParent) {
    folder_.write("Manual.pdf", "%PDF");
    EXPECT_FALSE(gf_showInExplorer("Manual.pdf"));
    EXPECT_FALSE(gf_showInExplorer("docs/missing.pdf"));
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(boxes_.shown().empty());  // callers show their own message
}

}  // namespace
