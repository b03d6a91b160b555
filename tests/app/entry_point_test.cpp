// The entry point: the production switches of the command line, and the starts that fail before
// a window exists, each logged and ended with exit code 1.
#include "app/entry_point.h"

#include "support/case_name.h"
#include "window_fixture.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using app_testing::AppTest;
using ::testing::Contains;
using ::testing::HasSubstr;

// One row: the command line and the switch read from it. No value means that neither switch was
// given, which differs from false, where production was switched off.
struct SwitchCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<bool> production;
};

class ProductionSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ProductionSwitch, TheLastOneDecides) {
    EXPECT_EQ(gf_productionSwitch(GetParam().arguments), GetParam().production);
}

// Both "--" and "/" introduce a switch, but the bare word "production" is not one. With several
// switches the last one wins, whichever it is.
INSTANTIATE_TEST_SUITE_P(EntryPointTest, ProductionSwitch,
                         ::testing::Values(SwitchCase{"none", {}, std::nullopt},
                                           SwitchCase{"others are ignored", {"--verbose", "production"}, std::nullopt},
                                           SwitchCase{"case is ignored", {"/PRODUCTION"}, true},
                                           SwitchCase{"on then off", {"--production", "--no-production"}, false},
                                           SwitchCase{"off then on", {"--no-production", "--production"}, true},
                                           SwitchCase{"slash off", {"/No-Production"}, false}),
                         testing_support::CaseNameOf{});

// Built on AppTest and not on WindowTest, because gf_runApplication has to make the window itself.
class EntryPointTest : public AppTest {
protected:
    // The control handles are kept in the global settings, so they are dropped here and no later
    // test meets those of a window that is gone.
    ~EntryPointTest() override { gf_forgetControlHandles(); }
};

TEST_F(EntryPointTest, NoWindowSystemEndsTheStartWithItsReason) {
    window_.failRegistration("cannot open display ':9'");
    EXPECT_EQ(gf_runApplication({}), 1);
    EXPECT_THAT(logLines(), Contains("Failed to register window class"));
    // The reason given by the window system follows on a line of its own, indented by ten spaces.
    EXPECT_THAT(logLines(), Contains("          cannot open display ':9'"));
    EXPECT_FALSE(window_.createdWindow());
}

TEST_F(EntryPointTest, ADataFolderThatCannotBeMadeEndsTheStart) {
    // A folder cannot be created below a plain file, so this start fails whatever rights the test
    // runs with.
    testing_support::writeFile(folder_.path() / "blocker", "a file where a folder must go");
    const testing_support::ScopedEnv appData("TARNWICK_APPDATA", (folder_.path() / "blocker" / "roaming").string());
    // The folder has to be worked out anew after the variable is set, otherwise the run would go
    // on with the earlier one.
    gf_resetDataFolder();
    EXPECT_EQ(gf_runApplication({}), 1);
    EXPECT_THAT(logLines(), Contains(HasSubstr("Failed to create directory: ")));
    EXPECT_FALSE(window_.createdWindow());
}

TEST_F(EntryPointTest, AWindowThatCannotBeMadeEndsTheStart) {
    window_.failMainWindow();
    EXPECT_EQ(gf_runApplication({"--production"}), 1);
    EXPECT_THAT(logLines(), Contains("==> initInstance failed"));
    // The switch was given, but it must not take effect in a start that fails.
    EXPECT_FALSE(productionMode.load());
    EXPECT_EQ(window_.pendingPosts(), 0u);  // no run is started
}

}  // namespace
