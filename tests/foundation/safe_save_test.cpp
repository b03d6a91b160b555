// Whole-file replacement: the new content arrives whole or the old file stays as it was,
// and no temporary file is left either way.
#include "foundation/safe_save.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing_support::readFile;

// Saves files in a scratch folder and checks two things after success and failure alike: what the
// target holds and what else lies in the folder. SetUp gives the target known old content, so a
// failed save can be told from a partial one. strayFiles then exposes a temporary file left
// behind. Most tests go through gf_saveFileSafely; the last drives FileReplacement directly, where
// an object that goes out of scope without commit must clean up after itself.
class SafeSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = scratch.path() / "parameters.xml";
        std::ofstream(target, std::ios::binary) << "old content\n";
    }
    // Everything in the folder besides the target.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scratch.path())) {
            if (entry.path() != target) names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing_support::TempFolder scratch;
    fs::path target;
};

TEST_F(SafeSaveTest, NewContentReplacesTheOldAndNothingElseRemains) {
    const std::string content(200000, 'x');
    ASSERT_TRUE(gf_saveFileSafely(target, content));
    EXPECT_EQ(readFile(target), content);
    EXPECT_TRUE(strayFiles().empty());

    const fs::path fresh = scratch.path() / "new.xml";
    ASSERT_TRUE(gf_saveFileSafely(fresh, std::string_view("first")));
    EXPECT_EQ(readFile(fresh), "first");
}

TEST_F(SafeSaveTest, FailedWriterLeavesTheOldFileWhole) {
    // Two ways to fail after part of the content is written: returning false, where "&& false"
    // discards the result of the write, and throwing. The exception must come back as a false
    // result, because one that escaped would fail the test.
    const ContentWriter failing[] = {
        [](FileReplacement& file) { return file.write("half of the new") && false; },
        [](FileReplacement& file) -> bool {
            file.write("half of the new");
            throw std::runtime_error("no memory");
        },
    };
    for (const ContentWriter& writer : failing) {
        EXPECT_FALSE(gf_saveFileSafely(target, writer));
        EXPECT_EQ(readFile(target), "old content\n");
        EXPECT_TRUE(strayFiles().empty());
    }
}

TEST_F(SafeSaveTest, FailedRenameRemovesTheTemporaryFile) {
    // A folder in the target's place cannot be replaced by a file.
    const fs::path folderTarget = scratch.path() / "busy";
    fs::create_directory(folderTarget);
    std::ofstream(folderTarget / "inside.txt") << "kept";
    EXPECT_FALSE(gf_saveFileSafely(folderTarget, std::string_view("new")));
    EXPECT_EQ(readFile(folderTarget / "inside.txt"), "kept");
    // The folder is not the fixture's target, so strayFiles reports it. Finding "busy" alone shows
    // that the temporary file is gone.
    std::vector<std::string> stray = strayFiles();
    EXPECT_EQ(stray, std::vector<std::string>{"busy"});
}

TEST_F(SafeSaveTest, MissingFolderFailsWithoutCreatingIt) {
    EXPECT_FALSE(gf_saveFileSafely(scratch.path() / "missing" / "a.xml", std::string_view("new")));
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));
}

TEST_F(SafeSaveTest, UnwritableFolderKeepsTheOldFile) {
    fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Some users, such as root, can write despite the permission bits, so a probe file finds out
    // whether the restriction works here.
    const bool folderWritable = std::ofstream(scratch.path() / "probe").is_open();
    if (!folderWritable) {
        // These are EXPECT and not ASSERT checks so that a failure still reaches the line that
        // restores the permissions.
        EXPECT_FALSE(gf_saveFileSafely(target, std::string_view("new")));
        EXPECT_EQ(readFile(target), "old content\n");
        EXPECT_TRUE(strayFiles().empty());
    }
    // Write permission has to be back before the test ends, or the folder's contents could not be
    // deleted. GTEST_SKIP returns from the test, so it comes after this.
    fs::permissions(scratch.path(), fs::perms::owner_all);
    if (folderWritable) GTEST_SKIP() << "permissions are not enforced for this user";
}

TEST_F(SafeSaveTest, ReplacementKeepsTheOldFilePermissions) {
    // Owner-only access is narrower than the 0644 a new file gets under a umask of 022, so a
    // replacement that just took the default mode would be noticed.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(gf_saveFileSafely(target, std::string_view("new")));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SafeSaveTest, NamedTemporaryFileLeftByACrashIsWrittenAnew) {
    fs::path part = target;
    // += appends to the file name itself and gives parameters.xml.part, whereas /= would add a
    // path component.
    part += ".part";
    std::ofstream(part, std::ios::binary) << "left over from a crash, longer than the new content";
    {
        // The leftover text is longer than "new", so opening the file without truncating it would
        // leave the old tail in the result.
        FileReplacement replacement(target, part);
        ASSERT_TRUE(replacement.isOpen());
        ASSERT_TRUE(replacement.write("new"));
        ASSERT_TRUE(replacement.commit());
    }
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(fs::exists(part));

    {
        // The inner scope makes the destructor run before the checks below. Without a commit it
        // must remove the temporary file and leave the target as the first block left it.
        FileReplacement abandoned(target, part);
        abandoned.write("never committed");
    }
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(fs::exists(part));

    // A temporary path that cannot be freed: nothing is written, the target stays.
    fs::create_directory(part);
    // A file inside keeps the folder from being removed by a plain delete, so the temporary path
    // stays blocked.
    std::ofstream(part / "inside.txt") << "kept";
    {
        FileReplacement blocked(target, part);
        EXPECT_FALSE(blocked.isOpen());
        EXPECT_FALSE(blocked.write("x"));
        EXPECT_FALSE(blocked.commit());
    }
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(readFile(part / "inside.txt"), "kept");
}

}  // namespace
