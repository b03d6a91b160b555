// The start-up processing of the scan result.
#include "aircraftdata/livery_processing.h"

#include "aircraftdata/aircraft_category.h"
#include "aircraftdata/category_sets.h"
#include "aircraftdata/code_pools.h"
#include "aircraftdata/liveries_scanned_file.h"
#include "aircraftdata/livery_index.h"
#include "aircraftdata/livery_memory.h"
#include "aircraftdata/regcode_tables.h"
#include "aircraftdata/similar_models.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "platform/ui/window_layer.h"

#include <fmt/format.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns the result of the liveries scan into the tables that matching reads, then reports them per
// category. The result is kept across starts: shared state records a completed build, and a later
// start only shows the stored count again. The order matters, as the category summaries read the
// model titles built before them, and they also fill the model lists and set the window's
// switches. A second entry point builds the tables from a given list, without reports and without
// marking the build as done.
struct BuildState {
    // True only after gf_processScannedLiveries ran to its end.
    bool built = false;
    std::int32_t liveryCount = 0;  // what the window shows after a start that skips the build
};
BuildState state;

constexpr std::size_t modelsPerLine = 20;

// The live-traffic switch of a category and why it goes off.
struct CategorySwitch {
    AircraftCategory category;
    // Points to the program's setting itself, so the summary changes the real switch.
    BoolCheckParameter* setting;
    std::string_view missing;
};

// Null for business jets, large and heavy aircraft, which have no switch. The table is static, so
// the returned pointer stays valid.
const CategorySwitch* lf_switchOf(AircraftCategory category) {
    static const CategorySwitch switches[] = {
        {AircraftCategory::Light, &settings::LIGHT_AIRCRAFT, "light aircraft"},
        {AircraftCategory::HighPerf, &settings::HIGH_PERF_AIRCRAFT, "High Perf aircraft"},
        {AircraftCategory::Rotorcraft, &settings::HELICOPTERS, "Helicopters"},
    };
    for (const CategorySwitch& entry : switches)
        if (entry.category == category) return &entry;
    return nullptr;
}

// The list that lf_categorySummary fills for the category, inside the live tables; null for the
// categories that keep none.
std::vector<std::uint16_t>* lf_modelListOf(AircraftCategory category) {
    LiveryTables& tables = gf_mutableLiveryTables();
    if (category == AircraftCategory::Light) return &tables.LightModels;
    if (category == AircraftCategory::Buzjets) return &tables.BizjetModels;
    if (category == AircraftCategory::Rotorcraft) return &tables.RotorcraftModels;
    return nullptr;
}

// Up to 20 codes a line, each after two blanks and separated by commas.
void lf_logCategoryModels(const std::set<std::uint16_t>& models) {
    std::string line;
    std::size_t onLine = 0;
    for (const std::uint16_t model : models) {
        line += (onLine == 0 ? "  " : ",") + std::string(gf_modelCode(model));
        // A full line is written at once and the counter starts again. 45 models give two lines of
        // 20 here and the last 5 after the loop; with exactly 40 nothing is left for the end.
        if (++onLine == modelsPerLine) {
            gf_logLine(line);
            line.clear();
            onLine = 0;
        }
    }
    if (onLine != 0) gf_logLine(line);
}

void lf_categorySummary(AircraftCategory category) {
    const LiveryTables& tables = gf_liveryTables();
    // A model with both passenger and cargo liveries is listed once. The order is that of the
    // model numbers, not of the code texts.
    std::set<std::uint16_t> models;
    // Indexed by table number, so passengerTable and cargoTable must both stay below 2.
    std::array<std::size_t, 2> counts{};
    for (std::size_t table : {passengerTable, cargoTable}) {
        for (const std::uint16_t model : tables.ModelTitles[table].models()) {
            if (gf_modelCategory(model) != category) continue;
            models.insert(model);
            counts[table] += tables.ModelTitles[table].find(model).size();
        }
    }
    const CategorySwitch* categorySwitch = lf_switchOf(category);
    const std::string name = gf_categoryName(category);
    if (models.empty()) {
        gf_logLine(fmt::format("Category {}: No livery found", name));
        if (categorySwitch == nullptr) return;
        BoolCheckParameter& setting = *categorySwitch->setting;
        // Only a switch that is on is turned off and reported. One that is already off just has
        // its control disabled below.
        if (setting.value.load()) {
            setting.value = false;
            setting.save();
            ui::gf_setCheck(setting.window, false);
            gf_logLine(fmt::format("{} temporarily switched off because you do not have {} installed", setting.name,
                                   categorySwitch->missing));
        }
        ui::gf_enableControl(setting.window, false);
        return;
    }
    const auto pax = static_cast<std::int64_t>(counts[passengerTable]);
    const auto cargo = static_cast<std::int64_t>(counts[cargoTable]);
    const std::string cargoText =
        cargo == 0 ? std::string() : fmt::format(" and {} cargo liverie{}", cargo, gf_plural(cargo));
    gf_logLine(fmt::format("Category {}: {} pax liverie{}{}", name, pax, gf_plural(pax), cargoText));
    lf_logCategoryModels(models);
    // More than a report: this is where the category's model list gets its content, replacing the
    // old one. gf_indexLiveries does not run the summary and so does not fill the lists this way.
    if (std::vector<std::uint16_t>* list = lf_modelListOf(category)) list->assign(models.begin(), models.end());
    // An earlier start without such liveries may have disabled the control. Only the control is
    // enabled again; the setting keeps its value.
    if (categorySwitch != nullptr) ui::gf_enableControl(categorySwitch->setting->window, true);
}

