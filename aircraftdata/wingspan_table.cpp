// The process-wide wingspan table.
#include "aircraftdata/wingspan_table.h"

#include <algorithm>

namespace {

// Keeps one process-wide table behind free functions: half spans enter by model code and by model
// id through separate calls, and a lookup by an id outside the array yields 0.0. The table is
// built on first use, so callers find it constructed even during static initialisation.
WingspanTable& lf_table() {
    static WingspanTable table;
    return table;
}

}  // namespace

bool gf_addWingspan(std::string_view modelCode, double halfSpanNm) {
    WingspanTable& table = lf_table();
    table.largestHalfSpan = std::max(table.largestHalfSpan, halfSpanNm);
    // The dbase reading enters its codes in ascending order, each then placed at the end at once.
    const std::size_t before = table.byCode.size();
    // A code already present leaves the map's size unchanged, which is how the comparison below
    // recognises a duplicate.
    table.byCode.emplace_hint(table.byCode.end(), std::string(modelCode), halfSpanNm);
    return table.byCode.size() > before;
}

void gf_setHalfWingspan(std::uint16_t modelId, double halfSpanNm) { lf_table().byModelId[modelId] = halfSpanNm; }

double gf_halfWingspan(std::size_t modelId) {
    const WingspanTable& table = lf_table();
    return modelId < table.byModelId.size() ? table.byModelId[modelId] : 0.0;
}

double gf_largestHalfSpan() { return lf_table().largestHalfSpan; }

const WingspanTable& gf_wingspanTable() { return lf_table(); }

void gf_resetWingspanTable() {
    WingspanTable& table = lf_table();
    table.byCode.clear();
    table.byModelId.fill(0.0);
    table.largestHalfSpan = 0.0;
}
