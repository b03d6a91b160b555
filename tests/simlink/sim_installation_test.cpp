// Detection of the Prepar3D installation from the registry, and the major version in use.
#include "simlink/sim_installation.h"

#include "foundation/parameter_file.h"
#include "foundation/user_error.h"
#include "link_fixture.h"
#include "support/scoped_env.h"

#include <optional>

namespace {

using namespace link_testing;

// Puts a text file in the registry's place and turns user errors into plain strings that the tests
// can compare.
class SimInstallationTest : public LinkTest {
protected:
    ~SimInstallationTest() override {
        registry_.reset();  // the next test's installations come from the variable as it was
        gf_resetSimInstallations();
    }
    // The reset comes last, so that the next query reads the new text and not what was found
    // before. A second call in one test first destroys the earlier ScopedEnv, so the variable's
    // own value is still the one put back at the end.
    void registryWith(const std::string& text) {
        folder_.write("registry.txt", text);
        registry_.emplace("TARNWICK_REGISTRY", (folder_.path() / "registry.txt").string());
        gf_resetSimInstallations();
    }
    // Gives the text of a UserErrorException, or an empty string when the call returns normally;
    // an exception of another type passes through and fails the test.
    static std::string errorOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const vel::UserErrorException& error) {
            return error.what();
        }
        return "";
    }
    std::optional<testing_support::ScopedEnv> registry_;
};

const char* v5Key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lockheed Martin\\Prepar3D v5]\n";
const char* v6Key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lockheed Martin\\Prepar3D v6]\n";

TEST_F(SimInstallationTest, TheOneInstalledVersionGivesBothPathSettingsAndIsSaved) {
    registryWith(std::string(v6Key) + "SetupPath=D:\\Lockheed Martin\\Prepar3D v6\\\n");
    EXPECT_FALSE(gf_simInstallations().v5);
    EXPECT_TRUE(gf_simInstallations().v6);
    gf_detectP3dInstallPath();
    EXPECT_EQ(settings::SIM_INSTALL_PATH.value.load(), "D:\\Lockheed Martin\\Prepar3D v6\\");
    EXPECT_EQ(settings::ALL_INSTALL_PATH.value.load(), "D:\\Lockheed Martin\\Prepar3D v6\\");
    // Reads the file back, as a path held only in the settings in memory would be lost at the next
    // start.
    const std::string stored = ScratchFolder::read(gf_dataFolder() / "parameters.xml");
    EXPECT_NE(stored.find("D:\\Lockheed Martin\\Prepar3D v6\\"), std::string::npos);
    EXPECT_EQ(gf_p3dMajorVersion(), "6");
    const auto log = logLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "P3Dv6 detected"), log.end());
}

TEST_F(SimInstallationTest, BothVersionsGiveError153BeforeAnyPathIsRead) {
    registryWith(std::string(v5Key) + "SetupPath=A\n" + v6Key + "SetupPath=B\n");
    EXPECT_EQ(errorOf(gf_detectP3dInstallPath),
              "153: More than one P3D version detected. Type the full Install Path to the wanted version above, then "
              "press Enter");
    EXPECT_EQ(settings::SIM_INSTALL_PATH.value.load(), "");
}

TEST_F(SimInstallationTest, NoPathGivesError151UnlessALiveryOrAirportFolderIsSet) {
    struct Case {
        std::string registry;
        bool folderSet;
        bool fails;
    };
    // Without a v5 or v6 key the notice appears, and a set folder spares the error. A v5 key
    // without SetupPath counts as detected, so there is no notice, yet it gives no path and still
    // fails.
    for (const Case& c :
         {Case{"", false, true}, Case{"", true, false}, Case{std::string(v5Key) + "Other=x\n", false, true}}) {
        SCOPED_TRACE(c.registry);
        registryWith(c.registry);
        // Clears the notice of the case before, or the last case would find it.
        gf_resetMessageLine();
        settings::ALL_INSTALL_PATH.value.store("typed before");
        settings::afolder[3].value.store(c.folderSet ? "D:\\Addons" : "");
        const std::string error = errorOf(gf_detectP3dInstallPath);
        if (c.fails) {
            EXPECT_EQ(error, "151: No P3D install path detected. Type the full Install Path above, then press Enter");
            // Failure also wipes the path typed earlier; the case with a folder set keeps it.
            EXPECT_EQ(settings::ALL_INSTALL_PATH.value.load(), "");
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(settings::ALL_INSTALL_PATH.value.load(), "typed before");
        }
        EXPECT_EQ(shownNotice(), c.registry.empty() ? "P3D not detected?" : "");
    }
}

TEST_F(SimInstallationTest, MajorVersionFromThePathElseTheSettingElseError77) {
    struct Case {
        std::string path;
        std::int32_t configured;
        std::string major;
    };
    // The path beats the setting, whatever the letter case: V5 with 6 configured gives 5. A path
    // naming both v6 and v5 gives 5. A path with neither, or an empty one, falls back to the
    // setting.
    for (const Case& c : {Case{"D:\\P3D V5\\", 6, "5"}, Case{"D:\\v6\\v5\\", 6, "5"}, Case{"D:\\P3Dv6", 5, "6"},
                          Case{"D:\\Sims", 6, "6"}, Case{"", 5, "5"}}) {
        settings::SIM_INSTALL_PATH.value.store(c.path);
        settings::P3D_VERSION.value.store(c.configured);
        EXPECT_EQ(gf_p3dMajorVersion(), c.major) << c.path;
    }
    settings::SIM_INSTALL_PATH.value.store("D:\\Sims");
    settings::P3D_VERSION.value.store(4);
    EXPECT_EQ(errorOf([] { gf_p3dMajorVersion(); }),
              "77: P3D install path does not contain v5 or v6. Use hidden parameter P3D_VERSION, set it to 5 or 6.");
}

}  // namespace
