// The six aircraft categories, the key of every per-category table, with their names.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

enum class AircraftCategory : std::int32_t {
    Light = 0,
    Buzjets = 1,
    Large = 2,
    Heavy = 3,
    HighPerf = 4,
    Rotorcraft = 5,
};

// "Light", "Buzjets" (spelled so), "Large", "Heavy", "HighPerf", "Rotorcraft"; any other value
// throws std::out_of_range "invalid unordered_map<K, T> key".
const std::string& gf_categoryName(AircraftCategory category);

// Look-up in a name or value table; a missing key throws the same std::out_of_range text for
// every such table.
template <class Map, class Key>
const typename Map::mapped_type& gf_tableAt(const Map& table, const Key& key) {
    const auto found = table.find(key);
    if (found == table.end()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return found->second;
}
