// "parameters.xml": the default file, reading with clamping and defaults, single saves, the old
// layout, saves that must not lose other settings, concurrent saves, and control updates made
// only after settingsMutex is released.
#include "foundation/parameter_file.h"

#include "foundation/folders.h"
#include "foundation/setting_controls.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/xml_helpers.h"
#include "platform/process/file_size_cap.h"
#include "platform/ui/recording_window.h"
#include "support/case_name.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace settings;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Every stored key with its text as a default file holds it, in list order.
std::vector<std::pair<std::string, std::string>> defaultEntries() {
    // The order of the six loops is part of the expected result: callers compare the whole vector
    // with the entries read from a file, so a list moved here would fail even if every value were
    // right. Switches appear as "true" or "false" and numbers in decimal.
    std::vector<std::pair<std::string, std::string>> out;
    for (auto* p : g_boolParameters) out.emplace_back(p->name, p->defaultValue ? "true" : "false");
    for (auto* p : g_boolCheckParameters) out.emplace_back(p->name, p->defaultValue ? "true" : "false");
    for (auto* p : g_intParameters) out.emplace_back(p->name, std::to_string(p->defaultValue));
    for (auto* p : g_intComboParameters) out.emplace_back(p->name, std::to_string(p->defaultValue));
    for (auto* p : g_stringParameters) out.emplace_back(p->name, p->builtInDefault);
    for (auto* p : g_stringEditParameters) out.emplace_back(p->name, p->builtInDefault);
    return out;
}

// Keeps file order and duplicate keys, which a map would lose. It looks only below
// root/parameters, so a file in the old layout gives an empty list. A failed load is recorded by
// the non-fatal EXPECT_TRUE, and the comparison that follows then works on an empty list.
std::vector<std::pair<std::string, std::string>> entriesOf(const fs::path& file) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    std::vector<std::pair<std::string, std::string>> out;
    for (pugi::xml_node e : document.child("root").child("parameters").children("parameter")) {
        out.emplace_back(e.attribute("name").value(), e.attribute("value").value());
    }
    return out;
}

// Turns text into the form expected inside a double-quoted attribute. The bytes of multi-byte
// UTF-8 characters pass through the default branch unchanged, as does '>'. For example, "&<
// becomes &quot;&amp;&lt;.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives each test its own data folder below a scratch folder. The settings are globals shared by
// the tests in this process, so SetUp and TearDown both put them back. The member order matters
// too: appData_ is built from scratch_.path(), so scratch_ must be declared first.
class ParameterFileTest : public ::testing::Test {
protected:
    // The environment override is already in place here, because members are constructed before
    // SetUp runs. The data folder is reset before it is asked for, so the directory is created
    // below this test's scratch folder and not one used earlier.
    void SetUp() override {
        gf_resetDataFolder();
        fs::create_directories(gf_dataFolder());
        gf_resetSettings();
    }
    // Window handles and callsign texts live in global parameter objects, so they would outlast
    // the window of a test that set them. They are cleared here, while a derived fixture's members
    // still exist. The stop flag is lowered again in case a test left early with it raised.
    void TearDown() override {
        ui::gf_resetWindowLayer();
        for (auto* p : g_intComboParameters) p->window = nullptr;
        CALLSIGN_2_OBJECTID.window = nullptr;
        CALLSIGN_2_OBJECTID.texts->clear();
        stopRequest.stop = false;
        gf_resetSettings();
        gf_resetDataFolder();
    }

    fs::path file() const { return gf_parametersPath(); }

    // A file in the current layout holding the given entries (texts written as they stand).
    void writeFile(const std::string& entries, bool withRoot = true) const {
        // Nothing is escaped, so a caller can pass deliberately odd elements, such as a parameter
        // without a value. With withRoot false the parameters element itself becomes the top
        // level, which is the old layout.
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        body += withRoot ? "<root><parameters>" + entries + "</parameters></root>\n"
                         : "<parameters>" + entries + "</parameters>\n";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test reads the file.
        std::ofstream(file(), std::ios::binary) << body;
    }

    // Reads the file afresh and bypasses the values in memory, so it proves what was really saved.
    // The two markers keep a file that cannot be loaded, "<no file>", apart from a loaded one that
    // lacks the key, "<missing>".
    std::string storedValue(const std::string& key) const {
        pugi::xml_document document;
        if (!document.load_file(file().c_str())) return "<no file>";
        return gf_findStringParameter(document, key).value_or("<missing>");
    }

