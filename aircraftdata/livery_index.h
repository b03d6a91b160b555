// The livery index: every installed livery title by airline (or airline and operator) and model,
// the owner of the title texts once start-up has read the scan result; and the title lists that
// livery matching reads, which are views of those texts.
// Built and emptied on the start-up worker before the run threads start; read by the worker
// afterwards. No lock.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "aircraftdata/id_lists.h"
#include "aircraftdata/livery_data.h"
#include "foundation/text_view_map.h"

#include <array>
#include <cstdint>
#include <list>
#include <span>
#include <string_view>
#include <vector>

struct LiveryTitleEntry {
    std::string_view title;  // of a livery that LiveryTables::liveries holds
    bool cargo = false;
};

using TitleViews = std::span<const std::string_view>;
// Keys are livery keys: an airline id, or the id of the airline code followed by the operator code.
using LiveryIndexTable = KeyModelLists<LiveryTitleEntry>;
using AirlineModelTitleTable = KeyModelLists<std::string_view>;
using ModelTitleTable = ModelLists<std::string_view>;

// Index 0 of the two-table arrays holds passenger liveries, index 1 cargo liveries.
inline constexpr std::size_t passengerTable = 0;
inline constexpr std::size_t cargoTable = 1;

struct LiveryTables {
    // The scan result, taken over whole: it owns every title text the tables below view, and
    // keeps its order for the registration tables.
    LiveryBlock liveries;
    // By position in liveries: whether the livery is filed under its own key and model (its
    // title is then the index's copy); those whose group came too late are not (rare).
    std::vector<bool> filed;
    // In the scan result's order within each key and model.
    LiveryIndexTable LiveryIndex;
    // Every title of LiveryIndex, the first of equal ones, so a title is found by content; its
    // position there is the title's number.
    TextViewSet indexedTitles;
    // By position in liveries: the number of its title, noIndexedTitle when the index has none.
    std::vector<std::uint32_t> titleNumbers;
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
void gf_buildLiveryIndex(LiveryBlock liveries);
// The index's titles split by cargo flag into AirlineModelTitles, and those into ModelTitles
// (so in this order).
void gf_buildAirlineModelTitles();
void gf_buildModelTitles();

inline constexpr std::uint32_t noIndexedTitle = 0xffffffff;

// The index's own copy of the title, or an empty view when no livery has it.
std::string_view gf_findIndexedTitle(std::string_view title);
// The same for many titles at once, faster than one after the other.
void gf_findIndexedTitles(std::span<const std::string_view> titles, std::span<std::string_view> found);
// The number of that copy, for tables by title; noIndexedTitle when no livery has it.
std::uint32_t gf_indexedTitleNumber(std::string_view title);

// Whether the index has liveries of the model under the key.
bool gf_hasLiveryFor(std::uint16_t key, std::uint16_t modelId);

// A random entry of the category's model list (the first while RANDOM is off); 0 when empty.
std::uint16_t gf_randomLightModel();
std::uint16_t gf_randomBizjetModel();
std::uint16_t gf_randomRotorcraftModel();

// Every table above emptied; the titles are freed.
void gf_clearLiveryIndex();
