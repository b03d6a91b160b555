// The instance lock: one holder at a time, the lock file's place, and no link followed.
#include "platform/process/single_instance.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Takes named instance locks and looks at the file path that a name leads to. The path depends on
// XDG_RUNTIME_DIR, so each test sets or clears the variable before it asks for a path or a lock.
TEST(SingleInstance, TheSecondTakerIsRefusedWhileTheFirstHoldsTheLock) {
    testing_support::TempFolder folder;
    const testing_support::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().string());
    EXPECT_EQ(process::gf_instanceLockPath("TRWK_TEST_A"), folder.path() / "TRWK_TEST_A.lock");
    // Both takes come from one process, so a lock that the system counts per process, such as a
    // POSIX record lock, would not refuse the second.
    EXPECT_TRUE(process::gf_takeInstanceLock("TRWK_TEST_A"));
    EXPECT_FALSE(process::gf_takeInstanceLock("TRWK_TEST_A"));
    EXPECT_TRUE(process::gf_takeInstanceLock("TRWK_TEST_B"));  // another name is another lock
}

TEST(SingleInstance, WithoutARuntimeFolderTheLockIsTheUsersInTheTempFolder) {
    const testing_support::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    const std::filesystem::path path = process::gf_instanceLockPath("TRWK_P3D");
    EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_NE(path.filename().string().find("TRWK_P3D-"), std::string::npos);
}

TEST(SingleInstance, APlantedLinkIsNotFollowed) {
    testing_support::TempFolder folder;
    const testing_support::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.path().string());
    const std::filesystem::path target = folder.path() / "victim";
    // The link dangles: an open that followed it and created the file would bring the target into
    // being, which the check below would see.
    std::filesystem::create_symlink(target, folder.path() / "TRWK_TEST_C.lock");
    process::gf_takeInstanceLock("TRWK_TEST_C");
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
