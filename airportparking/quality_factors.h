// Quality factors: how much is known about the stand use of the park airport, from its real
// (learned) and its soft entries, each a percentage.
#pragma once

#include "airportparking/stand_table.h"

#include <cstdint>
#include <string>

struct QualityFactors {
    std::int32_t real = 0;  // percent
    std::int32_t soft = 0;  // percent
    friend bool operator==(const QualityFactors&, const QualityFactors&) = default;
};

// {-1, -1} when no stand has an entry; {0, 0} when every stand is a helipad; else the weighted
// average stand score of each kind of entry, scaled to 0..100.
QualityFactors gf_qualityFactors(const StandList& stands);

// Two blanks when both are negative; "{:2}/{:2}" while real is below 45; else "{:2}" of real.
std::string gf_qualityFactorText(const QualityFactors& factors);
