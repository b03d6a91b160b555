// The livery index and the title lists built from it.
#include "aircraftdata/livery_index.h"

#include "aircraftdata/code_pools.h"
#include "foundation/random.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

LiveryTables tables;

// One pass over the sorted liveries: those without operator, or those with one. Each group of
// one key is filed whole once it ends, each model's titles once the model changes.
void lf_fileGroups(bool withOperator) {
    std::optional<std::pair<std::uint16_t, std::uint16_t>> group;  // airline and operator id
    std::uint16_t key = 0;
    ModelLiveries models;
    std::uint16_t model = 0;
    std::vector<LiveryTitleEntry> entries;
    const auto drop = [](const std::vector<LiveryTitleEntry>& dropped) {
        for (const LiveryTitleEntry& entry : dropped) tables.unfiledTitles.insert(entry.title.data());
    };
    const auto fileModel = [&] {
        if (!entries.empty() && !models.try_emplace(model, std::move(entries)).second) drop(entries);
        entries.clear();
    };
    const auto fileKey = [&] {
        fileModel();
        if (group && !models.empty() && !tables.LiveryIndex.try_emplace(key, std::move(models)).second)
            for (const auto& [dropped, titles] : models) drop(titles);
        models.clear();
    };
    for (const LiveryData& livery : tables.liveries) {
        if ((livery.ids.operatorId != 0) != withOperator) continue;
        const std::pair ids{livery.ids.airlineId, livery.ids.operatorId};
        if (group != ids) {
            fileKey();
            group = ids;
            key = gf_liveryKey(livery.ids);
            model = livery.ids.modelId;
        } else if (model != livery.ids.modelId) {
            fileModel();
            model = livery.ids.modelId;
        }
        entries.push_back({livery.title, livery.ids.cargo != 0});
    }
    fileKey();
}

std::uint16_t lf_randomModel(const std::vector<std::uint16_t>& models) {
    return models.empty() ? 0 : models[gf_randomIndex(models.size())];
}

}  // namespace

const LiveryTables& gf_liveryTables() { return tables; }
LiveryTables& gf_mutableLiveryTables() { return tables; }

std::uint16_t gf_liveryKey(const AircraftIdentity& ids) {
    if (ids.operatorId == 0) return ids.airlineId;
    std::string combined(gf_airlineCode(ids.airlineId));
    combined += gf_airlineCode(ids.operatorId);
    return gf_internAirline(combined);
}

void gf_buildLiveryIndex(std::list<LiveryData> liveries) {
    tables.liveries = std::move(liveries);
    tables.LiveryIndex.reserve(2048);
    lf_fileGroups(false);
    lf_fileGroups(true);
    tables.indexedTitles.reserve(tables.liveries.size());
    for (const auto& [key, models] : tables.LiveryIndex)
        for (const auto& [model, entries] : models)
            for (const LiveryTitleEntry& entry : entries) tables.indexedTitles.insert(entry.title);
}

void gf_buildAirlineModelTitles() {
    tables.AirlineModelTitles[passengerTable].reserve(2048);
    tables.AirlineModelTitles[cargoTable].reserve(256);
    for (const auto& [key, models] : tables.LiveryIndex) {
        for (const auto& [model, entries] : models) {
            std::array<TitleViews, 2> parts;
            for (const LiveryTitleEntry& entry : entries)
                parts[entry.cargo ? cargoTable : passengerTable].push_back(entry.title);
            for (std::size_t table : {passengerTable, cargoTable}) {
                if (parts[table].empty()) continue;
                std::sort(parts[table].begin(), parts[table].end());
                tables.AirlineModelTitles[table][key][model] = std::move(parts[table]);
            }
        }
    }
}

void gf_buildModelTitles() {
    tables.ModelTitles[passengerTable].reserve(324);
    tables.ModelTitles[cargoTable].reserve(75);
    for (const auto& [key, models] : tables.LiveryIndex) {
        for (const auto& [model, entries] : models) {
            TitleViews* lists[2] = {nullptr, nullptr};
            for (const LiveryTitleEntry& entry : entries) {
                const std::size_t table = entry.cargo ? cargoTable : passengerTable;
                if (lists[table] == nullptr) lists[table] = &tables.ModelTitles[table][model];
                lists[table]->push_back(entry.title);
            }
        }
    }
    // The index's order is a hash map's; sorted lists make the choice repeatable.
    for (ModelTitleTable& table : tables.ModelTitles)
        for (auto& [model, titles] : table) std::sort(titles.begin(), titles.end());
}

bool gf_isFiled(const LiveryData& livery) { return !tables.unfiledTitles.contains(livery.title.data()); }

std::string_view gf_findIndexedTitle(std::string_view title) {
    const auto found = tables.indexedTitles.find(title);
    return found == tables.indexedTitles.end() ? std::string_view() : *found;
}

bool gf_hasLiveryFor(std::uint16_t key, std::uint16_t modelId) {
    const auto found = tables.LiveryIndex.find(key);
    return found != tables.LiveryIndex.end() && found->second.contains(modelId);
}

std::uint16_t gf_randomLightModel() { return lf_randomModel(tables.LightModels); }
std::uint16_t gf_randomBizjetModel() { return lf_randomModel(tables.BizjetModels); }
std::uint16_t gf_randomRotorcraftModel() { return lf_randomModel(tables.RotorcraftModels); }

void gf_clearLiveryIndex() { tables = LiveryTables{}; }