    ScratchFolder scratch_;
    const testing_support::ScopedEnv appData_{"TARNWICK_APPDATA", (scratch_.path() / "roaming").string()};
};

std::string entry(const std::string& key, const std::string& value) {
    return "<parameter name=\"" + key + "\" value=\"" + value + "\"/>";
}

TEST_F(ParameterFileTest, MissingFileIsCreatedAsTheGoldenDefaultFileAndLogged) {
    EXPECT_TRUE(gf_readParameters());

    // The golden file is found relative to this source file, so the source tree must be present
    // where the test runs. It is compared byte for byte, and a changed default, a new key or a
    // different indentation requires a new golden file.
    const std::string golden = ScratchFolder::read(fs::path(__FILE__).parent_path() / "golden/parameters_default.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ScratchFolder::read(file()), golden);

    // The heading is 34 + 12 + 34 = 80 characters wide, counting the blanks around the word, and
    // so matches the closing line of 80 stars.
    std::string expected = "\n" + std::string(34, '*') + " parameters " + std::string(34, '*') + "\n";
    expected += file().string() + " not found, creating new with default values:\n";
    for (const auto& [key, value] : defaultEntries()) {
        // Decides which values the log shows in quotes. The search covers g_stringParameters
        // alone, so BLOCK_CALLSIGN has to be named separately.
        const bool text = std::find_if(g_stringParameters.begin(), g_stringParameters.end(),
                                       [&](auto* p) { return p->name == key; }) != g_stringParameters.end() ||
                          key == "BLOCK_CALLSIGN";
        // The log shows the values in memory; PROGRAM_VERSION's running version goes only to the file.
        expected += key + "=" + (text ? "\"" + value + "\"" : value) + "\n";
    }
    expected += std::string(80, '*') + "\n\n";
    EXPECT_EQ(scratch_.logBody(), expected);
    EXPECT_EQ(PROGRAM_VERSION.value.load(), "");
}

TEST_F(ParameterFileTest, FileWithRangeAloneKeepsSevenAndGainsEveryOtherKeyWithItsDefault) {
    writeFile(entry("RANGE", "7"));
    // The result tells whether a file had to be created: false for this existing file, although
    // keys are added to it, and true when there was none.
    EXPECT_FALSE(gf_readParameters());
    EXPECT_EQ(RANGE.value.load(), 7);
    // Reading must also refresh the derived distance. RANGE counts nautical miles of 1852 m, so 7
    // gives 12964 m.
    EXPECT_EQ(rangeMeters.load(), 7 * 1852);

    auto expected = defaultEntries();
    const auto range = std::find_if(expected.begin(), expected.end(), [](auto& e) { return e.first == "RANGE"; });
    range->second = "7";
    // Moves the single RANGE entry to the front and shifts those before it back by one: A, B,
    // RANGE, C becomes RANGE, A, B, C. The missing keys are thus expected behind it in list order.
    std::rotate(expected.begin(), range, range + 1);  // the file's own entry stays first
    EXPECT_EQ(entriesOf(file()), expected);
    EXPECT_THAT(scratch_.logBody(), HasSubstr("from '" + file().string() + "'\n"));
}

TEST_F(ParameterFileTest, ReadNumbersAreClampedToTheirLimits) {
    // The limits are 1 and 60. Values outside them move to the nearer limit, 99999 to 60 and -5 to
    // 1, while text without a number ends at the minimum. Memory is not reset between cases, so
    // the empty text after "60" must actively bring the value down to 1.
    const std::pair<std::string, int> cases[] = {{"99999", 60}, {"-5", 1}, {"abc", 1}, {"37", 37}, {"60", 60}, {"", 1}};
    for (const auto& [stored, expected] : cases) {
        writeFile(entry("MAX_HOLDING_MINUTES", stored));
        gf_readParameters();
        EXPECT_EQ(MAX_HOLDING_MINUTES.value.load(), expected) << stored;
    }
}

TEST_F(ParameterFileTest, ReadSwitchesAreTrueByTheirFirstCharacter) {
    // Only the start of the text counts: y, Y, 1 and T switch on, while 0, n, f and an empty text
    // switch off. True and false cases are mixed so that a value left over from the case before
    // would show.
    const std::pair<std::string, bool> cases[] = {{"yes", true}, {"0", false},  {"Yes", true}, {"1", true},
                                                  {"T", true},   {"no", false}, {"", false},   {"false", false}};
    for (const auto& [stored, expected] : cases) {
        writeFile(entry("WEEK", stored) + entry("RANDOM", stored));
        gf_readParameters();
        EXPECT_EQ(WEEK.value.load(), expected) << stored;
        EXPECT_EQ(RANDOM.value.load(), expected) << stored;
    }
}

TEST_F(ParameterFileTest, EntriesWithoutValueReadAsFalseZeroAndEmpty) {
    // A non-empty text is stored first, so the empty result below proves that the entry without a
    // value replaced it and was not skipped as missing.
    AIG_VERSION.value.store("old");
    writeFile("<parameter name=\"RANDOM\"/><parameter name=\"P3D_VERSION\"/><parameter name=\"AIG_VERSION\"/>");
    gf_readParameters();
    EXPECT_FALSE(RANDOM.value.load());
    EXPECT_EQ(P3D_VERSION.value.load(), 5);  // 0 clamped to the minimum
    EXPECT_EQ(AIG_VERSION.value.load(), "");
}

TEST_F(ParameterFileTest, DuplicateKeyReadsTheFirstAndSingleSaveUpdatesBoth) {
    writeFile(entry("lfolder3", "first") + entry("lfolder3", "second"));
    gf_readParameters();
    EXPECT_EQ(lfolder[3].value.load(), "first");

    // Reading takes the first of two equal keys, but the save has to change both, or the file
    // would go on holding contradictory values. The count afterwards shows that the duplicate was
    // updated and not removed.
    lfolder[3].setAndSave("third");
    int seen = 0;
    for (const auto& [key, value] : entriesOf(file())) {
        if (key != "lfolder3") continue;
        ++seen;
        EXPECT_EQ(value, "third");
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(ParameterFileTest, UnknownKeysSurviveReadingAndSingleSavesButNotAFullRewrite) {
    writeFile(entry("OLD_KEY", "kept") + entry("RANGE", "30"));
    gf_readParameters();
    AUTO_RANGE.value.store(false);
    // A single save changes the document found on disk, so keys the program does not know stay in
    // it. The full rewrite below is built from the known settings instead: OLD_KEY disappears,
    // while RANGE returns with the 30 held in memory.
    AUTO_RANGE.save();
    EXPECT_EQ(storedValue("OLD_KEY"), "kept");
    EXPECT_EQ(storedValue("AUTO_RANGE"), "false");
    gf_writeParameters(false);
    EXPECT_EQ(storedValue("OLD_KEY"), "<missing>");
    EXPECT_EQ(storedValue("RANGE"), "30");
}

TEST_F(ParameterFileTest, OldLayoutIsReadAndTheNextSingleSaveGivesItARoot) {
    writeFile(entry("AIRP_RANGE", "25") + entry("afolder0", "D:\\Scenery"), false);
    EXPECT_FALSE(gf_readParameters());
    EXPECT_EQ(AIRP_RANGE.value.load(), 25);
    EXPECT_EQ(afolder[0].value.load(), "D:\\Scenery");

    SCAN_AIRPORTS.value.store(false);
    SCAN_AIRPORTS.save();
    // No rotation is needed here, unlike in the test with RANGE alone. Saving into the old layout
    // rewrites the whole file in list order, although AIRP_RANGE stood first before. The two
    // values read earlier must survive that rewrite together with the one just saved.
    auto expected = defaultEntries();
    for (auto& [key, value] : expected) {
        if (key == "AIRP_RANGE") value = "25";
        if (key == "afolder0") value = "D:\\Scenery";
        if (key == "SCAN_AIRPORTS") value = "false";
    }
    EXPECT_EQ(entriesOf(file()), expected);
    EXPECT_THAT(scratch_.logBody(),
                HasSubstr("\nPlacing a root level around a new parameters.xml to make it 100% xml compliance\n\n"));
}

TEST_F(ParameterFileTest, TextsOutsideAsciiAndWithXmlSpecialsRoundTrip) {
    // The bytes are spelled as UTF-8 escapes, so the test does not depend on the encoding of this
    // source file. The character after an escape must not be a hex digit, or the compiler would
    // read it as part of the escape; the r and R that follow here are not.
    const std::string folder = "C:\\Users\\J\xc3\xbcrgen \"&<>'\\Liveries \xe2\x9c\x88";
    const std::string callsign = "\xc3\x85R&\"1";
    gf_readParameters();
    lfolder[0].setAndSave(folder);
    BLOCK_CALLSIGN.setAndSave(callsign);
    // Clearing memory makes the next reading the only source of the values. The test does this
    // twice, since single saves and the full rewrite both have to escape the texts properly.
    gf_resetSettings();
    gf_readParameters();
    EXPECT_EQ(lfolder[0].value.load(), folder);
    EXPECT_EQ(BLOCK_CALLSIGN.value.load(), callsign);

    gf_writeParameters(false);
    gf_resetSettings();
    gf_readParameters();
    EXPECT_EQ(lfolder[0].value.load(), folder);
    EXPECT_THAT(ScratchFolder::read(file()), HasSubstr(escaped("J\xc3\xbcrgen \"&<")));
}

TEST_F(ParameterFileTest, SingleSaveOnAFileThatDoesNotLoadKeepsEveryOtherSetting) {
    // Each case replaces the file after several settings were saved. "-" marks a file of zero
    // bytes, because the empty text already belongs to the deleted case. The last case is
    // well-formed XML yet has no parameters element, so a check for parse errors alone would not
    // catch it.
    const std::map<std::string, std::string> damage = {
        {"deleted", ""},
        {"empty", "-"},
        {"truncated", "<?xml version=\"1.0\"?>\n<root>\n  <parameters>\n    <parameter name=\"RAN"},
        {"root without entries", "<root/>"}};
    for (const auto& [what, bytes] : damage) {
        gf_resetSettings();
        fs::remove(file());
        gf_readParameters();
        lfolder[2].setAndSave("E:\\Liveries");
        SIM_INSTALL_PATH.setAndSave("C:\\P3D v5");
        MAX_FIT.value.store(12);
        MAX_FIT.save();

        if (what == "deleted") {
            fs::remove(file());
        } else {
            std::ofstream(file(), std::ios::binary) << (bytes == "-" ? "" : bytes);
        }
        // The document on disk can no longer supply the other settings, so this save has to write
        // them from memory. The entry count at the end confirms that the complete list was written
        // and not just the changed values.
        BLOCK_CALLSIGN.setAndSave("DLH4");

        EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "DLH4") << what;
        EXPECT_EQ(storedValue("lfolder2"), "E:\\Liveries") << what;
        EXPECT_EQ(storedValue("SIM_INSTALL_PATH"), "C:\\P3D v5") << what;
        EXPECT_EQ(storedValue("MAX_FIT"), "12") << what;
        EXPECT_EQ(entriesOf(file()).size(), defaultEntries().size()) << what;
    }
}

TEST_F(ParameterFileTest, FailedFullSaveIsReportedAndNotTakenForSuccess) {
    // This override names a folder that is not created, unlike the one in SetUp, so the file
    // cannot be opened for writing. The data folder is reset afterwards to make the new path take
    // effect. The override ends with the test body, before TearDown runs.
    const testing_support::ScopedEnv missing("TARNWICK_APPDATA", (scratch_.path() / "no such folder").string());
    gf_resetDataFolder();
    EXPECT_FALSE(gf_writeParameters(false));
    EXPECT_FALSE(fs::exists(gf_parametersPath()));
    EXPECT_THAT(scratch_.logBody(), HasSubstr("==> saving: " + gf_parametersPath().string() + " failed\n"));
}

// What comes after two failed saves and makes them good.
struct MakingGoodCase {
    const char* name;
    void (*step)();
};

// gtest finds this function by argument-dependent lookup and uses it to print the parameter.
// Without it, failure messages would show the raw bytes of the struct, including the function
// pointer.
void PrintTo(const MakingGoodCase& c, std::ostream* out) { *out << c.name; }

class ParameterFileOwedSave : public ParameterFileTest, public ::testing::WithParamInterface<MakingGoodCase> {};

// Runs in a child whose files may not grow past 1000 bytes: the log (opened afresh) stays below
// that, the whole file (about 3 KB) cannot be written.
TEST_P(ParameterFileOwedSave, FailedSavesAreLoggedAndTheNextSaveWritesEveryValue) {
    // Creates the complete default file, with RANGE at 40, before the child starts. The child
    // relies on that 40 to tell that its capped save left the file untouched.
    gf_readParameters();
    const fs::path childLog = scratch_.path() / "child";
    fs::create_directories(childLog);
    // The child changes its own copy of the settings, so the parent can judge the outcome only by
    // files and exit code. Code 3 means the capped save reached the file, and 4 that the step
    // brought back an old RANGE. The cap ends with the inner block, so the step can write again.
    // std::_Exit runs no destructors, which leaves the scratch folder to the parent and makes it
    // necessary to close the log first.
    EXPECT_EXIT(
        {
            gf_openLogIn(childLog);
            {
                const platform::FileSizeCap full(1000);
                RANGE.value.store(7);
                RANGE.save();
                BLOCK_CALLSIGN.setAndSave("KLM1234");
                if (storedValue("RANGE") != "40") std::_Exit(3);  // the cap did not hold
            }
            GetParam().step();
            gf_closeLog();
            std::_Exit(RANGE.value.load() == 7 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    // Both values were set while saving failed, and neither step sets them again. They can be here
    // only because the later save or reading wrote what was still owed.
    EXPECT_EQ(storedValue("RANGE"), "7");
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "KLM1234");
    const std::string failed = "==> saving: " + file().string() + " failed\n";
    EXPECT_THAT(testing_support::closeAndReadLogBody(childLog),
                HasSubstr("RANGE=7\n" + failed + "BLOCK_CALLSIGN=\"KLM1234\"\n" + failed));
}

INSTANTIATE_TEST_SUITE_P(Steps, ParameterFileOwedSave,
                         ::testing::Values(MakingGoodCase{"SaveOfAnotherSetting",
                                                          [] {
                                                              // Touches a setting other than the two that failed,
                                                              // so a save that wrote only its own value would
                                                              // leave RANGE at 40 in the file.
                                                              AUTO_RANGE.value.store(false);
                                                              AUTO_RANGE.save();
                                                          }},
                                           // A restart reads the file while memory is newer.
                                           MakingGoodCase{"NextRunsReading", [] { gf_readParameters(); }}),
                         [](const ::testing::TestParamInfo<MakingGoodCase>& info) {
                             return std::string(info.param.name);
                         });

struct NestingCase {
    const char* name;
    int depth;
};

void PrintTo(const NestingCase& c, std::ostream* out) { *out << c.name; }

class ParameterFileNesting : public ParameterFileTest, public ::testing::WithParamInterface<NestingCase> {};

// Unknown content stays, but each level would add two blanks to every line below it on each save.
TEST_P(ParameterFileNesting, ContentNestedDeeperThanEightLevelsIsDropped) {
    // Builds a chain of elements, each inside the one before. One level takes 7 bytes, so a depth
    // of 8000 gives 56000 bytes and 200000 gives 1.4 million. Such depths would also exhaust the
    // stack of code that recursed once per level.
    std::string nested;
    for (int i = 0; i < GetParam().depth; ++i) nested += "<x>";
    for (int i = 0; i < GetParam().depth; ++i) nested += "</x>";
    writeFile(entry("OLD_KEY", "kept") + entry("RANGE", "30") + "<unknown a=\"1\">" + nested + "</unknown>");
    gf_readParameters();
    RANGE.value.store(25);
    RANGE.save();
    const auto saved = fs::file_size(file());
    // Far below the 56000 bytes of the smaller case, so the limit is met only if the deep part is
    // really gone. The second save must then give the same size, which shows that repeated saves
    // add no further indentation.
    EXPECT_LT(saved, 8000u);
    RANGE.save();
    EXPECT_EQ(fs::file_size(file()), saved);
    EXPECT_EQ(storedValue("OLD_KEY"), "kept");
    EXPECT_EQ(storedValue("RANGE"), "25");
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(file().c_str()));
    pugi::xml_node unknown = document.child("root").child("parameters").child("unknown");
    EXPECT_STREQ(unknown.attribute("a").value(), "1");
    int kept = 0;
    // Goes down one level per step. root, parameters and unknown are levels 1 to 3, so the x
    // elements that may stay are 4, 5, 6, 7 and 8.
    for (pugi::xml_node x = unknown.child("x"); x; x = x.child("x")) ++kept;
    EXPECT_EQ(kept, 5);  // levels 4 to 8
    const std::string cut = "==> " + file().string() + ": content nested deeper than 8 levels is dropped\n";
    const std::string log = scratch_.logBody();
    // Equal first and last positions mean there is no second occurrence, but both searches also
    // agree when the text is absent. The HasSubstr check below rules that out.
    EXPECT_EQ(log.find(cut), log.rfind(cut)) << "logged once, when the deep file was read";
    EXPECT_THAT(log, HasSubstr(cut));
}

INSTANTIATE_TEST_SUITE_P(Depths, ParameterFileNesting,
                         ::testing::Values(NestingCase{"EightThousand", 8000},
                                           NestingCase{"TwoHundredThousand", 200000}),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ParameterFileTest, SettingsAreNotLoggedWhileTheRunStops) {
    gf_readParameters();
    stopRequest.stop = true;
    // The stop flag silences the log line but must not stop the save itself, so the new value is
    // expected in the file and not in the log.
    DESTINATION.setAndSave("EHAM");
    stopRequest.stop = false;
    EXPECT_EQ(storedValue("DESTINATION"), "EHAM");
    EXPECT_THAT(scratch_.logBody(), Not(HasSubstr("DESTINATION=\"EHAM\"")));
}

TEST_F(ParameterFileTest, TwoThreadsSavingDifferentSettingsKeepBothLastValues) {
    gf_readParameters();
    constexpr int rounds = 60;
    // Each thread changes one setting, yet both rewrite the same file. If loading, changing and
    // writing were not one locked step, a thread could put back the other's older value. The last
    // values must be "folder 60" and 160, with no entry lost.
    std::thread texts([] {
        for (int i = 1; i <= rounds; ++i) afolder[5].setAndSave("folder " + std::to_string(i));
    });
    std::thread numbers([] {
        for (int i = 1; i <= rounds; ++i) {
            HOLDING_THRESHOLD_METERS.value.store(100 + i);
            HOLDING_THRESHOLD_METERS.save();
        }
    });
    texts.join();
    numbers.join();
    EXPECT_EQ(storedValue("afolder5"), "folder " + std::to_string(rounds));
    EXPECT_EQ(storedValue("HOLDING_THRESHOLD_METERS"), std::to_string(100 + rounds));
    EXPECT_EQ(entriesOf(file()).size(), defaultEntries().size());
}

// A window whose every control call checks, on its window thread, that settingsMutex is free,
// as a control handler that takes the lock would need it.
class ParameterControlsTest : public ParameterFileTest {
protected:
    // The base fixture resets the settings before the window is installed. Combo parameters also
    // need their window handle set, because filling goes through it, whereas the other kinds are
    // registered by control id alone.
    void SetUp() override {
        ParameterFileTest::SetUp();
        window_.install();
        for (auto* p : g_boolCheckParameters) window_.addControl(p->controlId, ui::ControlKind::checkBox);
        for (auto* p : g_intComboParameters) {
            p->window = window_.addControl(p->controlId, ui::ControlKind::comboBox);
        }
        for (auto* p : g_stringEditParameters) window_.addControl(p->controlId, ui::ControlKind::editField);
        window_.addControl(DESTINATION.controlId, ui::ControlKind::editField);
        CALLSIGN_2_OBJECTID.window = window_.addControl(CALLSIGN_2_OBJECTID.controlId, ui::ControlKind::comboBox);
        // Trying the mutex instead of locking it turns a held lock into a count. Blocking here
        // could hang the test if the saving thread held the mutex while waiting for this call. The
        // counters are atomic because the calls arrive on the window's thread.
        window_.setCallObserver([this](const ui::ControlCall&) {
            ++calls_;
            if (!settingsMutex.try_lock()) {
                ++callsUnderLock_;
                return;
            }
            settingsMutex.unlock();
        });
    }

    ui::RecordingWindow window_;
    std::atomic<int> calls_{0};
    std::atomic<int> callsUnderLock_{0};
};

TEST_F(ParameterControlsTest, ReadingWritingAndSavingUpdateControlsOnlyAfterTheLockIsReleased) {
    gf_readParameters();  // no file: the full rewrite updates them
    const int afterCreate = calls_.load();
    // Without control calls the final count of zero calls under the lock would prove nothing, so
    // the test first makes sure that some were made. The comparison with beforeSave does the same
    // for the single save.
    EXPECT_GT(afterCreate, 0);

    writeFile(entry("ALWAYS_ON_TOP", "true") + entry("AR_ABOVE_HEIGHT", "21000") + entry("BLOCK_CALLSIGN", "KLM1"),
              false);
    gf_readParameters();
    EXPECT_TRUE(window_.state(ALWAYS_ON_TOP.controlId)->checked);
    EXPECT_EQ(window_.state(AR_ABOVE_HEIGHT.controlId)->text, L"21000");
    EXPECT_EQ(window_.state(BLOCK_CALLSIGN.controlId)->text, L"KLM1");

    // A single save of the old layout turns into a nested full rewrite with control updates.
    const int beforeSave = calls_.load();
    PARK_SOFT.value.store(true);
    PARK_SOFT.save();
    EXPECT_GT(calls_.load(), beforeSave);
    EXPECT_TRUE(window_.state(PARK_SOFT.controlId)->checked);

    EXPECT_EQ(callsUnderLock_.load(), 0);
}

TEST_F(ParameterControlsTest, ComboIsFilledWithTheChoicesAndSelectsTheValueWhenItIsOne) {
    // 15 is the third of the choices 5, 10, 15, 20, 25 and 30, hence selection 2. The value 7
    // further down matches no choice, so the list is filled but the selection stays at -1 and no
    // neighbouring choice is picked.
    AIRP_RANGE.value.store(15);
    AIRP_RANGE.fillCombo();
    const auto filled = window_.state(AIRP_RANGE.controlId);
    EXPECT_EQ(filled->entries, (std::vector<std::wstring>{L"5", L"10", L"15", L"20", L"25", L"30"}));
    EXPECT_EQ(filled->selection, 2);

    RANGE.value.store(7);  // read from a file, between two choices
    RANGE.fillCombo();
    EXPECT_EQ(window_.state(RANGE.controlId)->entries.size(), RANGE.choices.size());
    EXPECT_EQ(window_.state(RANGE.controlId)->selection, -1);

    MATCHING_DEPTH.window = nullptr;  // no control yet: nothing happens
    MATCHING_DEPTH.fillCombo();
    // The fixture did create this control, and only the parameter's handle was cleared. Its empty
    // list shows that filling goes by the handle and not by the control id.
    EXPECT_TRUE(window_.state(MATCHING_DEPTH.controlId)->entries.empty());
}

TEST_F(ParameterControlsTest, CallsignComboListsTheCallsignsAndSelectsTheFirstWithTheValueAsPrefix) {
    *CALLSIGN_2_OBJECTID.texts = {"KLM123", "BAW9", "KLM55", "\xc3\x85R1"};
    // "KLM5" is no complete callsign in the list. KLM123 and BAW9 do not begin with it and KLM55
    // does, which gives index 2.
    CALLSIGN_2_OBJECTID.value.store("KLM5");
    gf_fillCallsignCombo();
    const auto combo = window_.state(CALLSIGN_2_OBJECTID.controlId);
    EXPECT_EQ(combo->entries, (std::vector<std::wstring>{L"KLM123", L"BAW9", L"KLM55", L"\u00c5R1"}));
    EXPECT_EQ(combo->selection, 2);

    *CALLSIGN_2_OBJECTID.texts = {"EZY1"};
    gf_fillCallsignCombo();
    // The second filling replaces the four earlier entries and does not append to them.
    EXPECT_EQ(window_.state(CALLSIGN_2_OBJECTID.controlId)->entries, std::vector<std::wstring>{L"EZY1"});
    EXPECT_EQ(callsUnderLock_.load(), 0);
}

// A damaged file is kept as parameters0.xml before the reading writes defaults over it.
struct SetAsideCase {
    const char* name;
    std::optional<std::string> content;  // nothing: no file
    bool damaged;
};
void PrintTo(const SetAsideCase& c, std::ostream* out) { *out << c.name; }

class ParameterFileSetAside : public ParameterFileTest, public ::testing::WithParamInterface<SetAsideCase> {};

TEST_P(ParameterFileSetAside, KeepsADamagedFileAsItsZeroGenerationAndLeavesOthersAlone) {
    const SetAsideCase& c = GetParam();
    if (c.content) std::ofstream(file(), std::ios::binary) << *c.content;
    const fs::path copy = gf_dataFolder() / "parameters0.xml";

    EXPECT_TRUE(gf_setAsideDamagedParameterFile());

    if (c.damaged) {
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(ScratchFolder::read(copy), *c.content);
        // The damaged file has been moved out of the way, so reading finds none and creates the
        // defaults, hence true. The copy is compared again afterwards, because this writing must
        // not touch it.
        EXPECT_TRUE(gf_readParameters());  // the reading that follows starts anew
        EXPECT_EQ(ScratchFolder::read(copy), *c.content);
        EXPECT_THAT(scratch_.logBody(), HasSubstr("==> " + file().string() + " failed to load ("));
    } else {
        EXPECT_FALSE(fs::exists(copy));
        if (c.content) EXPECT_EQ(ScratchFolder::read(file()), *c.content);
        EXPECT_THAT(scratch_.logBody(), Not(HasSubstr("failed to load")));
    }
}

// gtest accepts only letters, digits and underscores in generated test names, and these case names
// contain blanks. They therefore go through CaseNameOf, where the earlier suites return the name
// as it stands.
INSTANTIATE_TEST_SUITE_P(
    Files, ParameterFileSetAside,
    ::testing::Values(SetAsideCase{"no file", std::nullopt, false},
                      SetAsideCase{"a usable file",
                                   "<root><parameters><parameter name=\"RANGE\" value=\"8\"/>"
                                   "</parameters></root>",
                                   false},
                      SetAsideCase{"the old layout", "<parameters><parameter name=\"RANGE\" value=\"8\"/></parameters>",
                                   false},
                      SetAsideCase{"a file that does not parse", "<root><parameters><parameter name=", true},
                      SetAsideCase{"a root without parameters", "<root><settings/></root>", true}),
    testing_support::CaseNameOf{});

TEST_F(ParameterFileTest, ADamagedFileWhoseCopyFailsStaysAndIsReported) {
    const std::string damaged = "<root><parameters";
    std::ofstream(file(), std::ios::binary) << damaged;
    // A folder in the copy's place makes the copy fail.
    fs::create_directories(gf_dataFolder() / "parameters0.xml" / "taken");

    // The original may be removed only after the copy has succeeded, since until then it is the
    // sole record of the user's settings. A false result tells the caller that the file is still
    // in its place.
    EXPECT_FALSE(gf_setAsideDamagedParameterFile());
    EXPECT_EQ(ScratchFolder::read(file()), damaged);
}

}  // namespace

namespace {

struct DamagedCase {
    const char* name;
    const char* body;
    bool setAside;
};

class DamagedParameterFile : public ParameterFileTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedParameterFile, IsKeptAsParameters0AndRemovedOnlyWhenUnusable) {
    std::ofstream(file(), std::ios::binary) << GetParam().body;
    EXPECT_TRUE(gf_setAsideDamagedParameterFile());
    const fs::path copy = file().parent_path() / "parameters0.xml";
    // Exactly one of the two files may exist afterwards: the copy if the file was unusable, the
    // original otherwise.
    EXPECT_EQ(fs::exists(file()), !GetParam().setAside);
    EXPECT_EQ(fs::exists(copy), GetParam().setAside);
    const std::string log = scratch_.logBody();
    if (GetParam().setAside) {
        EXPECT_EQ(ScratchFolder::read(copy), GetParam().body);
        // The message is checked in two parts, because the reason in the parentheses between them
        // depends on the kind of damage. A usable file, by contrast, must leave the log completely
        // empty.
        EXPECT_NE(log.find("==> " + file().string() + " failed to load ("), std::string::npos) << log;
        EXPECT_NE(log.find("). Saved as 0.xml and removed.\n"), std::string::npos) << log;
    } else {
        EXPECT_EQ(log, "");
    }
}

// The usable case holds a parameters element without entries. That is enough to keep the file,
// since missing keys are filled in by reading; what makes a file unusable is a failed parse or the
// lack of that element.
INSTANTIATE_TEST_SUITE_P(ParameterFileTest, DamagedParameterFile,
                         ::testing::Values(DamagedCase{"cut off",
                                                       "<root><parameters><parameter name=\"RANGE\" value=\"7\"", true},
                                           DamagedCase{"without parameters", "<root><other/></root>", true},
                                           DamagedCase{"usable", "<root><parameters/></root>", false}),
                         testing_support::CaseNameOf{});

TEST_F(ParameterFileTest, NoFileIsNothingToSetAside) {
    // A missing file counts as success, so a first start is not reported as a failed copy, and no
    // empty parameters0.xml may appear.
    EXPECT_TRUE(gf_setAsideDamagedParameterFile());
    EXPECT_FALSE(fs::exists(file().parent_path() / "parameters0.xml"));
}

}  // namespace
