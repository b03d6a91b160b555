// The stand-in's trace (JSON Lines: poses once a second, events, exceptions, calls) and its
// summary of what happened.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>
#include <string>

namespace simhost {

struct Summary {
    std::uint64_t created = 0;
    std::uint64_t removed = 0;
    std::uint64_t failedCreations = 0;
    std::uint64_t maxSimultaneous = 0;
    std::uint64_t frames = 0;
};

struct Trace {
    std::ostream* out = nullptr;  // null: no trace
};

// Writes one line; every line carries "t", the stand-in's time in seconds.
void gf_traceWrite(Trace& trace, double seconds, nlohmann::json line);
void gf_traceFlush(Trace& trace);

nlohmann::json gf_summaryJson(const Summary& summary);
// "objects created: 3", one line each, as printed at exit.
std::string gf_summaryText(const Summary& summary);

}  // namespace simhost
