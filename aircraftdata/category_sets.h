// Which model ids the dbase puts into which category, and the category of a model.
// Set once by the dbase reading on the start-up worker, read-only afterwards (no lock).
#pragma once

#include "aircraftdata/aircraft_category.h"

#include <cstdint>
#include <set>

struct CategorySets {
    std::set<std::uint16_t> heavy;
    std::set<std::uint16_t> large;
    std::set<std::uint16_t> buzjets;
    std::set<std::uint16_t> highPerf;
    std::set<std::uint16_t> rotorcraft;
};

void gf_setCategorySets(CategorySets sets);
const CategorySets& gf_categorySets();
void gf_resetCategorySets();

// Large, then Heavy, Buzjets, Rotorcraft, HighPerf: the first set that holds the model wins;
// a model in none of them (the empty code included) is Light.
AircraftCategory gf_modelCategory(std::uint16_t modelId);
