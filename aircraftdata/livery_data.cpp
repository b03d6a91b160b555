// The order, equality and printing of scanned liveries.
#include "aircraftdata/livery_data.h"

#include "aircraftdata/code_pools.h"

#include <cstring>
#include <string_view>
#include <tuple>

namespace {

// Prints, orders and converts scanned liveries. Codes are compared by their pool text, and an id
// beyond its pool counts as empty text instead of being looked up. Both comparison functions share
// gf_liveryViewLess, so lists and blocks sort alike. gf_removeDuplicateLiveries looks only at
// neighbours and therefore needs the list sorted beforehand.
std::string_view lf_airline(std::uint16_t id) {
    return id < gf_airlineCount() ? gf_airlineCode(id) : std::string_view();
}
std::string_view lf_model(std::uint16_t id) { return id < gf_modelCount() ? gf_modelCode(id) : std::string_view(); }

}  // namespace

void PrintTo(const LiveryData& livery, std::ostream* os) {
    *os << "{'" << livery.title << "' reg '" << livery.registration << "' " << lf_airline(livery.ids.airlineId) << "/"
        << lf_airline(livery.ids.operatorId) << "/" << lf_model(livery.ids.modelId)
        << (livery.ids.cargo != 0 ? " cargo" : "") << (livery.ids.fromDbase != 0 ? " dbase" : "") << " folder "
        << livery.folderIndex << "}";
}

void gf_ownTexts(LiveryBlock& block) {
    // The total size is taken first because the buffer cannot grow: the views set below point into
    // it.
    std::size_t size = 0;
    for (const LiveryView& livery : block.liveries) size += livery.title.size() + livery.registration.size();
    auto texts = std::make_unique_for_overwrite<char[]>(size);
    char* next = texts.get();
    const auto keep = [&next](std::string_view& text) {
        if (text.empty()) {
            // An empty view can still carry a pointer into the old texts, so it is reset.
            text = {};
            return;
        }
        std::memcpy(next, text.data(), text.size());
        text = {next, text.size()};
        next += text.size();
    };
    for (LiveryView& livery : block.liveries) {
        keep(livery.title);
        keep(livery.registration);
    }
    // The old buffer is released only here, after the copying, because the views may have pointed
    // into it until now.
    block.texts = std::move(texts);
}

LiveryBlock gf_liveryBlock(const std::list<LiveryData>& liveries) {
    LiveryBlock block;
    block.liveries.reserve(liveries.size());
    for (const LiveryData& livery : liveries) block.liveries.push_back({livery.title, livery.registration, livery.ids});
    // Up to here the views look at the strings of the list; without this copy they would dangle
    // once the list is gone.
    gf_ownTexts(block);
    return block;
}

std::list<LiveryData> gf_liveryList(const LiveryBlock& block) {
    std::list<LiveryData> liveries;
    for (const LiveryView& livery : block.liveries)
        liveries.push_back({std::string(livery.title), std::string(livery.registration), livery.ids, 0});
    return liveries;
}

bool gf_liveryViewLess(const LiveryView& a, const LiveryView& b) {
    // Equal ids skip the texts; different ids may still share the empty text.
    const auto compare = [](std::uint16_t x, std::uint16_t y, auto text) {
        return x == y ? 0 : text(x).compare(text(y));
    };
    // The text decides, not the id: ids 9 for "AAL" and 2 for "KLM" put "AAL" first.
    if (const int c = compare(a.ids.airlineId, b.ids.airlineId, lf_airline)) return c < 0;
    if (const int c = compare(a.ids.operatorId, b.ids.operatorId, lf_airline)) return c < 0;
    if (const int c = compare(a.ids.modelId, b.ids.modelId, lf_model)) return c < 0;
    return a.title < b.title;
}

bool gf_liveryLess(const LiveryData& a, const LiveryData& b) {
    // The temporary views copy no text and last until the comparison has returned.
    return gf_liveryViewLess(LiveryView{a.title, a.registration, a.ids}, LiveryView{b.title, b.registration, b.ids});
}

std::size_t gf_removeDuplicateLiveries() {
    const std::size_t before = ScannedLiveries.size();
    // Of a run of equal entries the first stays, with its cargo flag and folder index, which are
    // not compared.
    ScannedLiveries.unique([](const LiveryData& a, const LiveryData& b) {
        return std::tie(a.title, a.ids.airlineId, a.ids.operatorId, a.ids.modelId, a.registration) ==
               std::tie(b.title, b.ids.airlineId, b.ids.operatorId, b.ids.modelId, b.registration);
    });
    return before - ScannedLiveries.size();
}
