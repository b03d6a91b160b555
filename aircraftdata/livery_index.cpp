// The livery index and the title lists built from it.
#include "aircraftdata/livery_index.h"

#include "aircraftdata/code_pools.h"
#include "foundation/random.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace {

LiveryTables tables;

// How many texts ahead a loop that fills a TextViewMap fetches a text's slot.
constexpr std::size_t prefetchAhead = 8;

// One pass over the sorted liveries: those without operator, or those with one. A group of one
// key is filed unless an earlier group filed that key; within it each model's titles, unless
// the group filed that model already.
void lf_fileGroups(bool withOperator, std::vector<bool>& keyFiled) {
    const std::vector<LiveryView>& liveries = tables.liveries.liveries;
    LiveryIndexTable& index = tables.LiveryIndex;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> group;  // airline and operator id
    std::uint16_t key = 0;
    std::uint16_t model = 0;
    bool keyFree = false;
    bool modelFree = false;
    std::vector<std::uint16_t> groupModels;
    for (std::size_t i = 0; i < liveries.size(); ++i) {
        const LiveryView& livery = liveries[i];
        if ((livery.ids.operatorId != 0) != withOperator) continue;
        const std::pair ids{livery.ids.airlineId, livery.ids.operatorId};
        if (group != ids || model != livery.ids.modelId) {
            index.close(key, model);
            if (group != ids) {
                group = ids;
                key = gf_liveryKey(livery.ids);
                keyFree = !keyFiled[key];
                keyFiled[key] = true;
                groupModels.clear();
            }
            model = livery.ids.modelId;
            modelFree = std::find(groupModels.begin(), groupModels.end(), model) == groupModels.end();
            if (modelFree) groupModels.push_back(model);
        }
        if (!keyFree || !modelFree) continue;
        index.append({livery.title, livery.ids.cargo != 0});
        tables.filed[i] = true;
    }
    index.close(key, model);
}

// A title with its first sixteen bytes as two numbers that order as the bytes do (zeros after
// a shorter title), so that most comparisons while merging titles do not reach their texts.
struct KeyedTitle {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::string_view title;
};

KeyedTitle lf_keyed(std::string_view title) {
    std::array<unsigned char, 16> bytes{};
    // A copy of a fixed size for the many long titles compiles to two loads, not a call.
    if (title.size() >= bytes.size())
        std::memcpy(bytes.data(), title.data(), bytes.size());
    else
        std::memcpy(bytes.data(), title.data(), title.size());
    const auto number = [&bytes](std::size_t from) {
        std::uint64_t value = 0;
        for (std::size_t i = from; i < from + 8; ++i) value = value << 8 | bytes[i];
        return value;
    };
    return {number(0), number(8), title};
}

bool lf_keyedLess(const KeyedTitle& a, const KeyedTitle& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    return a.title < b.title;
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

void gf_buildLiveryIndex(LiveryBlock liveries) {
    tables.liveries = std::move(liveries);
    const std::size_t count = tables.liveries.liveries.size();
    tables.filed.assign(count, false);
    tables.LiveryIndex.reserve(count);
    std::vector<bool> keyFiled(std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1);
    lf_fileGroups(false, keyFiled);
    lf_fileGroups(true, keyFiled);
    tables.LiveryIndex.seal();
    // Numbered in the scan result's order; a title that no filed livery has gets none.
    const std::vector<LiveryView>& all = tables.liveries.liveries;
    tables.indexedTitles.reserve(count);
    tables.titleNumbers.assign(count, noIndexedTitle);
    std::vector<std::uint32_t> hashes(count);
    for (std::size_t i = 0; i < count; ++i) hashes[i] = TextViewSet::hash(all[i].title);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + prefetchAhead < count) tables.indexedTitles.prefetch(hashes[i + prefetchAhead]);
        if (tables.filed[i])
            tables.titleNumbers[i] = static_cast<std::uint32_t>(
                tables.indexedTitles.try_emplace(all[i].title, {}, hashes[i]).first - tables.indexedTitles.begin());
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!tables.filed[i]) tables.titleNumbers[i] = gf_indexedTitleNumber(all[i].title);
}

void gf_buildAirlineModelTitles() {
    const LiveryIndexTable& index = tables.LiveryIndex;
    for (AirlineModelTitleTable& table : tables.AirlineModelTitles) table.reserve(index.items().size());
    for (const auto& list : index.lists()) {
        for (const LiveryTitleEntry& entry : index.itemsOf(list))
            tables.AirlineModelTitles[entry.cargo ? cargoTable : passengerTable].append(entry.title);
        for (AirlineModelTitleTable& table : tables.AirlineModelTitles) {
            // The scan result lists a key's titles of one model in title order already.
            const std::span<std::string_view> titles = table.openItems();
            if (!std::is_sorted(titles.begin(), titles.end())) std::sort(titles.begin(), titles.end());
            table.close(list.key, list.model);
        }
    }
    for (AirlineModelTitleTable& table : tables.AirlineModelTitles) table.seal();
}

void gf_buildModelTitles() {
    // Each key's titles of one model are in title order already, so sorting a model's titles
    // is merging those lists, and mostly only ordering them.
    std::vector<KeyedTitle> keyed;
    std::vector<std::pair<std::uint16_t, std::span<const KeyedTitle>>> runs;
    for (const std::size_t table : {passengerTable, cargoTable}) {
        const AirlineModelTitleTable& byKey = tables.AirlineModelTitles[table];
        const std::span<const std::string_view> titles = byKey.items();
        keyed.resize(titles.size());
        std::transform(titles.begin(), titles.end(), keyed.begin(), lf_keyed);
        runs.clear();
        runs.reserve(byKey.lists().size());
        for (const auto& list : byKey.lists())
            runs.emplace_back(list.model, std::span<const KeyedTitle>(keyed).subspan(list.first, list.count));
        // Sorted lists make the choice among them repeatable.
        // A lambda rather than the function's address, so that the merge inlines the comparison.
        tables.ModelTitles[table].assignRuns(
            runs, [](const KeyedTitle& a, const KeyedTitle& b) { return lf_keyedLess(a, b); },
            [](const KeyedTitle& title) { return title.title; });
    }
}

std::string_view gf_findIndexedTitle(std::string_view title) {
    const auto found = tables.indexedTitles.find(title);
    return found == tables.indexedTitles.end() ? std::string_view() : found->first;
}

void gf_findIndexedTitles(std::span<const std::string_view> titles, std::span<std::string_view> found) {
    std::vector<std::size_t> positions(titles.size());
    tables.indexedTitles.positions(titles, positions);
    for (std::size_t i = 0; i < titles.size(); ++i)
        found[i] = positions[i] == tables.indexedTitles.size() ? std::string_view()
                                                               : (tables.indexedTitles.begin() + positions[i])->first;
}

std::uint32_t gf_indexedTitleNumber(std::string_view title) {
    const std::size_t position = tables.indexedTitles.position(title);
    return position == tables.indexedTitles.size() ? noIndexedTitle : static_cast<std::uint32_t>(position);
}

bool gf_hasLiveryFor(std::uint16_t key, std::uint16_t modelId) { return tables.LiveryIndex.contains(key, modelId); }

std::uint16_t gf_randomLightModel() { return lf_randomModel(tables.LightModels); }
std::uint16_t gf_randomBizjetModel() { return lf_randomModel(tables.BizjetModels); }
std::uint16_t gf_randomRotorcraftModel() { return lf_randomModel(tables.RotorcraftModels); }

void gf_clearLiveryIndex() { tables = LiveryTables{}; }
