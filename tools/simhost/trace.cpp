// Writing trace lines and the summary.
#include "tools/simhost/trace.h"

#include <fmt/format.h>

#include <cmath>

namespace simhost {

void gf_traceWrite(Trace& trace, double seconds, nlohmann::json line) {
    if (trace.out == nullptr) return;
    line["t"] = std::round(seconds * 1000.0) / 1000.0;
    *trace.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void gf_traceFlush(Trace& trace) {
    if (trace.out != nullptr) trace.out->flush();
}

// Has a "type" like the other trace lines, and no time: gf_traceWrite adds "t" when it is written
// there.
nlohmann::json gf_summaryJson(const Summary& summary) {
    return {{"type", "summary"},
            {"created", summary.created},
            {"removed", summary.removed},
            {"failedCreations", summary.failedCreations},
            {"maxSimultaneous", summary.maxSimultaneous},
            {"frames", summary.frames}};
}

std::string gf_summaryText(const Summary& summary) {
    return fmt::format(
        "objects created: {}\nobjects removed: {}\nfailed creations: {}\nmax simultaneous objects: {}\n"
        "frames: {}\n",
        summary.created, summary.removed, summary.failedCreations, summary.maxSimultaneous, summary.frames);
}

}  // namespace simhost
