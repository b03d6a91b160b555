// The livery index: every installed livery title by airline (or airline and operator) and model,
// the owner of the title texts once start-up has read the scan result; and the title lists that
// livery matching reads, which are views of those texts.
// Built and emptied on the start-up worker before the run threads start; read by the worker
// afterwards. No lock.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "aircraftdata/livery_data.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct LiveryTitleEntry {
    std::string_view title;  // of a livery that LiveryTables::liveries holds
    bool cargo = false;
};

using ModelLiveries = std::unordered_map<std::uint16_t, std::vector<LiveryTitleEntry>>;
using TitleViews = std::vector<std::string_view>;
using ModelTitleTable = std::unordered_map<std::uint16_t, TitleViews>;
using AirlineModelTitleTable = std::unordered_map<std::uint16_t, ModelTitleTable>;

// Index 0 of the two-table arrays holds passenger liveries, index 1 cargo liveries.
inline constexpr std::size_t passengerTable = 0;
inline constexpr std::size_t cargoTable = 1;

struct LiveryTables {
    // The scan result, taken over whole: it owns every title text the tables below view, and
    // keeps its order for the registration tables.
    std::list<LiveryData> liveries;
    // Key: the airline id, or the id of the airline code followed by the operator code.
    std::unordered_map<std::uint16_t, ModelLiveries> LiveryIndex;
    // Every title of LiveryIndex, each a view of its own text, so a title is found by content.
    std::unordered_set<std::string_view> indexedTitles;
    // The texts of liveries whose group came too late to be filed (rare).
    std::unordered_set<const char*> unfiledTitles;
    // Titles by key and model, each list sorted by title.
    std::array<AirlineModelTitleTable, 2> AirlineModelTitles;
    // Titles by model over all keys, each list sorted by title.
    std::array<ModelTitleTable, 2> ModelTitles;
    // Models of category Light, Buzjets and Rotorcraft that have a livery, ascending.
    std::vector<std::uint16_t> LightModels;
    std::vector<std::uint16_t> BizjetModels;
    std::vector<std::uint16_t> RotorcraftModels;
};

const LiveryTables& gf_liveryTables();
// For the start-up processing, which fills the category model lists.
LiveryTables& gf_mutableLiveryTables();

// The key a livery or an aircraft is filed under: its airline id, or with an operator the id
// of the combined code ("KLM" and "TRA" give "KLMTRA"), which is interned when new.
std::uint16_t gf_liveryKey(const AircraftIdentity& ids);

// Takes the liveries over (sorted as gf_liveryLess sorts) and files them by key and model, in
// their order: those without operator first, then those with one. A key or a model met again
// after its group ended keeps what was filed first.
void gf_buildLiveryIndex(std::list<LiveryData> liveries);
// The index's titles split by cargo flag into AirlineModelTitles and ModelTitles.
void gf_buildAirlineModelTitles();
void gf_buildModelTitles();

// Whether this livery of LiveryTables::liveries is in the index under its own key and model;
// its title is then the index's copy.
bool gf_isFiled(const LiveryData& livery);

// The index's own copy of the title, or an empty view when no livery has it.
std::string_view gf_findIndexedTitle(std::string_view title);

// Whether the index has liveries of the model under the key.
bool gf_hasLiveryFor(std::uint16_t key, std::uint16_t modelId);

// A random entry of the category's model list (the first while RANDOM is off); 0 when empty.
std::uint16_t gf_randomLightModel();
std::uint16_t gf_randomBizjetModel();
std::uint16_t gf_randomRotorcraftModel();

// Every table above emptied; the titles are freed.
void gf_clearLiveryIndex();
