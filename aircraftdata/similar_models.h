// The similar models that have liveries: per model, the other models of its similar-type groups
// with an installed livery; and per livery-index key, those of them the key has liveries for.
// Built once per build of the livery tables on the start-up worker; read (and reordered in
// place with RANDOM on) by livery matching on the worker. No lock.
#pragma once

#include "aircraftdata/id_lists.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct SimilarModels {
    // Model id -> its partners with a passenger or cargo livery, in group order.
    std::unordered_map<std::uint16_t, std::vector<std::uint16_t>> byModel;
    // Livery-index key -> model the key has no livery for -> partners the key has liveries for.
    KeyModelLists<std::uint16_t> byAirline;
};

SimilarModels& gf_similarModels();

// Builds both tables anew from the dbase's similar-type groups and the livery tables, and logs
// "{:5} similar model definitions".
void gf_buildSimilarModels();

void gf_clearSimilarModels();
