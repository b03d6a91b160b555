// The process-wide category sets of the dbase.
#include "aircraftdata/category_sets.h"

#include <utility>

namespace {

// Keeps one CategorySets object for the process, created on first use, and derives a model's
// category from it. Until sets are handed over, and after a reset, each model is Light.
CategorySets& lf_sets() {
    static CategorySets sets;
    return sets;
}

}  // namespace

// Assigns into the existing object, so a reference obtained earlier from gf_categorySets shows the
// new sets.
void gf_setCategorySets(CategorySets sets) { lf_sets() = std::move(sets); }

const CategorySets& gf_categorySets() { return lf_sets(); }

void gf_resetCategorySets() { lf_sets() = CategorySets{}; }

AircraftCategory gf_modelCategory(std::uint16_t modelId) {
    const CategorySets& sets = lf_sets();
    if (sets.large.contains(modelId)) return AircraftCategory::Large;
    if (sets.heavy.contains(modelId)) return AircraftCategory::Heavy;
    if (sets.buzjets.contains(modelId)) return AircraftCategory::Buzjets;
    if (sets.rotorcraft.contains(modelId)) return AircraftCategory::Rotorcraft;
    if (sets.highPerf.contains(modelId)) return AircraftCategory::HighPerf;
    return AircraftCategory::Light;
}
