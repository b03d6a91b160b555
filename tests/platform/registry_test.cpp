// The read-only registry file named by $TARNWICK_REGISTRY.
#include "platform/registry/registry.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// The variable goes back to what it was after each test.
class RegistryTest : public ::testing::Test {
protected:
    // Writes the file and points the variable at it, so a test needs no other preparation before
    // it opens a key.
    void write(const std::string& text) {
        folder_.write("registry.txt", text);
        point(file_.string());
    }
    // nullopt unsets the variable. emplace drops the previous override before it sets the next
    // one.
    void point(const std::optional<std::string>& value) { variable_.emplace("TARNWICK_REGISTRY", value); }

    // Must stay above file_, whose initialiser uses it: members are built in the order they are
    // declared.
    testing_support::TempFolder folder_;
    const std::filesystem::path file_ = folder_ / "registry.txt";
    std::optional<testing_support::ScopedEnv> variable_;
};

TEST_F(RegistryTest, ReadsStringValuesOfAKeyIgnoringCaseCommentsAndOtherKeys) {
    // Line ends are mixed on purpose, and the last key has other letter case and a trailing
    // backslash, neither of which may matter to the look-up.
    write(
        "; written by hand\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lockheed Martin\\Prepar3D v5]\r\n"
        "SetupPath=D:\\P3D v5\\\r\n"
        "# another comment\n"
        "Empty=\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
        "SetupPath=wrong\n"
        "[hkey_local_machine\\software\\lockheed martin\\prepar3d v6\\]\n"
        "setuppath=/opt/p3d v6/é=x\n");
    const auto v5 = registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v5");
    ASSERT_TRUE(v5);
    // The closing backslash belongs to the value and stays, while the carriage return behind it is
    // dropped.
    EXPECT_EQ(registry::gf_readString(*v5, "SetupPath"), std::optional<std::wstring>(L"D:\\P3D v5\\"));
    // A value that is present but empty gives an empty text; only a missing one gives nullopt.
    EXPECT_EQ(registry::gf_readString(*v5, "Empty"), std::optional<std::wstring>(L""));
    EXPECT_EQ(registry::gf_readString(*v5, "Missing"), std::nullopt);
    const auto v6 = registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v6");
    ASSERT_TRUE(v6);
    // Only the first = splits name from value, so the second one stays in the text. The two UTF-8
    // bytes of é become one wide character.
    EXPECT_EQ(registry::gf_readString(*v6, "SETUPPATH"), std::optional<std::wstring>(L"/opt/p3d v6/\u00e9=x"));
    // This path is only the start of two listed keys; a parent does not exist unless it has its
    // own header line.
    EXPECT_FALSE(registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\Lockheed Martin"));
}

TEST_F(RegistryTest, AnUnsetVariableOrAMissingFileIsAnEmptyRegistry) {
    point(std::nullopt);
    EXPECT_FALSE(registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE"));
    // The variable is set this time, but to a file nobody wrote, and the outcome is the same as
    // without it.
    point(file_.string() + "_missing");
    EXPECT_FALSE(registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE"));
}

TEST_F(RegistryTest, AValueThatIsNoUtf8IsNotRead) {
    // The bytes FF and FE cannot occur in UTF-8. They spoil only their own value: the key still
    // opens.
    write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\nBad=\xff\xfe\n");
    const auto key = registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\X");
    ASSERT_TRUE(key);
    EXPECT_EQ(registry::gf_readString(*key, "Bad"), std::nullopt);
}

TEST_F(RegistryTest, AByteOrderMarkDoesNotHideTheFirstKey) {
    // EF BB BF is the UTF-8 byte order mark. Left in place, it would stand before the bracket and
    // the header line would not be recognised.
    write("\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lockheed Martin\\Prepar3D v6]\r\nSetupPath=C:\\P3D\r\n");
    const auto key = registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v6");
    ASSERT_TRUE(key);
    EXPECT_EQ(registry::gf_readString(*key, "SetupPath"), std::optional<std::wstring>(L"C:\\P3D"));
}

}  // namespace
