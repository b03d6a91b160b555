// Reading the stand-in's trace.
#include "tools/tracesummary/run_trace.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace tracesummary {

// Builds the run in one pass over the trace, choosing by each line's type what to update. Only a
// "created" line adds an object; removals and poses are attached to the object with the same id,
// so the trace must give the creation first. Lines of other types change nothing but the last
// second.
RunTrace gf_readRunTrace(const std::string& tracePath) {
    std::ifstream in(tracePath);
    if (!in) throw std::runtime_error(tracePath + ": cannot be read");
    RunTrace trace;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty()) continue;
        const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            throw std::runtime_error(fmt::format("{}:{}: not a JSON object", tracePath, number));
        const std::string type = json.value("type", "");
        const double t = json.value("t", 0.0);
        // Taken from each line before its type is looked at, so even lines that are otherwise
        // ignored extend the run.
        trace.lastSecond = std::max(trace.lastSecond, t);
        if (type == "created") {
            TracedObject& o = trace.objects[json.value("object", 0u)];
            o.id = json.value("object", 0u);
            o.atcId = json.value("atcId", "");
            o.title = json.value("title", "");
            o.createdAt = t;
        } else if (type == "removed") {
            const auto found = trace.objects.find(json.value("object", 0u));
            // Looked up with find, since indexing the map would invent an object that was not
            // created.
            if (found == trace.objects.end()) continue;
            found->second.removedAt = t;
            found->second.removedReason = json.value("reason", "");
        } else if (type == "pose" && !json.value("user", false)) {
            const auto found = trace.objects.find(json.value("object", 0u));
            if (found == trace.objects.end()) continue;
            // Brace initialisation follows the order of the members of TracedPose; reordering them
            // there would silently swap values here.
            found->second.poses.push_back({t, json.value("lat", 0.0), json.value("lon", 0.0), json.value("altFt", 0.0),
                                           json.value("headingDeg", 0.0), json.value("pitchDeg", 0.0),
                                           json.value("bankDeg", 0.0), json.value("onGround", false)});
        } else if (type == "script") {
            trace.scriptEvents.push_back(json.value("kind", ""));
        } else if (type == "exception") {
            ++trace.exceptions;
        } else if (type == "open") {
            ++trace.sessions;
        }
    }
    return trace;
}

}  // namespace tracesummary
