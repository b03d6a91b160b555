// The similar models with liveries.
#include "aircraftdata/similar_models.h"

#include "aircraftdata/code_pools.h"
#include "aircraftdata/dbase.h"
#include "aircraftdata/livery_index.h"
#include "foundation/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace {

SimilarModels similarModels;

bool lf_hasAnyLivery(std::uint16_t model) {
    const LiveryTables& tables = gf_liveryTables();
    return tables.ModelTitles[passengerTable].contains(model) || tables.ModelTitles[cargoTable].contains(model);
}

// A model in several groups keeps the entry of the group whose other members, joined with
// commas, come first, as the similar prefixes do.
void lf_buildByModel() {
    std::unordered_map<std::uint16_t, std::string> chosenKey;
    for (const std::vector<std::string>& group : gf_dbase().similarTypeGroups) {
        std::vector<std::uint16_t> ids;
        ids.reserve(group.size());
        for (const std::string& code : group) ids.push_back(gf_internModel(code));
        for (std::size_t i = 0; i < group.size(); ++i) {
            std::string key;
            std::vector<std::uint16_t> partners;
            for (std::size_t j = 0; j < group.size(); ++j) {
                if (j == i) continue;
                key += (key.empty() ? "" : ",") + group[j];
                if (lf_hasAnyLivery(ids[j])) partners.push_back(ids[j]);
            }
            if (partners.empty()) continue;
            const auto known = chosenKey.find(ids[i]);
            if (known != chosenKey.end() && known->second <= key) continue;
            chosenKey[ids[i]] = std::move(key);
            similarModels.byModel[ids[i]] = std::move(partners);
        }
    }
}

// Only models that list one of the key's models as partner can get an entry, so the search
// starts from the key's own models rather than from every model.
void lf_buildByAirline() {
    std::unordered_map<std::uint16_t, std::vector<std::uint16_t>> listedBy;
    for (const auto& [model, partners] : similarModels.byModel)
        for (const std::uint16_t partner : partners) listedBy[partner].push_back(model);
    std::vector<std::uint16_t> candidates;
    const LiveryIndexTable& index = gf_liveryTables().LiveryIndex;
    const auto lists = index.lists();
    for (std::size_t first = 0; first < lists.size();) {
        const std::uint16_t key = lists[first].key;
        const std::span models = index.listsOf(key);
        first += models.size();
        const auto has = [&index, key](std::uint16_t model) { return index.contains(key, model); };
        candidates.clear();
        for (const auto& own : models)
            if (const auto found = listedBy.find(own.model); found != listedBy.end())
                candidates.insert(candidates.end(), found->second.begin(), found->second.end());
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        // Keys and models ascending, so the lists are filed in their order.
        for (const std::uint16_t model : candidates) {
            if (has(model)) continue;
            for (const std::uint16_t partner : similarModels.byModel.at(model))
                if (has(partner)) similarModels.byAirline.append(partner);
            similarModels.byAirline.close(key, model);
        }
    }
    similarModels.byAirline.seal();
}

}  // namespace

SimilarModels& gf_similarModels() { return similarModels; }

void gf_buildSimilarModels() {
    similarModels = SimilarModels{};
    lf_buildByModel();
    lf_buildByAirline();
    gf_logLine(fmt::format("{:5} similar model definitions", similarModels.byModel.size()));
}

void gf_clearSimilarModels() { similarModels = SimilarModels{}; }
