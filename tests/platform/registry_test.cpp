// The read-only registry file named by $TARNWICK_REGISTRY.
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() {
        if (const char* old = std::getenv("TARNWICK_REGISTRY")) previous_ = old;
        file_ = std::filesystem::temp_directory_path() / ("tarnwick_registry_" + std::to_string(std::random_device{}()));
    }
    ~RegistryTest() override {
        if (previous_) setenv("TARNWICK_REGISTRY", previous_->c_str(), 1);
        else unsetenv("TARNWICK_REGISTRY");
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }
    void write(const std::string& text) {
        std::ofstream(file_, std::ios::binary) << text;
        setenv("TARNWICK_REGISTRY", file_.string().c_str(), 1);
    }
    std::filesystem::path file_;
    std::optional<std::string> previous_;
};

TEST_F(RegistryTest, ReadsStringValuesOfAKeyIgnoringCaseCommentsAndOtherKeys) {
    write("; written by hand\r\n"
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
    EXPECT_EQ(registry::gf_readString(*v5, "SetupPath"), std::optional<std::wstring>(L"D:\\P3D v5\\"));
    EXPECT_EQ(registry::gf_readString(*v5, "Empty"), std::optional<std::wstring>(L""));
    EXPECT_EQ(registry::gf_readString(*v5, "Missing"), std::nullopt);
    const auto v6 = registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v6");
    ASSERT_TRUE(v6);
    EXPECT_EQ(registry::gf_readString(*v6, "SETUPPATH"), std::optional<std::wstring>(L"/opt/p3d v6/\u00e9=x"));
    EXPECT_FALSE(registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\Lockheed Martin"));
}

TEST_F(RegistryTest, AnUnsetVariableOrAMissingFileIsAnEmptyRegistry) {
    unsetenv("TARNWICK_REGISTRY");
    EXPECT_FALSE(registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE"));
    setenv("TARNWICK_REGISTRY", (file_.string() + "_missing").c_str(), 1);
    EXPECT_FALSE(registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE"));
}

TEST_F(RegistryTest, AValueThatIsNoUtf8IsNotRead) {
    write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\nBad=\xff\xfe\n");
    const auto key = registry::gf_openKey(registry::Root::LocalMachine, "SOFTWARE\\X");
    ASSERT_TRUE(key);
    EXPECT_EQ(registry::gf_readString(*key, "Bad"), std::nullopt);
}

}  // namespace
