// Half wingspans in nautical miles by model code and by model id, and the largest half span.
// Filled once by the dbase reading on the start-up worker, read-only afterwards (no lock).
#pragma once

#include "aircraftdata/code_pools.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct WingspanTable {
    std::map<std::string, double, std::less<>> byCode;  // first value read per model code
    // One slot for every id the model pool can hand out; 0.0 = no wingspan known.
    std::array<double, codePoolLimit> byModelId{};
    double largestHalfSpan = 0.0;
};

// Enters a model's half span: the first value per code is kept, but every value raises the
// largest half span. True when this code's value was stored.
bool gf_addWingspan(std::string_view modelCode, double halfSpanNm);

// Stores a half span by model id (the dbase reading does this for every entry of byCode).
void gf_setHalfWingspan(std::uint16_t modelId, double halfSpanNm);

// Half span of a model in nautical miles; 0.0 when none is known.
double gf_halfWingspan(std::size_t modelId);

double gf_largestHalfSpan();

const WingspanTable& gf_wingspanTable();

void gf_resetWingspanTable();
