// A program folder for the liveries tests: a small dbase, empty scan lists, the scan's seams
// reset, and helpers that lay out livery folders as add-on packages do.
#pragma once

#include "aircraftdata/liveries_scan.h"
#include "aircraftdata/livery_data.h"
#include "aircraftdata/scan_reports.h"
#include "aircraftdata/scan_tasks.h"
#include "dbase_fixture.h"
#include "foundation/folders.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/windows_path.h"
#include "platform/shell/recording_message_boxes.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace livery_testing {

namespace fs = std::filesystem;

// The text with the folder's path, as reports and logs write it, replaced by the placeholder.
inline std::string gf_placed(std::string text, const fs::path& root, std::string_view placeholder) {
    for (const std::string& form : {gf_reportPathText(root), root.string()})
        for (std::size_t at; (at = text.find(form)) != std::string::npos;) text.replace(at, form.size(), placeholder);
    return text;
}

// The <meta> header's date as "DATE", so that a written file compares with its golden copy.
inline std::string gf_withoutDate(const std::string& text) {
    return std::regex_replace(text, std::regex("name=\"date\" value=\"[^\"]*\""), "name=\"date\" value=\"DATE\"");
}

// Each written file, its root folder written as the placeholder, against golden/<set>/<name>.
inline void gf_expectGoldenFiles(const fs::path& set, const std::vector<std::pair<fs::path, const char*>>& files,
                                 const fs::path& root, std::string_view placeholder) {
    for (const auto& [path, name] : files) {
        const std::string golden = testing_support::readFile(fs::path(__FILE__).parent_path() / "golden" / set / name);
        ASSERT_FALSE(golden.empty()) << name;
        EXPECT_EQ(gf_withoutDate(gf_placed(testing_support::readFile(path), root, placeholder)), golden) << name;
    }
}

// Models: B738, A320 and E190 large, B744 and B77W heavy, C172 light. Records: PH-BXA of KLM,
// D-AIPA of DLH, PH-BVA a KLM B77W, PH-CKA a KLM cargo B744, N123AB without airline, PH-NOM of
// KLM without model, G-EZA a DLH A320 (short enough to be found in titles).
inline dbase_testing::DbaseXml gf_liveryDbase() {
    dbase_testing::DbaseXml xml;
    xml.set("aircrafts", R"(<aircraft types="B738,A320,E190,B744,B77W,C172,GLID,T154,F16,EC35"/>)")
        .set("cargo_types", R"(<cargo_type types="B744"/>)")
        .set("heavy", R"(<hvy types="B744,B77W"/>)")
        .set("large", R"(<lar types="B738,A320,E190,T154"/>)")
        .set("buzjet", R"(<bzj types="GLID"/>)")
        .set("high_performance", R"(<hpf types="F16"/>)")
        .set("rotorcraft", R"(<rot types="EC35"/>)")
        .set("ICAO_airlines", R"(<ICAO codes="KLM,DLH,TRA,ZZZ,PVT"/>)")
        .set("cargo_operators", R"(<ICAO codes="MPH"/>)")
        .set("wingspans", R"(<wingspan type="B738" meters="35.8"/>)")
        .set("fixes", R"(<fx wro="B73H" cor="B738"/>)")
        .set("dbase", R"(<d r="PH-BXA" a="KLM" m="B738"/><d r="D-AIPA" a="DLH" m="A320"/>)"
                      R"(<d r="PH-BVA" a="KLM" m="B77W"/><d r="PH-CKA" a="KLM" o="MPH" m="B744" c="true"/>)"
                      R"(<d r="N123AB" m="C172"/><d r="PH-NOM" a="KLM"/><d r="G-EZA" a="DLH" m="A320"/>)");
    return xml;
}

// Runs in a scratch folder that stands for the program's folder, with "output/info" made.
class LiveryTest : public dbase_testing::DbaseTest {
protected:
    void SetUp() override {
        DbaseTest::SetUp();
        gf_resetSettings();
        previous_ = fs::current_path();
        fs::current_path(folder.path());
        appData_.emplace("TARNWICK_APPDATA", (folder.path() / "roaming").string());
        gf_resetDataFolder();
        fs::create_directories(gf_fixedPaths().outputInfo);
        fs::create_directories(gf_dataFolder());
        read(gf_liveryDbase());
        resetScanState();
    }
    void TearDown() override {
        resetScanState();
        gf_resetSettings();
        fs::current_path(previous_);
        gf_resetDataFolder();
        DbaseTest::TearDown();
    }

    static void resetScanState() {
        gf_clearScanLists();
        ScannedLiveries.clear();
        gf_resetScanTasks();
        gf_resetLiveryScanSeams();
        gf_resetRunControl();
        gf_resetMessageLine();
        gf_resetWindowDisplay();
        metaSimNumber.store(3);  // as during a run
    }

    // Creates the file with its folders.
    fs::path write(const fs::path& relative, const std::string& bytes) const {
        const fs::path path = folder.path() / relative;
        fs::create_directories(path.parent_path());
        testing_support::writeFile(path, bytes);
        return path;
    }

    // An aircraft folder as packages lay them out: each name ending in "/" is a folder (given a
    // file, as real ones hold textures), any other a file.
    fs::path aircraft(const fs::path& relative, std::initializer_list<const char*> entries) const {
        const fs::path path = folder.path() / relative;
        fs::create_directories(path);
        for (const std::string entry : entries) {
            if (entry.ends_with('/')) {
                fs::create_directories(path / entry);
                testing_support::writeFile(path / entry / "texture.cfg", "[fltsim]\n");
            } else {
                testing_support::writeFile(path / entry, "air");
            }
        }
        return path;
    }

    // The report list's lines with this test's folder written as "<root>".
    std::vector<std::string> lines(ReportList& list) const {
        std::vector<std::string> result = gf_reportLines(list);
        for (std::string& line : result) line = rooted(line);
        std::sort(result.begin(), result.end());
        return result;
    }

    std::string rooted(const std::string& text) const { return gf_placed(text, folder.path(), "<root>"); }

    shell::RecordingMessageBoxes boxes;

private:
    fs::path previous_;
    std::optional<testing_support::ScopedEnv> appData_;
};

}  // namespace livery_testing
