// The new version's README text: when it asks for administrator rights, and the probing of the
// program's folder behind it.
#include "app/new_version_notice.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testing_support::ScopedEnv;

// Both texts are compared whole, so a change of wording, line break or final full stop in the
// program must be repeated here.
const std::string asAdministrator = "A new version is available. Run the installer as Administrator";
const std::string normally =
    "A new version is available.\nThe installer can be executed normally (no Administrator rights required).";

// The name also becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. The text points at one of the two constants above, which outlive the cases.
struct NoticeCase {
    const char* name;
    InstallFolderRights rights;
    const std::string* text;
};

// GoogleTest finds this overload by the argument's type; without it a failure would print the raw
// bytes of the case.
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class NewVersionTextTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NewVersionTextTest, AdministratorOnlyForAProgramFilesFolderThatCannotBeWrittenWithoutElevation) {
    EXPECT_EQ(gf_newVersionText(GetParam().rights), *GetParam().text);
}

// The rights are listed as under Program Files, writable, elevated. The first case asks for an
// administrator; the last three each change one of its values, and each change alone is enough for
// the normal text. An unknown elevation counts as not elevated.
INSTANTIATE_TEST_SUITE_P(
    Rights, NewVersionTextTest,
    ::testing::Values(NoticeCase{"ProgramFilesReadOnlyNotElevated", {true, false, false}, &asAdministrator},
                      NoticeCase{"ProgramFilesReadOnlyElevationUnknown", {true, false, std::nullopt}, &asAdministrator},
                      NoticeCase{"ProgramFilesReadOnlyElevated", {true, false, true}, &normally},
                      NoticeCase{"ProgramFilesWritable", {true, true, false}, &normally},
                      NoticeCase{"ElsewhereReadOnly", {false, false, false}, &normally}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

class InstallFolderRightsTest : public ::testing::Test {
protected:
    // Must stay ahead of the two paths: members are initialised in order of declaration, and both
    // are built from it.
    testing_support::TempFolder folder;
    const fs::path programFiles = folder.path() / "Program Files";
    const fs::path programFilesX86 = folder.path() / "Program Files (x86)";
};

TEST_F(InstallFolderRightsTest, UnderProgramFilesIsAnExactPrefixOfTheFullPath) {
    // The variables name the two Program Files folders, so the test can place them inside its own
    // temporary folder.
    const ScopedEnv files("TARNWICK_PROGRAMFILES", programFiles.string());
    const ScopedEnv filesX86("TARNWICK_PROGRAMFILES_X86", programFilesX86.string());
    for (const fs::path& program : {programFiles / "Tarnwick", programFilesX86 / "Tarnwick",
                                    folder.path() / "program files" / "Tarnwick", folder.path() / "Tarnwick"})
        fs::create_directories(program);
    EXPECT_TRUE(gf_installFolderRights(programFiles / "Tarnwick").underProgramFiles);
    EXPECT_TRUE(gf_installFolderRights(programFilesX86 / "Tarnwick").underProgramFiles);
    // The comparison is case-sensitive: "program files" does not match "Program Files".
    EXPECT_FALSE(gf_installFolderRights(folder.path() / "program files" / "Tarnwick").underProgramFiles);
    EXPECT_FALSE(gf_installFolderRights(folder.path() / "Tarnwick").underProgramFiles);
    // The full path counts, not the text given.
    const fs::path previous = fs::current_path();
    // From here the relative path "Tarnwick" means the folder inside Program Files, although its
    // text contains no such prefix.
    fs::current_path(programFiles);
    EXPECT_TRUE(gf_installFolderRights("Tarnwick").underProgramFiles);
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder goes and later tests run.
    fs::current_path(previous);
}

TEST_F(InstallFolderRightsTest, UnknownProgramFilesFoldersMatchNothing) {
    // An unset variable must not act as an empty prefix, since every path begins with one.
    const ScopedEnv files("TARNWICK_PROGRAMFILES", std::nullopt);
    const ScopedEnv filesX86("TARNWICK_PROGRAMFILES_X86", std::nullopt);
    EXPECT_FALSE(gf_installFolderRights(folder.path()).underProgramFiles);
}

TEST_F(InstallFolderRightsTest, WritableWhenAFileCanBeWrittenThereAndNoProbeStays) {
    EXPECT_TRUE(gf_installFolderRights(folder.path()).writable);
    EXPECT_FALSE(fs::exists(folder.path() / ".write_test.tmp"));
    // A probe file left from an earlier run must neither make the folder look read-only nor
    // survive the next probe.
    testing_support::writeFile(folder.path() / ".write_test.tmp", "left over");
    EXPECT_TRUE(gf_installFolderRights(folder.path()).writable);
    EXPECT_FALSE(fs::exists(folder.path() / ".write_test.tmp"));
    // A folder that does not exist is reported as not writable, without an exception.
    EXPECT_FALSE(gf_installFolderRights(folder.path() / "missing").writable);
}

}  // namespace