void lf_logGenericLiveries() {
    const auto generic = gf_liveryTables().LiveryIndex.listsOf(gf_internAirline("ZZZ"));
    if (generic.empty()) {
        gf_logLine("No generic liveries");
        return;
    }
    // A model may have more than one generic list; the set counts it once.
    std::set<std::uint16_t> models;
    for (const auto& list : generic) models.insert(list.model);
    const auto count = static_cast<std::int64_t>(models.size());
    gf_logLine(fmt::format("{} model{} have a generic livery", count, gf_plural(count)));
    lf_logCategoryModels(models);
}

void lf_showLiveryCount(std::int32_t count) {
    mainWindow.liveryCount.store(count);
    gf_repaintStatusBand();
}

}  // namespace

void gf_processScannedLiveries() {
    if (state.built) {
        gf_logLine("Processing scanned liveries skipped; already done in previous start-up");
        // The new scan result is not used when the tables stand, so it is dropped.
        ScannedLiveries.clear();
        // The window's count is reset with every run.
        lf_showLiveryCount(state.liveryCount);
        return;
    }
    // What a build that failed half-way left must not mix with this one.
    gf_clearLiveryTables();
    // Read into one block, which the index takes over, so no title is copied after reading.
    LiveryBlock liveries = gf_readLiveriesScannedBlock();
    // Set after gf_clearLiveryTables, which resets the state, and before the block is moved into
    // the index, after which its size can no longer be relied on.
    state.liveryCount = static_cast<std::int32_t>(liveries.liveries.size());
    lf_showLiveryCount(state.liveryCount);

    gf_buildLiveryIndex(std::move(liveries));
    ScannedLiveries.clear();
    gf_buildAirlineModelTitles();
    gf_inlineRegcodes();
    gf_processOfflineRegcodes();
    gf_logLine(fmt::format("{:5} registration codes", gf_regcodeTables().RegcodeTitles.size()));

    // Has to come before the counts logged below and before the category summaries, which all read
    // ModelTitles.
    gf_buildModelTitles();
    const LiveryTables& tables = gf_liveryTables();
    gf_logLine(fmt::format("{:5} airlines, {} pax aircraft models and {} cargo aircraft models",
                           tables.LiveryIndex.keyCount(), tables.ModelTitles[passengerTable].size(),
                           tables.ModelTitles[cargoTable].size()));
    gf_buildSimilarModels();
    gf_logLine(" ");

    for (const AircraftCategory category :
         {AircraftCategory::Light, AircraftCategory::Buzjets, AircraftCategory::Large, AircraftCategory::Heavy,
          AircraftCategory::HighPerf, AircraftCategory::Rotorcraft})
        lf_categorySummary(category);
    lf_logGenericLiveries();

    // Set last: if a step above throws, it stays false and the next start builds everything anew.
    state.built = true;
    gf_repaintControlsBand();
    gf_repaintStatusBand();
}

// The cache goes first because its titles are views into the index that is cleared last. Resetting
// the state makes the next gf_processScannedLiveries build again instead of skipping.
void gf_clearLiveryTables() {
    gf_clearLiveryCache();
    gf_clearSimilarModels();
    gf_clearRegcodeTables();
    gf_clearLiveryIndex();
    state = BuildState{};
}

bool gf_liveryTablesBuilt() { return state.built; }

// Leaves the build unmarked, so gf_liveryTablesBuilt stays false and a later
// gf_processScannedLiveries clears these tables and builds its own.
void gf_indexLiveries(std::list<LiveryData> liveries) {
    gf_clearLiveryTables();
    // The list was passed by value, so sorting it does not touch the caller's.
    liveries.sort(gf_liveryLess);
    gf_buildLiveryIndex(gf_liveryBlock(liveries));
    gf_buildAirlineModelTitles();
    gf_inlineRegcodes();
    gf_buildModelTitles();
    gf_buildSimilarModels();
}
